#include "QOVADeadlineTimer.h"

#include "platform/ThreadHop.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <limits>

std::optional<QOVADeadlineTimer::Arming> QOVADeadlineTimer::armFor(std::optional<TimePoint> due)
{
    if (!due || (m_armedFor && *m_armedFor <= *due))
        return std::nullopt;
    m_armedFor = due;
    return Arming{++m_arming, *due};
}

bool QOVADeadlineTimer::fired(quint64 number)
{
    if (number != m_arming)
        return false;
    m_armedFor.reset();
    return true;
}

void QOVADeadlineTimer::start(const Arming &arming, std::function<void(quint64)> onFire)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        platform::postToMain([arming, onFire = std::move(onFire)]() mutable {
            start(arming, std::move(onFire));
        });
        return;
    }
    using namespace std::chrono;
    const auto left = duration_cast<milliseconds>(arming.due - QOVAPendingRequests::Clock::now())
                      + milliseconds(1);
    const int ms = int(std::clamp<qint64>(left.count(), 0, std::numeric_limits<int>::max()));
    QTimer::singleShot(ms, Qt::PreciseTimer, app,
                       [number = arming.number, onFire = std::move(onFire)] { onFire(number); });
}
