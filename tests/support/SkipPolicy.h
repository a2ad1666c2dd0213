// How a test process ends when some of its tests skipped. CTest counts a
// process that exits 0 as passed, so a skipped test would pass unseen. Runs
// that must not skip (the CI presets set ORVALINDE_SKIPS_FAIL) fail on a
// skip unless ORVALINDE_SKIP_ALLOWED says why this run may skip: the stage
// that sets it names its reason there, and the reason is printed with every
// skip it lets pass.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstdio>

namespace testsupport {

// RUN_ALL_TESTS(), with a skip turned into a failure where skips fail.
inline int runAllTests()
{
    const int result = RUN_ALL_TESTS();
    const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
    if (unit.skipped_test_count() == 0 || !qEnvironmentVariableIsSet("ORVALINDE_SKIPS_FAIL"))
        return result;
    const QByteArray allowed = qgetenv("ORVALINDE_SKIP_ALLOWED");
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite &suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo &test = *suite.GetTestInfo(t);
            if (test.result() && test.result()->Skipped())
                std::fprintf(stderr, "%s: %s.%s skipped\n", allowed.isEmpty() ? "FAILED" : "Skip allowed",
                             suite.name(), test.name());
        }
    }
    if (!allowed.isEmpty()) {
        std::fprintf(stderr, "Skips allowed in this run: %s\n", allowed.constData());
        return result;
    }
    std::fprintf(stderr, "A skipped test fails this run (ORVALINDE_SKIPS_FAIL is set); a stage that may "
                         "skip says why in ORVALINDE_SKIP_ALLOWED.\n");
    return 1;
}

} // namespace testsupport
