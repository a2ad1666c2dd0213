// How a test process treats its skipped tests. CTest counts a test whose
// output holds Google Test's skip line as skipped, whatever its exit status,
// so a skip would pass unseen. Runs that must not skip (the CI presets set
// ORVALINDE_SKIPS_FAIL) turn a skip into a failure of that test unless
// ORVALINDE_SKIP_ALLOWED says why this run may skip: the stage that sets it
// names its reason there, and the reason is printed with the skips it lets
// pass.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include "TestTimeout.h"
#include "ThreadsEnded.h"

#include <cstdio>
#include <memory>

namespace testsupport {

// Fails a skipped test as it ends (before the result printer, which hears
// of a test's end after the listeners added later), so nothing reports it
// as skipped.
class SkipsFail : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo &test) override
    {
        if (test.result() && test.result()->Skipped())
            ADD_FAILURE() << "skipped, and this run does not allow skips (ORVALINDE_SKIPS_FAIL is set; a stage that "
                             "may skip says why in ORVALINDE_SKIP_ALLOWED)";
    }
};

// RUN_ALL_TESTS(), with a skip turned into a failure where skips fail, and
// each test bounded where ORVALINDE_TEST_TIMEOUT says (TestTimeout.h). It
// returns once the threads the tests ended are gone (ThreadsEnded.h), so
// every test process's main, whatever else it does, exits without a thread
// on its way out: what must end before that (a discovery thread, say) ends
// in a test environment's TearDown, which runs inside RUN_ALL_TESTS().
inline int runAllTests()
{
    // Seeded timing noise (the simulated devices' and test servers' delays
    // drawn from ORVALINDE_SIM_CHAOS) is named first, so that a failure's
    // output says what to run again with.
    const QByteArray chaos = qgetenv("ORVALINDE_SIM_CHAOS").trimmed();
    if (!chaos.isEmpty())
        std::printf("[ CHAOS    ] simulated timing noise drawn from ORVALINDE_SIM_CHAOS=%s\n", chaos.constData());
    ::testing::TestEventListeners &listeners = ::testing::UnitTest::GetInstance()->listeners();
    const QByteArray allowed = qgetenv("ORVALINDE_SKIP_ALLOWED");
    if (qEnvironmentVariableIsSet("ORVALINDE_SKIPS_FAIL") && allowed.isEmpty())
        listeners.Append(new SkipsFail);
    std::unique_ptr<TestTimeout> timeout;
    if (const auto limit = TestTimeout::limitFromEnvironment(); limit.count() > 0) {
        timeout = std::make_unique<TestTimeout>(limit);
        listeners.Append(timeout.get());
    }
    const int result = RUN_ALL_TESTS();
    if (timeout)
        listeners.Release(timeout.get());
    timeout.reset(); // its watcher ends here, before the wait below
    if (!allowed.isEmpty() && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0)
        std::fprintf(stderr, "Skips allowed in this run: %s\n", allowed.constData());
    waitForThreadsToEnd();
    return result;
}

} // namespace testsupport
