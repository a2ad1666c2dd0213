// Entry point of the widget tests: a QApplication on the offscreen platform
// unless another one is asked for, so that listing the tests at build time
// also works without a display.
#include <QApplication>

#include <gtest/gtest.h>

#include "SkipPolicy.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return testsupport::runAllTests();
}
