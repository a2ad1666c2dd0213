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

#include <cstdio>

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

// RUN_ALL_TESTS(), with a skip turned into a failure where skips fail.
inline int runAllTests()
{
    const QByteArray allowed = qgetenv("ORVALINDE_SKIP_ALLOWED");
    if (qEnvironmentVariableIsSet("ORVALINDE_SKIPS_FAIL") && allowed.isEmpty())
        ::testing::UnitTest::GetInstance()->listeners().Append(new SkipsFail);
    const int result = RUN_ALL_TESTS();
    if (!allowed.isEmpty() && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0)
        std::fprintf(stderr, "Skips allowed in this run: %s\n", allowed.constData());
    return result;
}

} // namespace testsupport
