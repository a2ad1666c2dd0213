#pragma once
// The one timer that runs a channel's deadlines (QOVAPendingRequests): armed
// for the earliest time the table has to be looked at again (the earliest
// deadline of a request, sent or held), not one timer per request. A later time is seen when
// the timer fires; an earlier one arms it again, and the earlier arming's
// firing is then ignored.
//
// armFor and fired are called under the channel's lock; start from any
// thread. The timers of every channel wait on one thread of the process, off
// the main thread's event loop (or in a test's own time, when one is set:
// QOVAExchangeTestTime); a firing runs on the main thread.

#include "QOVAPendingRequests.h"

#include <QtGlobal>

#include <functional>
#include <optional>

class QOVADeadlineTimer {
public:
    using TimePoint = QOVAPendingRequests::TimePoint;

    struct Arming {
        quint64 number = 0;
        TimePoint due;
    };

    // The arming to start when due is earlier than the time the timer waits
    // for (or it waits for none).
    std::optional<Arming> armFor(std::optional<TimePoint> due);
    // Whether a firing of that arming stands; the timer then waits for
    // nothing until armed again.
    bool fired(quint64 number);

    // Starts the single shot of an arming; onFire gets the arming's number
    // on the main thread.
    static void start(const Arming &arming, std::function<void(quint64)> onFire);

private:
    std::optional<TimePoint> m_armedFor;
    quint64 m_arming = 0;
};
