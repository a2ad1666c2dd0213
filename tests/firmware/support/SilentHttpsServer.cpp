/*
 * Serves deliberately misbehaving HTTPS replies chosen by request path. incomingConnection wraps
 * each accepted descriptor in a QSslSocket with the certificate and key loaded by start, or leaves
 * the handshake stalled. readRequest gathers bytes until the blank line that ends the head,
 * records the path and head once, and passes the socket to answer, possibly after a seeded delay.
 * answer parks a socket in m_waiting when its path has no reply yet, so a later setReply, setDrip
 * or setHeldTail answers it, and parks held tails in m_holding until releaseTail. The disconnected
 * handler keeps m_open and both maps in step.
 */
#include "SilentHttpsServer.h"

#include "sim/SimChaos.h"

#include <QFile>
#include <QSslSocket>
#include <QTimer>

#include <memory>

namespace testsupport {

bool SilentHttpsServer::start(const QString &certificatePath, const QString &keyPath)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certificatePath);
    QFile keyFile(keyPath);
    if (certificates.isEmpty() || !keyFile.open(QIODevice::ReadOnly))
        return false;
    m_certificate = certificates.first();
    // The key is read as an elliptic-curve PEM key; any other kind gives a null key and start
    // fails. Port 0 lets the system pick a free port, later read through serverPort().
    m_key = QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
    return !m_key.isNull() && listen(QHostAddress::LocalHost, 0);
}

QString SilentHttpsServer::url(const QString &path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(serverPort()).arg(path);
}

void SilentHttpsServer::setReply(const QString &path, const QByteArray &bytes, bool close)
{
    // Inserting replaces an earlier reply for the path; only sockets still waiting are answered
    // now.
    m_replies.insert(path, Reply{bytes, close, QByteArray(), 0, 0});
    const QList<QSslSocket *> waiting = m_waiting.keys(path);
    for (QSslSocket *socket : waiting)
        answer(socket, path);
}

void SilentHttpsServer::setDrip(const QString &path, const QByteArray &head, const QByteArray &body, int intervalMs)
{
    m_replies.insert(path, Reply{head, false, body, intervalMs, 0});
    const QList<QSslSocket *> waiting = m_waiting.keys(path);
    for (QSslSocket *socket : waiting)
        answer(socket, path);
}

void SilentHttpsServer::setHeldTail(const QString &path, const QByteArray &bytes, qsizetype tailBytes)
{
    // The tail is clamped to the reply's size: 100 bytes with tailBytes 150 holds all 100, and a
    // tail of 0 makes it a whole reply followed by a close.
    m_replies.insert(path, Reply{bytes, true, QByteArray(), 0, qBound<qsizetype>(0, tailBytes, bytes.size())});
    const QList<QSslSocket *> waiting = m_waiting.keys(path);
    for (QSslSocket *socket : waiting)
        answer(socket, path);
}

void SilentHttpsServer::releaseTail(const QString &path)
{
    // Keys are copied first because take() removes entries during the loop.
    const QList<QSslSocket *> sockets = m_holding.keys();
    for (QSslSocket *socket : sockets) {
        if (m_holding.value(socket).path != path)
            continue;
        socket->write(m_holding.take(socket).tail);
        socket->disconnectFromHost();
    }
}

int SilentHttpsServer::holdingTail(const QString &path) const
{
    int n = 0;
    for (const Held &held : m_holding)
        n += held.path == path ? 1 : 0;
    return n;
}

void SilentHttpsServer::answer(QSslSocket *socket, const QString &path)
{
    const auto reply = m_replies.constFind(path);
    if (reply == m_replies.constEnd()) {
        m_waiting.insert(socket, path);  // never answered, unless a reply is set
        return;
    }
    m_waiting.remove(socket);
    if (reply->heldTail > 0) {
        // With 100 bytes and a held tail of 10, bytes 0..89 go now and 90..99 wait in m_holding.
        socket->write(reply->bytes.left(reply->bytes.size() - reply->heldTail));
        m_holding.insert(socket, Held{path, reply->bytes.right(reply->heldTail)});
        return;
    }
    socket->write(reply->bytes);
    if (reply->close)
        socket->disconnectFromHost();
    if (reply->dripIntervalMs > 0 && !reply->drip.isEmpty()) {
        // The timer goes with the socket.
        auto *timer = new QTimer(socket);
        // The counter is shared so every call of the copied lambda sees the same position: body
        // "ab" at 50 ms sends 'a' at 50 ms, 'b' at 100 ms, then stops the timer.
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [socket, timer, sent, drip = reply->drip] {
            socket->write(drip.mid((*sent)++, 1));
            if (*sent >= drip.size())
                timer->stop();
        });
        timer->start(reply->dripIntervalMs);
    }
}

void SilentHttpsServer::clearReply(const QString &path)
{
    // Sockets already answered are unaffected; later requests of the path wait.
    m_replies.remove(path);
}

QByteArray SilentHttpsServer::okReply(const QByteArray &body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

void SilentHttpsServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    ++m_open;
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    // Connected before the stall check, so stalled connections are still counted and removed.
    connect(socket, &QSslSocket::disconnected, this, [this, socket] {
        --m_open;
        m_waiting.remove(socket);
        if (m_holding.contains(socket))
            ++m_cutShort[m_holding.take(socket).path];
        socket->deleteLater();
    });
    // A stalled socket never starts server encryption and has no readyRead handler, so the
    // client's handshake never completes.
    if (m_stallHandshakes > 0) {
        --m_stallHandshakes;
        return;
    }
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { readRequest(socket); });
    socket->startServerEncryption();
}

void SilentHttpsServer::readRequest(QSslSocket *socket)
{
    // One request per connection: its head is read, the body (none for a
    // GET) and anything after it is ignored.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    // The head may arrive over several readyRead calls, so the bytes are accumulated in a socket
    // property.
    QByteArray seen = socket->property("seen").toByteArray() + socket->readAll();
    socket->setProperty("seen", seen);
    const qsizetype end = seen.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    socket->setProperty("answered", true);
    const QList<QByteArray> requestLine = seen.left(seen.indexOf("\r\n")).split(' ');
    // The path is the second space-separated word of the request line; a line with fewer words
    // gives an empty path.
    const QString path = requestLine.size() >= 2 ? QString::fromLatin1(requestLine.at(1)) : QString();
    m_requested.append(path);
    m_heads.append(seen.left(end));
    // A seeded world holds each answer a drawn moment (sim/SimChaos.h).
    const int delay = sim::SimChaos::delayMs(QStringLiteral("server:") + path, sim::SimChaos::kServerReplyBoundMs);
    if (delay <= 0) {
        answer(socket, path);
        return;
    }
    // Parented to the socket, the timer dies with it; the state check skips clients that closed
    // meanwhile.
    QTimer::singleShot(delay, socket, [this, socket, path] {
        if (socket->state() == QAbstractSocket::ConnectedState)
            answer(socket, path);
    });
}

} // namespace testsupport
