// A set-up step whose write is in flight when the device is unplugged: the
// user is told, by the device's name, that the change may not have been
// saved, as on the device's own pages; or, unplugged while the read before
// the write was out, that nothing was changed.

#include "SetupWizardTestSupport.h"

#include "device/QOVADeviceRequests.h"
#include "device/QOVASettingsPageController.h"
#include "sim/SimCommands.h"

using namespace wizardtest;

class WizardUnplug : public WizardFixture {};

TEST_F(WizardUnplug, AStepsWriteCutByAnUnplugIsTold)
{
    const struct {
        const char *name;
        const char *serial;
        QStringList faults;   // what the device answers no more
        int requests;         // to "general" when the unplug comes
    } cases[] = {
        // Reads are answered; the country's write is taken and never answered.
        {"the write out", "WUP1", {"writes-only", "no-reply"}, 2},
        // The read before the write is held: nothing was sent yet.
        {"the read before it out", "WUP2", {"hold-reply", "GET", "general"}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = QLatin1String(c.serial);
        SimHandle bar = plugPending(sim::Family::Orbrin, serial, QStringLiteral("1.3.0.5"));
        QOVASetupWizardController *w = openWizard(serial);
        ASSERT_TRUE(w);
        signIn(w, QStringLiteral("admin"));
        changePassword(w, QStringLiteral("admin"), QStringLiteral("S3cret!9"));
        ASSERT_TRUE(w->model());
        const QString name =
            w->model()->productDeviceName.isEmpty() ? w->model()->productName : w->model()->productDeviceName;
        if (c.faults.size() == 3) {
            ASSERT_TRUE(sim::runSimCommand(*bus(), QStringList{QStringLiteral("fault"), serial} + c.faults).ok);
        } else {
            for (const QString &word : c.faults)
                ASSERT_TRUE(sim::runSimCommand(*bus(), {QStringLiteral("fault"), serial, word}).ok);
        }
        QTableView *table = w->countryView()->countryTableView();
        table->scrollTo(table->model()->index(80, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(80, 0)).center());
        const int before = requestCount(bar, QStringLiteral("general"));
        clickAndSettle(w->countryView()->nextButton());
        ASSERT_TRUE(waitUntil([&] { return requestCount(bar, QStringLiteral("general")) == before + c.requests; }));
        closeToasts();
        unplug(serial);
        const QString told = c.requests == 2 ? QOVASettingsPageController::mayNotBeSavedText(name)
                                             : QOVADeviceRequests::leftUnsentText(name);
        EXPECT_TRUE(waitUntil([&] { return shownToasts().has(false, told); })) << qPrintable(shownToasts().describe());
        ASSERT_TRUE(runPostedEvents());
        EXPECT_FALSE(shownToasts().has(false, qtTrId("NOTIFICATION_TIP_READ_FAILED")))
            << qPrintable(shownToasts().describe());
    }
}
