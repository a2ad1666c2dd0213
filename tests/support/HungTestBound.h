// The bound on a test's wait for an event (a state reached, a row, a window,
// a toast). It only ends a hung test and never decides a result: a machine
// under full load may take many times its idle speed, and the event still
// comes. It is half of the test's own bound (ORVALINDE_TEST_TIMEOUT, see
// TestTimeout.h), so that a wait that never ends fails at its own check,
// naming what was awaited, before the process is ended; a minute where the
// test has no bound of its own (the executable run by hand).
#pragma once

#include "TestTimeout.h"

namespace testsupport {

inline int hungTestBoundMs()
{
    const long long limit = TestTimeout::limitFromEnvironment().count();
    return limit > 0 ? static_cast<int>(limit * 1000 / 2) : 60000;
}

} // namespace testsupport
