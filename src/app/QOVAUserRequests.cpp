/*
 * Counts the requests under way for each pair of serial number and kind, in a process-wide table
 * behind one mutex. begin raises the count and returns a shared Mark, whose end or destruction
 * lowers it once. underWayChanged fires only when a pair's count goes from 0 to 1 or from 1 to 0,
 * on the registry's thread.
 */
#include "QOVAUserRequests.h"

#include "log/log.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <utility>

namespace {

QMutex &countsLock()
{
    static QMutex lock;
    return lock;
}

// How many requests of each (serial number, kind) are under way.
QHash<QPair<QString, QString>, int> &counts()
{
    static QHash<QPair<QString, QString>, int> table;
    return table;
}

} // namespace

QOVAUserRequests::QOVAUserRequests(QObject *parent) : QObject(parent)
{
}

QOVAUserRequests *QOVAUserRequests::shared()
{
    // Made on first use and kept for the process (reachable, never freed):
    // marks may end after the application object is gone.
    static QOVAUserRequests *registry = [] {
        auto *made = new QOVAUserRequests;
        // Queued emissions from other threads then run on the application's thread.
        if (QCoreApplication *app = QCoreApplication::instance(); app && made->thread() != app->thread())
            made->moveToThread(app->thread());
        return made;
    }();
    return registry;
}

QOVAUserRequests::Mark::Mark(QString serialNumber, QString kind)
    : m_serialNumber(std::move(serialNumber)), m_kind(std::move(kind))
{
}

QOVAUserRequests::Mark::~Mark()
{
    end();
}

void QOVAUserRequests::Mark::end()
{
    // exchange makes end idempotent: an explicit end followed by the destructor lowers the count
    // only once.
    if (m_ended.exchange(true))
        return;
    QOVAUserRequests::ended(m_serialNumber, m_kind);
}

QOVAUserRequests::MarkRef QOVAUserRequests::begin(const QString &serialNumber, const QString &kind)
{
    bool first = false;
    {
        QMutexLocker locker(&countsLock());
        // Two begins for one pair take the count to 1 and then 2, so only the first tells.
        first = ++counts()[{serialNumber, kind}] == 1;
    }
    QOVA_LOG(INFO, UI, "%s: a request (%s) is under way", qUtf8Printable(serialNumber), qUtf8Printable(kind));
    // Told after the lock is released, so a directly connected slot that calls isUnderWay does not
    // deadlock on the non-recursive mutex.
    if (first)
        shared()->tell(serialNumber, kind, true);
    return std::make_shared<Mark>(serialNumber, kind);
}

bool QOVAUserRequests::isUnderWay(const QString &serialNumber, const QString &kind)
{
    QMutexLocker locker(&countsLock());
    return counts().value({serialNumber, kind}) > 0;
}

void QOVAUserRequests::ended(const QString &serialNumber, const QString &kind)
{
    bool last = false;
    {
        QMutexLocker locker(&countsLock());
        auto it = counts().find({serialNumber, kind});
        // A pair with no entry is ignored.
        if (it == counts().end())
            return;
        // At zero the entry is erased, and isUnderWay then reads the default of 0.
        if (--it.value() <= 0) {
            counts().erase(it);
            last = true;
        }
    }
    QOVA_LOG(INFO, UI, "%s: a request (%s) ended", qUtf8Printable(serialNumber), qUtf8Printable(kind));
    if (last)
        shared()->tell(serialNumber, kind, false);
}

void QOVAUserRequests::tell(const QString &serialNumber, const QString &kind, bool underWay)
{
    if (QThread::currentThread() == thread()) {
        emit underWayChanged(serialNumber, kind, underWay);
        return;
    }
    // While the application is shutting down, nothing is queued.
    if (QCoreApplication::closingDown())
        return;
    QMetaObject::invokeMethod(
        this, [this, serialNumber, kind, underWay] { emit underWayChanged(serialNumber, kind, underWay); },
        Qt::QueuedConnection);
}
