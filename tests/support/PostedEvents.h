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

#include <memory>

namespace testsupport {

inline bool runPostedEvents(int rounds = 3)
{
    const QDeadlineTimer bound(hungTestBoundMs());
    for (int i = 0; i < rounds; ++i) {
        auto ran = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [ran] { *ran = true; }, Qt::QueuedConnection);
        while (!*ran) {
            if (bound.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (!*ran)
                QThread::msleep(1);
        }
    }
    return true;
}

} // namespace testsupport
