#include "QOVADeadlineTimer.h"

#include "platform/ThreadHop.h"

#include <QCoreApplication>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <time.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

// The deadlines of every channel wait on one thread of their own, not as
// timers of the main thread's event loop: a timer there, however far off,
// makes each sleep of that loop arm and cancel a kernel timer and read the
// clock once more, for every request answered in time. This thread wakes
// only when a deadline it was given comes, and hands it to the main thread.
class Watcher {
public:
    Watcher() : m_thread([this] { run(); }) {}
    ~Watcher()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_one();
        m_thread.join();
    }
    Watcher(const Watcher &) = delete;
    Watcher &operator=(const Watcher &) = delete;

    void add(SteadyClock::time_point at, std::function<void()> fire)
    {
        bool earliest;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            earliest = m_due.empty() || at < m_due.begin()->first;
            m_due.emplace(at, std::move(fire));
        }
        if (earliest)
            m_changed.notify_one();
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            if (m_due.empty()) {
                m_changed.wait(lock);
                continue;
            }
            const auto first = m_due.begin();
            if (SteadyClock::now() < first->first) {
                m_changed.wait_until(lock, first->first);
                continue;
            }
            std::function<void()> fire = std::move(first->second);
            m_due.erase(first);
            lock.unlock();
            fire();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::multimap<SteadyClock::time_point, std::function<void()>> m_due;
    bool m_stop = false;
    std::thread m_thread;
};

// Made on the first deadline; stopped with the application object (whose
// main thread its deadlines go to) or, without one, with the process.
struct Instance {
    std::mutex mutex;
    std::unique_ptr<Watcher> watcher;
    // The application object the watcher stops with.
    QCoreApplication *stopsWith = nullptr;
    ~Instance() { stop(); }
    void stop()
    {
        std::unique_ptr<Watcher> stopped;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopped = std::move(watcher);
            stopsWith = nullptr;
        }
    }
};

Instance &instance()
{
    static Instance shared;
    return shared;
}

void stopWatcher() { instance().stop(); }

void watch(SteadyClock::time_point at, std::function<void()> fire)
{
    Instance &shared = instance();
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (!shared.watcher)
        shared.watcher = std::make_unique<Watcher>();
    QCoreApplication *app = QCoreApplication::instance();
    if (app && app != shared.stopsWith) {
        qAddPostRoutine(&stopWatcher);
        shared.stopsWith = app;
    }
    shared.watcher->add(at, std::move(fire));
}

// How far the coarse clock of the deadlines may lag the precise one.
SteadyClock::duration coarseLag()
{
    static const SteadyClock::duration lag = [] {
        timespec resolution{};
        clock_getres(CLOCK_MONOTONIC_COARSE, &resolution);
        return std::chrono::duration_cast<SteadyClock::duration>(
            std::chrono::seconds(resolution.tv_sec) + std::chrono::nanoseconds(resolution.tv_nsec));
    }();
    return lag;
}

} // namespace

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
    if (QOVAExchangeTestTime *test = QOVAExchangeTestTime::current()) {
        test->at(arming.due, [number = arming.number, onFire = std::move(onFire)] { onFire(number); });
        return;
    }
    // The coarse clock and the precise one count from the same start; the
    // firing waits out the coarse clock's lag, so that the deadline has come
    // by the clock the table reads.
    const auto at = SteadyClock::time_point(std::chrono::duration_cast<SteadyClock::duration>(
                        arming.due.time_since_epoch()))
                    + coarseLag();
    watch(at, [number = arming.number, onFire = std::move(onFire)] {
        platform::postToMain([number, onFire] { onFire(number); });
    });
}
