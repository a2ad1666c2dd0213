#include "SingleInstance.h"

#include "WindowCompositing.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QWindow>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace {

QString runtimeFolder(const QString &folder)
{
    if (!folder.isEmpty())
        return folder;
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return runtime;
}

// The request: "activate", then for each token it carries a space, its kind
// ("xdg" or "x11"), '=' and the token percent-encoded; a newline ends it.
constexpr char kActivate[] = "activate";
constexpr char kAnswer[] = "ok\n";
// The longest request read; a longer one is dropped.
constexpr qint64 kMaxRequest = 4096;

QByteArray request(const SingleInstance::Tokens &tokens)
{
    QByteArray line(kActivate);
    if (!tokens.xdgActivation.isEmpty())
        line += " xdg=" + tokens.xdgActivation.toPercentEncoding();
    if (!tokens.startupId.isEmpty())
        line += " x11=" + tokens.startupId.toPercentEncoding();
    return line + '\n';
}

// The tokens of a request line; false when it is no activation request.
bool parseRequest(const QByteArray &line, SingleInstance::Tokens *tokens)
{
    const QList<QByteArray> words = line.trimmed().split(' ');
    if (words.isEmpty() || words.first() != kActivate)
        return false;
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QByteArray &word = words[i];
        if (word.startsWith("xdg="))
            tokens->xdgActivation = QByteArray::fromPercentEncoding(word.mid(4));
        else if (word.startsWith("x11="))
            tokens->startupId = QByteArray::fromPercentEncoding(word.mid(4));
    }
    return true;
}
// How long a later start waits for the running instance to answer: the
// first one may be between taking the lock and listening.
constexpr int kAnswerWaitMs = 10000;

} // namespace

SingleInstance::SingleInstance(const QString &folder, const QString &name, QObject *parent)
    : QObject(parent)
    , m_socketPath(runtimeFolder(folder) + QLatin1Char('/') + name + QStringLiteral(".socket"))
    , m_lock(runtimeFolder(folder) + QLatin1Char('/') + name + QStringLiteral(".lock"))
{
    // The lock is never stale while its owner lives; a dead owner's lock is
    // taken over (QLockFile checks whether the process still runs).
    m_lock.setStaleLockTime(0);
}

SingleInstance::Tokens SingleInstance::peekTokens()
{
    Tokens tokens;
    tokens.xdgActivation = qgetenv("XDG_ACTIVATION_TOKEN");
    tokens.startupId = qgetenv("DESKTOP_STARTUP_ID");
    return tokens;
}

SingleInstance::Tokens SingleInstance::tokensFromEnvironment(const Tokens &early)
{
    Tokens tokens = peekTokens();
    if (tokens.xdgActivation.isEmpty())
        tokens.xdgActivation = early.xdgActivation;
    if (tokens.startupId.isEmpty())
        tokens.startupId = early.startupId;
    // A token is for one activation: the process it was given to passes it
    // on and keeps none for itself (or for the programs it starts).
    qunsetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("DESKTOP_STARTUP_ID");
    return tokens;
}

void SingleInstance::useTokens(const Tokens &tokens, QWindow *window)
{
    if (!tokens.xdgActivation.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", tokens.xdgActivation);
    if (!tokens.startupId.isEmpty() && window)
        windowcompositing::setStartupId(window->winId(), tokens.startupId);
}

SingleInstance::~SingleInstance()
{
    release();
}

void SingleInstance::release()
{
    if (m_server)
        m_server->close();
    if (m_lock.isLocked())
        m_lock.unlock();
}

SingleInstance::Claim SingleInstance::claim()
{
    if (m_lock.tryLock(0)) {
        listen();
        return Primary;
    }
    const Claim answer = askToActivate();
    if (answer == Primary)
        listen();
    return answer;
}

void SingleInstance::listen()
{
    // Holding the lock, no live instance answers on the socket: whatever
    // file is left there belongs to one that ended without closing it.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    if (!m_server->listen(m_socketPath)) {
        qWarning("cannot listen on %s: %s", qPrintable(m_socketPath), qPrintable(m_server->errorString()));
        // Still the one instance: a later start finds the lock held and,
        // with nobody answering, ends.
    }
}

SingleInstance::Claim SingleInstance::askToActivate()
{
    QDeadlineTimer deadline(kAnswerWaitMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(int(qMin<qint64>(1000, deadline.remainingTime())))) {
            socket.write(request(m_tokens));
            if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
                continue;
            while (!socket.canReadLine() && socket.waitForReadyRead(int(deadline.remainingTime()))) {
            }
            if (socket.readLine().trimmed() == QByteArray(kAnswer).trimmed())
                return Activated;
        }
        // The running instance ended meanwhile: this one takes over.
        if (m_lock.tryLock(0))
            return Primary;
        QThread::msleep(50);
    }
    return Unreachable;
}

void SingleInstance::onConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto read = [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxRequest)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(kMaxRequest);
            Tokens tokens;
            if (parseRequest(line, &tokens)) {
                socket->write(kAnswer);
                socket->flush();
                emit activationRequested(tokens);
            }
            socket->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        if (socket->bytesAvailable() > 0)
            read();
    }
}
