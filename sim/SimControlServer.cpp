/*
 * Exposes a simulated bus to other local processes through a named local socket. listen refuses a
 * name that a live server already answers on, clears a leftover socket file, and listens with
 * access for the current user only. Each accepted connection carries one command: a
 * newline-terminated JSON array of strings. The command is passed to runSimCommand on the shared
 * bus and answered with an ok or error line followed by the result's lines, after which the server
 * disconnects.
 */
#include "sim/SimControlServer.h"

#include "sim/SimBus.h"
#include "sim/SimCommands.h"

#include "log/log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace sim {

namespace {
// One command line: up to 1 MiB (a setting of 256 KB given in hex fits).
constexpr qint64 kMaxLine = 1024 * 1024 + 1;
}

SimControlServer::SimControlServer(std::shared_ptr<SimBus> bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_server(new QLocalServer(this))
{
    // A single newConnection signal may stand for several pending clients, so onConnection drains
    // them all.
    connect(m_server, &QLocalServer::newConnection, this, &SimControlServer::onConnection);
}

SimControlServer::~SimControlServer() = default;

QString SimControlServer::defaultName()
{
    // The environment variable overrides the name. Otherwise the user id goes into it, so servers
    // of different users on one machine get different names.
    const QByteArray env = qgetenv("ORVALINDE_SIM_SOCKET");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStringLiteral("orvalinde-sim-%1").arg(uint(getuid()));
}

bool SimControlServer::listen(const QString &name, QString *error)
{
    // A socket file left by a process that ended is removed; one a live
    // server answers on is not taken from it.
    {
        // The probe lives only in this block, so it is closed before the name is reused below.
        QLocalSocket probe;
        probe.connectToServer(name);
        // Waits up to one second. A connection made here means another process serves the name,
        // and that server is left alone.
        if (probe.waitForConnected(1000)) {
            probe.abort();
            const QString message = QStringLiteral("another server is listening on %1").arg(name);
            if (error)
                *error = message;
            QOVA_LOG(WARNING, OTHERS, "simulated bus: cannot listen on %s: %s", qUtf8Printable(name),
                     qUtf8Printable(message));
            return false;
        }
    }
    // Reached only when no server answered, so the socket file at this name is treated as one left
    // behind.
    QLocalServer::removeServer(name);
    // Only the current user may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        if (error)
            *error = m_server->errorString();
        QOVA_LOG(WARNING, OTHERS, "simulated bus: cannot listen on %s: %s", qUtf8Printable(name),
                 qUtf8Printable(m_server->errorString()));
        return false;
    }
    QOVA_LOG(INFO, OTHERS, "simulated bus: control socket %s", qUtf8Printable(m_server->fullServerName()));
    return true;
}

QString SimControlServer::serverName() const
{
    return m_server->fullServerName();
}

void SimControlServer::onConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadable(socket); });
        // Data that arrived before readyRead was connected would raise no signal, so it is read
        // now.
        if (socket->bytesAvailable() > 0)
            onReadable(socket);
    }
}

void SimControlServer::onReadable(QLocalSocket *socket)
{
    // A request is one line. Nothing is parsed until its newline arrives, and a partial line
    // longer than kMaxLine closes the socket.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxLine)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(kMaxLine).trimmed();
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &parseError);
    SimCommandResult result;
    if (parseError.error != QJsonParseError::NoError || !doc.isArray()) {
        result.lines.append(QStringLiteral("the command must be a JSON array of strings"));
    } else {
        QStringList words;
        // Elements that are not strings become empty words.
        for (const QJsonValue &value : doc.array())
            words.append(value.toString());
        result = runSimCommand(*m_bus, words);
        QOVA_LOG(INFO, OTHERS, "simulated bus: %s -> %s", qUtf8Printable(words.join(QLatin1Char(' '))),
                 result.ok ? "ok" : "error");
    }
    // The first line is the status, and each result line follows with its own newline. For
    // example, a line that is not a JSON array is answered with two lines: error, then the message
    // above.
    QByteArray answer = result.ok ? "ok\n" : "error\n";
    for (const QString &l : result.lines)
        answer += l.toUtf8() + '\n';
    socket->write(answer);
    socket->flush();
    // One command per connection: the answer is flushed and the connection closed, so a client
    // connects again for each command.
    socket->disconnectFromServer();
}

} // namespace sim
