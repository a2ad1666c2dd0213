#include "QOVAAFSessionSingleton.h"

#include "QOVAClientNetwork.h"
#include "platform/ThreadHop.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QThread>

#include <mutex>

namespace {
std::mutex sslMutex;

QNetworkAccessManager *sessionManager = nullptr;

void endSession()
{
    delete sessionManager;
    sessionManager = nullptr;
}

QSslConfiguration &injectedConfiguration()
{
    static QSslConfiguration configuration = QOVAAFSessionSingleton::configuredSslConfiguration();
    return configuration;
}
} // namespace

// The system's trust, plus the authorities of the PEM file that the update
// configuration names under UPDATE_CA_CERTIFICATES (a server of one's own).
// Verification stays on either way.
QSslConfiguration QOVAAFSessionSingleton::configuredSslConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    const QString caFile =
        QOVAClientNetwork::updateConfiguration().value(QLatin1String("UPDATE_CA_CERTIFICATES")).toString();
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (extra.isEmpty())
            qWarning("UPDATE_CA_CERTIFICATES: no certificate in %s", qUtf8Printable(caFile));
        configuration.addCaCertificates(extra);
    }
    return configuration;
}

QNetworkAccessManager *QOVAAFSessionSingleton::sharedHttpSessionManager()
{
    // Made where it is first asked for and moved to the main thread, not made
    // there through platform::runOn: the asking thread would wait for the
    // main thread while it holds this static's guard, and a main thread that
    // asks meanwhile would wait for it. The guard is what orders the making
    // for every caller, and ThreadSanitizer follows it; what moveToThread
    // moves is Qt's own state.
    //
    // It goes while the application object is still there (a post routine
    // runs before QCoreApplication lets go of its instance): a request still
    // under way (a package download at Quit) is aborted and Qt's HTTP thread
    // frees its connections as it ends. Once the instance is gone, the events
    // that free them are no longer delivered, and the connection with its TLS
    // state would be left behind, for the leak check at exit to report.
    static QNetworkAccessManager *manager = [] {
        auto *m = new QNetworkAccessManager;
        if (auto *app = QCoreApplication::instance()) {
            if (m->thread() != app->thread())
                m->moveToThread(app->thread());
            sessionManager = m;
            qAddPostRoutine(&endSession);
        }
        return m;
    }();
    return manager;
}

QSslConfiguration QOVAAFSessionSingleton::sslConfiguration()
{
    std::lock_guard<std::mutex> lock(sslMutex);
    return injectedConfiguration();
}

void QOVAAFSessionSingleton::setSslConfiguration(const QSslConfiguration &configuration)
{
    {
        std::lock_guard<std::mutex> lock(sslMutex);
        injectedConfiguration() = configuration;
    }
    // Connections kept open were made under the old trust; the next request
    // makes a new one.
    QNetworkAccessManager *manager = sharedHttpSessionManager();
    if (manager->thread() == QThread::currentThread())
        manager->clearConnectionCache();
    else
        platform::postTo(manager, [manager] { manager->clearConnectionCache(); });
}

QNetworkRequest QOVAAFSessionSingleton::request(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setSslConfiguration(sslConfiguration());
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    return request;
}
