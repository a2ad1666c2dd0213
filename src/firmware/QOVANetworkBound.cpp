#include "QOVANetworkBound.h"

#include "platform/TimeScale.h"

#include <QMetaObject>
#include <QSet>

#include <algorithm>
#include <mutex>

namespace {

std::mutex networkBoundsMutex;
// Never destroyed: a bound may end after the statics, at the process's exit.
QSet<QOVANetworkBound *> &runningNetworkBounds()
{
    static auto *bounds = new QSet<QOVANetworkBound *>;
    return *bounds;
}

} // namespace

// Each running bound sets its end anew, on its own thread.
void QOVANetworkBound::floorChanged()
{
    std::lock_guard lock(networkBoundsMutex);
    for (QOVANetworkBound *bound : std::as_const(runningNetworkBounds()))
        QMetaObject::invokeMethod(
            bound,
            [bound] {
                // A bound that fired or was stopped meanwhile stays so.
                if (bound->isActive())
                    bound->arm();
            },
            Qt::AutoConnection);
}

QOVANetworkBound::QOVANetworkBound(int realMs, QObject *parent)
    : QObject(parent)
    , m_realMs(realMs)
{
    static const bool observed = [] {
        platform::setNetworkFloorObserver(&QOVANetworkBound::floorChanged);
        return true;
    }();
    Q_UNUSED(observed);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        stop();
        emit timeout();
    });
}

QOVANetworkBound::~QOVANetworkBound()
{
    stop();
}

int QOVANetworkBound::boundMs() const
{
    return platform::networkBoundMs(m_realMs);
}

void QOVANetworkBound::start()
{
    m_since.start();
    {
        std::lock_guard lock(networkBoundsMutex);
        runningNetworkBounds().insert(this);
    }
    arm();
}

void QOVANetworkBound::stop()
{
    m_timer.stop();
    std::lock_guard lock(networkBoundsMutex);
    runningNetworkBounds().remove(this);
}

void QOVANetworkBound::arm()
{
    m_timer.start(int(std::max<qint64>(0, boundMs() - m_since.elapsed())));
}
