/*
 * Runs a private nginx on a free localhost port so tests can download over real HTTPS. start makes
 * an openssl certificate chain in the temporary folder, then picks a port, writes nginx.conf and
 * launches the server, retrying with another port when launch fails; launch returns only once the
 * port accepts connections. put places files under www, which several locations serve with
 * different behaviour, and url and sslConfiguration give clients matching addresses and trust.
 * kill and restart reuse the same folder, port and configuration, so URLs stay valid across a
 * restart. requests and requestsFor read back the access log through its custom pipe-separated
 * format.
 */
#include "NginxServer.h"

#include "HungTestBound.h"

#include "sim/SimChaos.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace testsupport {

namespace {

// Runs the program in workDir with stdout and stderr merged. A timeout after 60 s, an abnormal
// exit or a non-zero exit code all fail, and *why then receives the command line followed by the
// tool's output; why must not be null.
bool runTool(const QString &program, const QStringList &args, const QString &workDir, QString *why)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why = program + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QStringLiteral(": ")
            + QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

// Listening on port 0 lets the system choose a free port, which is read back and then released
// when server goes out of scope. The port may be taken again before nginx binds it, which is why
// start retries. Returns 0 if listening fails.
quint16 freePort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

} // namespace

// Falls back to /usr/sbin and /sbin when the PATH search finds nothing; returns an empty string if
// neither finds nginx.
QString NginxServer::nginxPath()
{
    QString path = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(QStringLiteral("nginx"), {QStringLiteral("/usr/sbin"),
                                                                        QStringLiteral("/sbin")});
    return path;
}

NginxServer::NginxServer() = default;

// Ensures no nginx process outlives the object.
NginxServer::~NginxServer() { kill(); }

QString NginxServer::www() const { return m_dir.filePath(QStringLiteral("www")); }

QString NginxServer::url(const QString &path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(path);
}

// Creates any missing parent folders and overwrites an existing file. Returns true only when every
// byte was written; the file is then served at /files/<relativePath>.
bool NginxServer::put(const QString &relativePath, const QByteArray &bytes) const
{
    const QString path = www() + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

// Three openssl steps in m_dir, each run only if the one before succeeded: a self-signed
// authority, a server key and request, then a server certificate signed by the authority with the
// extensions from server.ext. The first failure's message lands in m_why.
bool NginxServer::makeCertificates()
{
    const QString dir = m_dir.path();
    QFile ext(m_dir.filePath(QStringLiteral("server.ext")));
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    ext.write("basicConstraints=CA:FALSE\n"
              "keyUsage=critical,digitalSignature,keyEncipherment\n"
              "extendedKeyUsage=serverAuth\n"
              "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    ext.close();

    const QString openssl = QStringLiteral("openssl");
    // -nodes leaves the keys unencrypted, so nginx can load them without a passphrase.
    const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    return runTool(openssl,
                   QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                       + QStringList{"-keyout", "ca.key", "-out", "ca.crt", "-days", "2", "-subj",
                                     "/CN=Orvalinde test authority", "-addext",
                                     "basicConstraints=critical,CA:TRUE", "-addext",
                                     "keyUsage=critical,keyCertSign,cRLSign"},
                   dir, &m_why)
        && runTool(openssl,
                   QStringList{QStringLiteral("req")} + ec
                       + QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj",
                                     "/CN=127.0.0.1"},
                   dir, &m_why)
        && runTool(openssl,
                   {"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key",
                    "-CAcreateserial", "-out", "server.crt", "-days", "2", "-extfile", "server.ext"},
                   dir, &m_why);
}

namespace {
// A seeded world (sim/SimChaos.h) sends the files at a drawn rate, 2 to
// 16 MiB/s, so that each chunk of a download comes a drawn moment later
// (the application's network bounds are 4 s at the least); nothing
// otherwise.
QString chaosRate()
{
    if (!sim::SimChaos::enabled())
        return QString();
    const int mib = 2 + sim::SimChaos::draw(QStringLiteral("nginx"), 14);
    // The leading space separates it from the directive before it in the %5 slots.
    return QStringLiteral(" limit_rate %1m;").arg(mib);
}
} // namespace

// Everything nginx writes, including the pid, logs and temporary bodies, goes under m_dir. daemon
// off and master_process off keep a single foreground process, so the QProcess owns it and kill
// stops it. The log format prints uri|range|status|bytes for requests() to split. Only /slow/ is
// throttled, by m_slowRate in bytes per second after the first 256 KiB. /wrongrange/ proxies to
// /files/ with a forced Range of bytes=10-.
bool NginxServer::writeConfiguration()
{
    const QString p = m_dir.path();
    for (const char *sub : {"www", "tmp", "logs"})
        QDir(p).mkpath(QString::fromLatin1(sub));
    const QString w = www();
    QString conf = QStringLiteral(R"(daemon off;
master_process off;
worker_processes 1;
pid %1/nginx.pid;
error_log %1/logs/error.log warn;
events { worker_connections 64; }
http {
    default_type application/octet-stream;
    types { application/json json; }
    log_format counts '$request_uri|$http_range|$status|$body_bytes_sent';
    access_log %1/logs/access.log counts;
    client_body_temp_path %1/tmp/body;
    proxy_temp_path %1/tmp/proxy;
    fastcgi_temp_path %1/tmp/fastcgi;
    uwsgi_temp_path %1/tmp/uwsgi;
    scgi_temp_path %1/tmp/scgi;
    keepalive_timeout 30s;
    server {
        listen 127.0.0.1:%2 ssl;
        server_name localhost;
        ssl_certificate %1/server.crt;
        ssl_certificate_key %1/server.key;
        location /files/ { alias %3/;%5 }
        location /norange/ { alias %3/; max_ranges 0;%5 }
        location /slow/ { alias %3/; limit_rate_after 256k; limit_rate %4; }
        location /chunked/ {
            alias %3/;%5
            sub_filter_types *;
            sub_filter 'no such text in any package' '';
        }
        location /wrongrange/ {
            proxy_pass https://127.0.0.1:%2/files/;
            proxy_set_header Range "bytes=10-";
        }
        location /status/204/ { return 204; }
        location /status/403/ { return 403; }
        location /status/416/ { return 416; }
        location /status/500/ { return 500; }
    }
}
)")
                       .arg(p)
                       .arg(m_port)
                       .arg(w)
                       .arg(m_slowRate)
                       .arg(chaosRate());
    QFile f(m_dir.filePath(QStringLiteral("nginx.conf")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Returns true if any bytes were written.
    return f.write(conf.toUtf8()) > 0;
}

// m_slowRate must be stored before writeConfiguration reads it. Certificates are made once, and
// each of the five attempts then uses a fresh port.
bool NginxServer::start(qint64 slowRate)
{
    if (nginxPath().isEmpty()) {
        m_why = QStringLiteral("nginx is not installed");
        return false;
    }
    if (!m_dir.isValid()) {
        m_why = QStringLiteral("no temporary folder");
        return false;
    }
    m_slowRate = slowRate;
    if (!makeCertificates())
        return false;
    // A port found free can be taken before nginx binds it; try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freePort();
        if (m_port && writeConfiguration() && launch())
            return true;
    }
    return false;
}

// Replaces any earlier QProcess. -e stderr sends nginx's early errors to the merged channel, so
// they can be read if the process ends.
bool NginxServer::launch()
{
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(nginxPath(), {QStringLiteral("-p"), m_dir.path(), QStringLiteral("-c"),
                                   m_dir.filePath(QStringLiteral("nginx.conf")),
                                   QStringLiteral("-e"), QStringLiteral("stderr")});
    // Started means only that the process was spawned, not that it is listening yet.
    if (!m_process->waitForStarted(testsupport::hungTestBoundMs())) {
        m_why = QStringLiteral("nginx did not start: ") + m_process->errorString();
        return false;
    }
    // Ready once it accepts connections.
    const QDeadlineTimer deadline(testsupport::hungTestBoundMs());
    // Each pass tries a 200 ms connect, then sleeps 10 ms, until the hung-test bound expires.
    while (!deadline.hasExpired()) {
        if (m_process->state() != QProcess::Running) {
            m_process->waitForFinished(1000);
            m_why = QStringLiteral("nginx ended: ") + QString::fromLocal8Bit(m_process->readAll());
            return false;
        }
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (socket.waitForConnected(200))
            return true;
        QThread::msleep(10);
    }
    m_why = QStringLiteral("nginx did not listen on port %1").arg(m_port);
    return false;
}

// QProcess::kill ends the process abruptly, so no response is finished. Resetting the pointer
// makes isRunning false, and a second call does nothing.
void NginxServer::kill()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    m_process.reset();
}

// m_port and nginx.conf are kept, so the URLs a test already holds still work. There are up to 50
// tries, 20 ms apart.
bool NginxServer::restart()
{
    kill();
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (launch())
            return true;
        QThread::msleep(20);  // the port may linger for a moment
    }
    return false;
}

bool NginxServer::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

// The CA list is replaced by the test authority alone, and peer verification is required.
QSslConfiguration NginxServer::sslConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates(
        QSslCertificate::fromPath(m_dir.filePath(QStringLiteral("ca.crt"))));
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return configuration;
}

// Rereads the whole log on each pass, because nginx may log a request after its reply. It polls
// until at least minimum lines parse or the bound expires, then returns whatever it has. Lines
// without exactly four fields, such as the empty one after the final newline, are skipped.
std::vector<NginxServer::Request> NginxServer::requests(size_t minimum) const
{
    std::vector<Request> out;
    const QDeadlineTimer deadline(testsupport::hungTestBoundMs());
    do {
        out.clear();
        QFile f(m_dir.filePath(QStringLiteral("logs/access.log")));
        if (f.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : f.readAll().split('\n')) {
                const QList<QByteArray> parts = line.split('|');
                if (parts.size() != 4)
                    continue;
                Request r;
                r.uri = QString::fromUtf8(parts[0]);
                // nginx logs "-" when there is no Range header; this becomes an empty range.
                r.range = parts[1] == "-" ? QString() : QString::fromUtf8(parts[1]);
                r.status = parts[2].toInt();
                r.bytesSent = parts[3].toLongLong();
                out.push_back(r);
            }
        }
        if (out.size() >= minimum)
            break;
        QThread::msleep(10);
    } while (!deadline.hasExpired());
    return out;
}

// Matches the logged request URI exactly and polls until minimum matching requests appear or the
// bound expires.
std::vector<NginxServer::Request> NginxServer::requestsFor(const QString &uri, size_t minimum) const
{
    std::vector<Request> out;
    const QDeadlineTimer deadline(testsupport::hungTestBoundMs());
    do {
        out.clear();
        for (const auto &r : requests())
            if (r.uri == uri)
                out.push_back(r);
        if (out.size() >= minimum)
            break;
        QThread::msleep(10);
    } while (!deadline.hasExpired());
    return out;
}

} // namespace testsupport
