/*
 * Reads the update configuration and runs the update server's requests. The two version checks go
 * through getJson, a one-shot GET on a QNetworkAccessManager of its own, with a time limit and a
 * size cap. Its result is posted back once unless the returned Cancel runs first, and checkUpgrade
 * and checkApplicationVersion turn its JSON object into their own results, failing with
 * BadCheckReply when a needed member is missing. Each package download gets a QOVADownloader, kept
 * in m_downloaderList until its success or failure callback removes it. The configuration file is
 * read anew on each call, so a changed file counts from the next check.
 */
#include "QOVAClientNetwork.h"

#include "QOVAAFSessionSingleton.h"
#include "QOVANetworkBound.h"
#include "log/log.h"
#include "platform/ThreadHop.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QStandardPaths>
#include <QtDebug>

#include <memory>

// The built-in configuration lives in a static library; its resource has to
// be registered by hand.
static void initConfigResource()
{
    // The static's initializer runs once under the language's thread-safe static initialization,
    // so the resource is registered a single time however often the configuration is read.
    static const bool done = [] {
        Q_INIT_RESOURCE(config);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

// The first source found wins: the environment variable when non-empty, then the file
// QStandardPaths finds under the generic configuration folders, and the built-in resource path
// last, returned without a check that it opens.
QString configurationFile()
{
    const QString fromEnvironment = qEnvironmentVariable("ORVALINDE_UPDATE_CONFIG");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString installed = QStandardPaths::locate(
        QStandardPaths::GenericConfigLocation,
        QStringLiteral("Zentaro® Orvalinde/OrvalindeApp.Config"));
    if (!installed.isEmpty())
        return installed;
    return QStringLiteral(":/config/OrvalindeApp.Config");
}

// A member that is missing or not a string (a number, say) reads as an empty string, and the
// callers treat an empty string as absent.
QString member(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

} // namespace

QOVAClientNetwork::QOVAClientNetwork(QObject *parent)
    : QObject(parent)
{
}

QOVAClientNetwork *QOVAClientNetwork::sharedClientNetwork()
{
    // Moved, not made on the main thread through platform::runOn, for the
    // reason QOVAAFSessionSingleton::sharedHttpSessionManager gives.
    static QOVAClientNetwork *client = [] {
        auto *c = new QOVAClientNetwork;
        // Without an application object the client stays on the thread that first asked for it.
        if (auto *app = QCoreApplication::instance()) {
            if (c->thread() != app->thread())
                c->moveToThread(app->thread());
        }
        return c;
    }();
    return client;
}

QJsonObject QOVAClientNetwork::updateConfiguration()
{
    initConfigResource();
    // There is no cache. A file that is missing or unreadable gives an empty object, and so does
    // text that is not a JSON object.
    QFile file(configurationFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QString QOVAClientNetwork::configurationAddress(int type)
{
    // Types outside 1 to 4 return an empty address before the configuration is read at all.
    const char *key = nullptr;
    switch (type) {
    case 1: key = "PIROK_CONFIG_URL"; break;
    case 2: key = "ORBRIN_CONFIG_URL"; break;
    case 3: key = "ORBRIN_REMOTECONTROLLER_CONFIG_URL"; break;
    case 4: key = "VASKO_CONFIG_URL"; break;
    default: return {};
    }
    return member(updateConfiguration(), key);
}

QOVAClientNetwork::Cancel QOVAClientNetwork::getJson(const QUrl &url, const QString &refusal, JsonResult result)
{
    // The refusal goes through the same queued path as a real reply. Callers never get their
    // result inside this call, and the Cancel returned below can still silence it.
    if (!QOVANetworkError::isSecureAddress(url)) {
        const QOVANetworkError error = QOVANetworkError::make(QOVANetworkError::InsecureAddress, refusal);
        auto cancelled = std::make_shared<bool>(false);
        // Reported after this call returns, as a reply would be.
        QMetaObject::invokeMethod(this, [error, cancelled, result = std::move(result)] {
            if (result && !*cancelled)
                result(error, QJsonObject());
        }, Qt::QueuedConnection);
        return [cancelled] { *cancelled = true; };
    }
    // Each request has connections of its own, gone with it: a request given
    // up (even in the middle of the TLS handshake, where the client would
    // keep the connection for the next request of that server) never leaves
    // one behind for the next request to wait on, and requests that hang
    // hold no connection that another check would queue for.
    auto *manager = new QNetworkAccessManager(this);
    QNetworkReply *reply = manager->get(QOVAAFSessionSingleton::request(url));
    // The reply holds no more than this before it stops reading the socket;
    // what arrives is taken into the body at once, up to the cap.
    reply->setReadBufferSize(16 * 1024);
    // This state is shared by the lambdas below through a shared_ptr, so it lives as long as the
    // longest of them. A failure that giveUp sets wins over the reply's own error in the finished
    // slot.
    struct Reading {
        QByteArray body;
        std::optional<QOVANetworkError> failure;  // our own reason to give up
        bool cancelled = false;                   // the caller gave it up
    };
    auto reading = std::make_shared<Reading>();
    // Only the first reason counts. A second call (a time-out after a too-large header, say), or a
    // call after the reply finished, does nothing, so finished reports one failure.
    const auto giveUp = [reply, reading](QOVANetworkError error) {
        if (reading->failure || reply->isFinished())
            return;
        reading->failure = std::move(error);
        reply->abort();  // reports through finished, at once
    };
    const auto tooLarge = [giveUp](qint64 size) {
        giveUp(QOVANetworkError::make(QOVANetworkError::ReplyTooLarge,
                                      QStringLiteral("The update server's reply is larger than %1 bytes (%2)")
                                          .arg(kCheckReplyCap).arg(size)));
    };
    // The bound is parented to the reply, so it goes when the manager deletes the reply.
    auto *deadline = new QOVANetworkBound(kCheckTimeoutMs, reply);
    connect(deadline, &QOVANetworkBound::timeout, reply, [giveUp] {
        giveUp(QOVANetworkError::make(QOVANetworkError::TimedOut,
                                      QStringLiteral("The update server did not answer in time")));
    });
    deadline->start();
    // Qt frees a reply's connections at times on its HTTP thread.
    using platform::markedSlot;
    // This rejects early on the announced length. With the cap at 65536, a Content-Length of 70000
    // gives up before any body is read. Without the header, take enforces the cap.
    connect(reply, &QNetworkReply::metaDataChanged, reply, markedSlot([reply, tooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kCheckReplyCap)
            tooLarge(length.toLongLong());
    }));
    const auto take = [reply, reading, tooLarge] {
        while (!reading->failure && reply->bytesAvailable() > 0) {
            // This never reads more than one byte past the cap. With 65000 bytes held it asks for
            // 65537 - 65000 = 537 bytes, so a body that reaches 65537 bytes proves the reply too
            // large.
            const QByteArray chunk = reply->read(kCheckReplyCap + 1 - reading->body.size());
            if (chunk.isEmpty())
                break;
            reading->body += chunk;
            if (reading->body.size() > kCheckReplyCap) {
                // The body is dropped, and tooLarge is given the cap plus one because the real
                // size is not known.
                reading->body.clear();
                tooLarge(kCheckReplyCap + 1);
                return;
            }
        }
    };
    connect(reply, &QNetworkReply::readyRead, reply, markedSlot(take));
    // The slot has this object as its context, so the result runs on the client's thread, which
    // sharedClientNetwork moves to the main thread.
    connect(reply, &QNetworkReply::finished, this, markedSlot([manager, reply, reading, take, deadline, result = std::move(result)] {
        deadline->stop();
        manager->deleteLater();  // the reply with it
        // A cancelled request still stops its deadline and frees its manager above, but reports
        // nothing.
        if (reading->cancelled || !result)
            return;
        // This collects bytes that arrived with no readyRead left to deliver them. It is skipped
        // on an error, so a failed reply's body is never parsed.
        if (!reading->failure && reply->error() == QNetworkReply::NoError)
            take();
        if (reading->failure) {
            result(*reading->failure, QJsonObject());
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            result(QOVANetworkError::fromReply(reply), QJsonObject());
            return;
        }
        // Anything but a JSON object reads as an empty one.
        result(std::nullopt, QJsonDocument::fromJson(reading->body).object());
    }));
    // The QPointer covers a reply already deleted with its manager after finishing. cancelled is
    // set before abort, so the finished slot that abort runs sees it and stays silent.
    return [guard = QPointer<QNetworkReply>(reply), reading] {
        if (!guard || guard->isFinished() || reading->cancelled)
            return;
        reading->cancelled = true;
        guard->abort();  // finishes at once, reporting nothing
    };
}

QOVAClientNetwork::Cancel QOVAClientNetwork::checkUpgrade(int type, CheckResult result)
{
    // An address that is not https is logged here and then refused by getJson with the refusal
    // text. The check below skips InsecureAddress, so it is not logged twice.
    const QUrl url(configurationAddress(type));
    if (!QOVANetworkError::isSecureAddress(url))
        QOVA_LOG(ERROR, UI, "update check address \"%s\" refused: not https", qUtf8Printable(url.toString()));
    return getJson(url, QStringLiteral("The update address is not https"),
            [result = std::move(result)](const std::optional<QOVANetworkError> &failure,
                                         const QJsonObject &object) {
        std::optional<QOVANetworkError> error = failure;
        const QString version = member(object, "version").trimmed();
        const QString url = member(object, "URL").trimmed();
        if (!error && (version.isEmpty() || url.isEmpty())) {
            // Nothing to offer: a reply that names no version or no package
            // is a failed check, never an update without an address.
            error = QOVANetworkError::make(
                QOVANetworkError::BadCheckReply,
                QStringLiteral("the update server's reply names no version or no package address"));
        }
        if (error && error->code != QOVANetworkError::InsecureAddress)
            qInfo("response error object:%s", qUtf8Printable(error->localizedDescription));
        if (!result)
            return;
        // On an error all three strings are empty. On success md5 is empty when the reply has no
        // string md5.
        if (error)
            result(error, QString(), QString(), QString());
        else
            result(std::nullopt, version, url, member(object, "md5"));
    });
}

void QOVAClientNetwork::checkApplicationVersion(ApplicationResult result)
{
    // The Cancel that getJson returns is dropped, so this check cannot be given up. It reports
    // whenever result is set.
    const QUrl url(member(updateConfiguration(), "APPLICATION_CONFIG_URL"));
    getJson(url, QStringLiteral("No https address for the application's version"),
            [result = std::move(result)](const std::optional<QOVANetworkError> &failure,
                                         const QJsonObject &object) {
        std::optional<QOVANetworkError> error = failure;
        const QString version = member(object, "version").trimmed();
        if (!error && version.isEmpty())
            error = QOVANetworkError::make(QOVANetworkError::BadCheckReply,
                                           QStringLiteral("the reply names no application version"));
        if (error && error->code != QOVANetworkError::InsecureAddress)
            QOVA_LOG(WARNING, UI, "Application version check failed, %s", qUtf8Printable(error->localizedDescription));
        if (result)
            result(error, error ? QString() : version);
    });
}

bool QOVAClientNetwork::downloadFileFromPath(const QString &address, const QString &targetVersion,
                                             const QString &md5,
                                             QOVADownloader::ProgressBlock progress,
                                             QOVADownloader::SuccessBlock success,
                                             QOVADownloader::FailedBlock failed)
{
    // A downloader already in the list with the same source path counts as under way. Nothing new
    // starts, and true tells the caller so.
    for (const QOVADownloader *d : std::as_const(m_downloaderList)) {
        if (d->sourcePath() == address)
            return true;
    }
    // The downloader is parented to this client and freed by removeDownloader once one of its
    // callbacks fires.
    auto *downloader = new QOVADownloader(this);
    downloader->setTargetVersion(targetVersion);
    downloader->setExpectedMd5(md5);
    m_downloaderList.append(downloader);
    downloader->downloadFileFromPath(
        address, std::move(progress),
        [this, downloader, success = std::move(success)](const QString &path) {
            // It is removed before the caller's callback runs, so a callback that starts the same
            // address again is not taken for a duplicate.
            removeDownloader(downloader);
            if (success)
                success(path);
        },
        [this, downloader, failed = std::move(failed)](const QOVANetworkError &error) {
            removeDownloader(downloader);
            if (failed)
                failed(error);
        });
    // false means a new download was started.
    return false;
}

void QOVAClientNetwork::removeDownloader(QOVADownloader *downloader)
{
    // removeOne makes a second removal of the same downloader do nothing, so deleteLater runs
    // once. The deletion is deferred so the downloader can finish the callback it is inside.
    if (m_downloaderList.removeOne(downloader))
        downloader->deleteLater();
}

bool QOVAClientNetwork::isDownloaderExist(const QString &address) const
{
    for (const QOVADownloader *d : m_downloaderList) {
        // This matches the URL of the request under way, not the source path. A downloader with no
        // request yet has an empty URL and never matches.
        const QUrl url = d->currentRequestUrl();
        if (!url.isEmpty() && url.toString() == address)
            return true;
    }
    return false;
}

void QOVAClientNetwork::cancelDownloader(const QString &address)
{
    // The loop runs over a copy because a cancel whose failure callback runs at once removes the
    // downloader from m_downloaderList during the loop.
    const QList<QOVADownloader *> downloaders = m_downloaderList;
    for (QOVADownloader *d : downloaders) {
        if (d->sourcePath() == address)
            d->cancel();
    }
}
