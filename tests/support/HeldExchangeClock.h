#pragma once

#include "QOVAPendingRequests.h"

#include <chrono>
#include <functional>
#include <map>
#include <mutex>

namespace testsupport {

// The device channels' clock, the test's own for the life of the object. It
// stands still: no request ends by its bound however long a loaded machine
// takes over the test's steps, only by what its device does (answers,
// refuses, leaves). A test that loses a reply on purpose lets the bounds run
// out itself (runOutBounds) once the device has answered all it was meant
// to, rather than racing a short bound with the answers it does give.
class HeldExchangeClock : public QOVAExchangeTestTime {
public:
    using TimePoint = QOVACoarseClock::time_point;

    HeldExchangeClock() { set(this); }
    // The kernel's clock again; what waited for this one's time is looked
    // at once more by it (a bound already past ends its request now).
    ~HeldExchangeClock() override
    {
        set(nullptr);
        runDue(TimePoint::max());
    }
    HeldExchangeClock(const HeldExchangeClock &) = delete;
    HeldExchangeClock &operator=(const HeldExchangeClock &) = delete;

    TimePoint now() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_now;
    }
    void at(TimePoint when, std::function<void()> fire) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_due.emplace(when, std::move(fire));
    }

    // Moves the clock on past the longest bound and runs what came due, on
    // the main thread: each request out gives up as one whose reply never
    // came (one sent from the main thread is out once the device has seen
    // it); what is asked as they end waits from the new time.
    void runOutBounds()
    {
        TimePoint to;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_now += std::chrono::hours(24);
            to = m_now;
        }
        runDue(to);
    }

private:
    // Runs, in their order, what is due by then (also what a run sets).
    void runDue(TimePoint by)
    {
        for (;;) {
            std::function<void()> fire;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_due.empty() || m_due.begin()->first > by)
                    return;
                fire = std::move(m_due.begin()->second);
                m_due.erase(m_due.begin());
            }
            fire();
        }
    }

    std::mutex m_mutex;
    TimePoint m_now = QOVACoarseClock::now();
    std::multimap<TimePoint, std::function<void()>> m_due;
};

} // namespace testsupport
