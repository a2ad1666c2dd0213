#pragma once
// One running application per user session. The first start holds a lock
// file in the runtime folder and answers on a local socket beside it; a later
// start finds the lock held, asks the running one to bring its window to the
// front, and ends.
//
// A desktop lets a window come to the front only for the start the user
// asked for: the launcher gives the new process a token
// (XDG_ACTIVATION_TOKEN under Wayland, DESKTOP_STARTUP_ID under X11), which
// the later start passes on to the running one; that one activates its
// window with it.
//
//   SingleInstance instance;
//   if (instance.claim() != SingleInstance::Primary) return 0;
//   QObject::connect(&instance, &SingleInstance::activationRequested, ...);

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QWindow;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum Claim {
        Primary,      // this process is the one instance and now answers later starts
        Activated,    // another instance runs and was asked to come to the front
        Unreachable,  // another instance holds the lock but did not answer
    };

    // folder: where the lock and the socket live (by default the user's
    // runtime folder); name: their base name.
    explicit SingleInstance(const QString &folder = QString(),
                            const QString &name = QStringLiteral("orvalinde"),
                            QObject *parent = nullptr);
    ~SingleInstance() override;
    // Lets go of the socket and the lock, as the end of the instance does
    // (for an end that skips the destructors).
    void release();

    // The tokens a later start passes on (by default the ones in its
    // environment, taken out of it as the desktop expects).
    struct Tokens {
        QByteArray xdgActivation;   // XDG_ACTIVATION_TOKEN
        QByteArray startupId;       // DESKTOP_STARTUP_ID
        bool isEmpty() const { return xdgActivation.isEmpty() && startupId.isEmpty(); }
    };
    // Read before the application object is made: Qt's X11 platform takes
    // DESKTOP_STARTUP_ID out of the environment as it connects to the
    // display (to end the launcher's start-up notice itself), so a later
    // start that looked only afterwards found none.
    static Tokens peekTokens();
    // The tokens in the environment, taken out of it; a token that was
    // there earlier (early) and is gone now is kept.
    static Tokens tokensFromEnvironment(const Tokens &early = {});
    void setTokens(const Tokens &tokens) { m_tokens = tokens; }
    Tokens tokens() const { return m_tokens; }

    Claim claim();
    QString socketPath() const { return m_socketPath; }

    // Gives this process's next request to activate window the tokens
    // (Qt's Wayland platform reads XDG_ACTIVATION_TOKEN at the request; the
    // X11 window manager reads the window's startup id).
    static void useTokens(const Tokens &tokens, QWindow *window);

signals:
    // A later start asked this instance to bring its window to the front,
    // with the tokens its launcher gave it (empty when none).
    void activationRequested(const SingleInstance::Tokens &tokens);

private:
    void listen();
    Claim askToActivate();
    void onConnection();

    QString m_socketPath;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
    Tokens m_tokens;
};
