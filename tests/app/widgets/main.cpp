// Entry point of the widget tests: a QApplication on the offscreen platform
// unless another one is asked for, so that listing the tests at build time
// also works without a display.
#include "QOVATranslations.h"

#include <QApplication>

#include <gtest/gtest.h>

#include "SkipPolicy.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The kit's own texts (pad buttons, preset tiles) in English.
    QOVATranslations::installAll(QLocale(QLocale::English));
    ::testing::InitGoogleTest(&argc, argv);
    return testsupport::runAllTests();
}
