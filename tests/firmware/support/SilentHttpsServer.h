#pragma once
// An HTTPS server for tests that misbehaves on purpose: it accepts the TCP
// connection and the TLS handshake and then, per request path, either never
// answers, sends a given prefix of a reply and falls silent, sends a whole
// reply and closes, or sends all of a reply but its tail, which it holds
// until the test releases it. Paths without a reply set never get an answer. It runs on
// the thread that starts it (the test's), so its connections live while the
// test turns the event loop.

#include <QByteArray>
#include <QHash>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>

class QSslSocket;

namespace testsupport {

class SilentHttpsServer : public QTcpServer {
    Q_OBJECT
public:
    // certificate and key as PEM files (NginxServer's, so that the same
    // authority is trusted).
    bool start(const QString &certificatePath, const QString &keyPath);
    QString url(const QString &path) const;  // path starts with "/"

    // What a request of that path gets: the bytes, then the connection is
    // closed (close) or left open without another byte. Without an entry the
    // request is never answered. Requests of the path that wait for an
    // answer get it now.
    void setReply(const QString &path, const QByteArray &bytes, bool close);
    // A reply that drips: the head at once, then the body one byte every
    // intervalMs (real time), and then silence.
    void setDrip(const QString &path, const QByteArray &head, const QByteArray &body, int intervalMs);
    void clearReply(const QString &path);
    // A reply whose last tailBytes are held back: everything before them at
    // once, the tail (then the close) only when releaseTail(path) is called.
    void setHeldTail(const QString &path, const QByteArray &bytes, qsizetype tailBytes);
    void releaseTail(const QString &path);
    // Connections of the path that still wait for their held tail, and those
    // the client closed before their tail was sent.
    int holdingTail(const QString &path) const;
    int cutShort(const QString &path) const { return m_cutShort.value(path); }
    // A whole 200 reply with that body (Content-Length set), then close.
    static QByteArray okReply(const QByteArray &body);

    // The next n connections never get past the TLS handshake (the server
    // takes the connection and says nothing).
    void stallHandshakes(int n) { m_stallHandshakes = n; }

    // Connections open now (closed by neither side), and requests seen.
    int openConnections() const { return m_open; }
    QStringList requestedPaths() const { return m_requested; }
    // The head of each request seen (request line and header fields).
    QList<QByteArray> requestHeads() const { return m_heads; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void readRequest(QSslSocket *socket);
    void answer(QSslSocket *socket, const QString &path);

    QSslCertificate m_certificate;
    QSslKey m_key;
    struct Reply {
        QByteArray bytes;
        bool close = false;
        QByteArray drip;      // sent byte by byte after bytes
        int dripIntervalMs = 0;
        qsizetype heldTail = 0;
    };
    QHash<QString, Reply> m_replies;
    QHash<QSslSocket *, QString> m_waiting;  // requests not answered yet
    struct Held {
        QString path;
        QByteArray tail;
    };
    QHash<QSslSocket *, Held> m_holding;  // replies whose tail is held
    QHash<QString, int> m_cutShort;
    int m_open = 0;
    int m_stallHandshakes = 0;
    QStringList m_requested;
    QList<QByteArray> m_heads;
};

} // namespace testsupport
