// Test entry point for core tests: a QCoreApplication so that event loops,
// timers and queued calls work in every test.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "SkipPolicy.h"
#include "ThreadsEnded.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = testsupport::runAllTests();
    testsupport::waitForThreadsToEnd();
    return result;
}
