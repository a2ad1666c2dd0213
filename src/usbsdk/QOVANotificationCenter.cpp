/*
 * Keeps named observers in one list under a mutex and calls the matching ones when a name is
 * posted. Every add goes through add(), which hands out a rising id and, when a context is given,
 * a guarded pointer so the entry is skipped and later pruned once that object is destroyed. Device
 * observers wrap the caller's function in a filter on the serial number carried in the post's user
 * info. A post snapshots its matches under the lock and calls them outside it; a post from another
 * thread is packed into a map and replayed on the application's thread by doPostNotification.
 */
#include "QOVANotificationCenter.h"

#include "QOVADeviceNotifications.h"

#include "log/log.h"
#include "platform/ThreadHop.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

QOVANotificationCenter &QOVANotificationCenter::defaultCenter()
{
    // A function-local static: built on the first call, with its initialization thread-safe by the
    // language's rules.
    static QOVANotificationCenter center;
    return center;
}

QOVANotificationCenter::ObserverId QOVANotificationCenter::addObserver(const QString &name,
                                                                       QObject *context,
                                                                       Observer observer)
{
    // Returning 0 is safe as a refusal, since ids handed out by add() start at 1.
    if (qovaIsDeviceNotification(name)) {
        QOVA_LOG(ERROR, OTHERS, "%s is raised for one device: observe it for its device; not observed",
                 qUtf8Printable(name));
        return 0;
    }
    return add(name, context, std::move(observer));
}

QOVANotificationCenter::ObserverId QOVANotificationCenter::addDeviceObserver(const QString &name,
                                                                             const QString &serialNumber,
                                                                             QObject *context,
                                                                             Observer observer)
{
    // The observer is still added and gets an id, but its filter never lets a post through.
    if (serialNumber.isEmpty())
        QOVA_LOG(ERROR, OTHERS, "%s observed for a device without a serial number: it never runs",
                 qUtf8Printable(name));
    return add(name, context, [serialNumber, observer = std::move(observer)](const QOVANotification &n) {
        // Without the emptiness check, an empty serial number would match every post that names no
        // device, because deviceSerialNumber returns empty for those too.
        if (!serialNumber.isEmpty() && deviceSerialNumber(n) == serialNumber)
            observer(n);
    });
}

QOVANotificationCenter::ObserverId QOVANotificationCenter::addEveryDeviceObserver(const QString &name,
                                                                                  QObject *context,
                                                                                  DeviceObserver observer)
{
    return add(name, context, [observer = std::move(observer)](const QOVANotification &n) {
        const QString serialNumber = deviceSerialNumber(n);
        if (!serialNumber.isEmpty())
            observer(serialNumber, n);
    });
}

QString QOVANotificationCenter::deviceSerialNumber(const QOVANotification &notification)
{
    // Absent user info or a missing key both read as an empty string.
    return notification.userInfo ? notification.userInfo->value(QLatin1String(kQOVADeviceSerialKey)).toString()
                                 : QString();
}

QOVANotificationCenter::ObserverId QOVANotificationCenter::add(const QString &name, QObject *context,
                                                               Observer observer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const ObserverId id = m_nextId++;
    // hasContext is stored apart from the QPointer, because a null QPointer cannot tell "never had
    // a context" from "context destroyed". The observer is shared so that a post's snapshot keeps
    // it alive even if it is removed mid-post.
    m_entries.push_back({id, name, context != nullptr, QPointer<QObject>(context),
                         std::make_shared<Observer>(std::move(observer))});
    return id;
}

void QOVANotificationCenter::removeObserver(ObserverId id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::erase_if(m_entries, [id](const Entry &e) { return e.id == id; });
}

void QOVANotificationCenter::removeObservers(std::vector<ObserverId> &ids)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::erase_if(m_entries, [&ids](const Entry &e) { return std::find(ids.begin(), ids.end(), e.id) != ids.end(); });
    }
    // The list is emptied whether or not each id was found.
    ids.clear();
}

void QOVANotificationCenter::removeObserver(QObject *context, const QString &name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::erase_if(m_entries, [&](const Entry &e) {
        // Entries added without a context never match, even when context is null here.
        return e.hasContext && e.context == context && (name.isEmpty() || e.name == name);
    });
}

void QOVANotificationCenter::postNotificationName(const QString &name, QObject *object,
                                                  const std::optional<QVariantMap> &userInfo)
{
    // Observers may add or remove observers while they run: call a snapshot.
    std::vector<std::pair<QPointer<QObject>, std::shared_ptr<Observer>>> targets;
    std::vector<bool> hasContext;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Destroyed-context entries are pruned on every post, so the list does not grow with dead
        // observers.
        std::erase_if(m_entries, [](const Entry &e) { return e.hasContext && !e.context; });
        for (const Entry &e : m_entries) {
            if (e.name == name) {
                targets.emplace_back(e.context, e.observer);
                hasContext.push_back(e.hasContext);
            }
        }
    }
    const QOVANotification notification{name, object, userInfo};
    for (size_t i = 0; i < targets.size(); ++i) {
        // An earlier observer in this same post may have destroyed a later one's context, so it is
        // checked again before each call.
        if (hasContext[i] && !targets[i].first)
            continue;
        (*targets[i].second)(notification);
    }
}

void QOVANotificationCenter::postNotificationNameOnMainThread(
    const QString &name, QObject *object, const std::optional<QVariantMap> &userInfo)
{
    QOVA_LOG(INFO, OTHERS, "%s: PostNotification %s",
             "-[NSNotificationCenter(NotificationCenterAdditions) "
             "postNotificationNameOnMainThread:object:userInfo:]",
             qUtf8Printable(name));
    QCoreApplication *app = QCoreApplication::instance();
    // With no application object, or already on its thread, the post runs synchronously.
    if (!app || QThread::currentThread() == app->thread()) {
        postNotificationName(name, object, userInfo);
        return;
    }
    QVariantMap info;
    if (!name.isNull())
        info.insert(QStringLiteral("name"), name);
    if (object)
        info.insert(QStringLiteral("object"), QVariant::fromValue(object));
    if (userInfo)
        info.insert(QStringLiteral("userInfo"), *userInfo);
    platform::postTo(app, [info] { doPostNotification(info); });
}

void QOVANotificationCenter::doPostNotification(const QVariantMap &info)
{
    std::optional<QVariantMap> userInfo;
    const auto it = info.constFind(QStringLiteral("userInfo"));
    // userInfo is present only when its key was inserted, so an empty map that was given stays an
    // empty map and does not become absent.
    if (it != info.constEnd())
        userInfo = it->toMap();
    defaultCenter().postNotificationName(info.value(QStringLiteral("name")).toString(),
                                         info.value(QStringLiteral("object")).value<QObject *>(),
                                         userInfo);
}
