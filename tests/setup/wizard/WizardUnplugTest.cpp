// A set-up step whose write is in flight when the device is unplugged: the
// user is told, by the device's name, that the change may not have been
// saved, as on the device's own pages.

#include "SetupWizardTestSupport.h"

#include "device/QOVASettingsPageController.h"
#include "sim/SimCommands.h"

using namespace wizardtest;

class WizardUnplug : public WizardFixture {};

TEST_F(WizardUnplug, AStepsWriteCutByAnUnplugIsTold)
{
    SimHandle bar = plugPending(sim::Family::Orbrin, QStringLiteral("WUP1"), QStringLiteral("1.3.0.5"));
    QOVASetupWizardController *w = openWizard(QStringLiteral("WUP1"));
    ASSERT_TRUE(w);
    signIn(w, QStringLiteral("admin"));
    changePassword(w, QStringLiteral("admin"), QStringLiteral("S3cret!9"));
    ASSERT_TRUE(w->model());
    const QString name =
        w->model()->productDeviceName.isEmpty() ? w->model()->productName : w->model()->productDeviceName;
    // Reads are answered; the country's write is taken and never answered.
    for (const char *word : {"writes-only", "no-reply"})
        ASSERT_TRUE(
            sim::runSimCommand(*bus(), {QStringLiteral("fault"), QStringLiteral("WUP1"), QLatin1String(word)}).ok);
    QTableView *table = w->countryView()->countryTableView();
    table->scrollTo(table->model()->index(80, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(80, 0)).center());
    clickAndSettle(w->countryView()->nextButton());
    // The read before the write, then the write.
    ASSERT_TRUE(waitUntil([&] { return requestCount(bar, QStringLiteral("general")) == 2; }));
    closeToasts();
    unplug(QStringLiteral("WUP1"));
    const QString told = QOVASettingsPageController::mayNotBeSavedText(name);
    EXPECT_TRUE(waitUntil([&] { return shownToasts().has(false, told); })) << qPrintable(shownToasts().describe());
}
