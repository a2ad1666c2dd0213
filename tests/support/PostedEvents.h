#pragma once
// Runs the main thread's event loop until a marker posted behind everything
// already queued there has run: whatever a click, a key or a reply's end had
// posted before the call (a deferred step, a queued signal, a zero timer) has
// been handled when it returns. The proof a test waits for before it checks
// that something did not happen, in place of a pause: "nothing happened" is
// then decided by the order of events, not by the machine's speed.
//
// Each round posts its marker behind what the round before ran, so that the
// follow-ups of follow-ups (a zero timer started by a queued call) are run
// too. Timers with a period and other threads are not covered: wait for their
// own event.

#include "HungTestBound.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <memory>

namespace testsupport {

// Runs the main thread's event loop until *done, or false once the bound
// (one that only ends a hung test) has passed.
inline bool runEventsUntil(const std::shared_ptr<bool> &done, const QDeadlineTimer &bound)
{
    while (!*done) {
        if (bound.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!*done)
            QThread::msleep(1);
    }
    return true;
}

inline bool runPostedEvents(int rounds = 3)
{
    const QDeadlineTimer bound(hungTestBoundMs());
    for (int i = 0; i < rounds; ++i) {
        auto ran = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [ran] { *ran = true; }, Qt::QueuedConnection);
        if (!runEventsUntil(ran, bound))
            return false;
    }
    return true;
}

// Runs the main thread's event loop until a single-shot timer of ms
// milliseconds, started now, has fired, then what was posted: a single-shot
// timer of no longer an interval (under two seconds) that the application
// started on the main thread before the call has fired by then, and what it
// posted has run. Timers of one thread fire in the order they fall due, and
// one started earlier with no longer an interval is due no later. For a
// check that a step kept back by such a timer (the option that follows the
// settings) did not go.
inline bool runTimersStartedBefore(int ms)
{
    QObject context;
    auto fired = std::make_shared<bool>(false);
    QTimer::singleShot(ms, &context, [fired] { *fired = true; });
    return runEventsUntil(fired, QDeadlineTimer(hungTestBoundMs() + ms)) && runPostedEvents();
}

} // namespace testsupport
