// Test entry point for widget tests: a QApplication (offscreen in CTest).
#include <QApplication>
#include <gtest/gtest.h>

#include "SkipPolicy.h"

int main(int argc, char **argv)
{
    // Test discovery runs the binary at build time, outside CTest's
    // environment: default to the offscreen platform there too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return testsupport::runAllTests();
}
