// The set-up wizard's country and device-name steps write the device's
// general settings whole: the time server mode and server go back as the
// device has them, and a read of them that fails is said and writes
// nothing. The name the device took shows wherever the device is shown, as
// a name saved on its General page does.

#include "SetupWizardTestSupport.h"

#include "sim/SimCommands.h"

using namespace wizardtest;


class WizardGeneralSteps : public WizardFixture {};

TEST_F(WizardGeneralSteps, CountryAndNameKeepTheTimeServerAndTheNameShowsEverywhere)
{
    struct Case {
        const char *serial;
        const char *mode;
        const char *server;
        // The user leaves the wizard for the device list while the name's
        // answer is held back; it comes there.
        bool leaves;
    };
    for (const Case &c : {Case{"WGS1", "manual", "time.example", false}, Case{"WGS2", "auto", "pool.example", true}}) {
        SCOPED_TRACE(c.serial);
        SimHandle bar = plugPending(sim::Family::Orbrin, QLatin1String(c.serial), QStringLiteral("1.3.0.5"));
        for (const auto &[key, value] : {std::pair{"ntp_mode", c.mode}, std::pair{"ntp_server", c.server}})
            ASSERT_TRUE(sim::runSimCommand(*bus(), {QStringLiteral("setting"), QLatin1String(c.serial),
                                                    QStringLiteral("general"), QLatin1String(key),
                                                    QLatin1String(value)})
                            .ok);
        QOVASetupWizardController *w = openWizard(QLatin1String(c.serial));
        ASSERT_TRUE(w);
        walkToName(w);
        const QString serial = QLatin1String(c.serial);
        const auto simctl = [&](const QStringList &words) { return sim::runSimCommand(*bus(), words).ok; };
        if (c.leaves) {
            ASSERT_TRUE(simctl({"fault", serial, "hold-reply", "PUT", "general"}));
        }
        nameDevice(w, QStringLiteral("Lab Bar"), !c.leaves);
        if (c.leaves) {
            ASSERT_TRUE(waitUntil([&] { return bar.device->repliesOnTheirWay() > 0; }));
            delegate()->showDeviceController(delegate()->deviceListController());
            ASSERT_TRUE(runPostedEvents());
            ASSERT_TRUE(simctl({"fault", serial, "release"}));
        }
        const QJsonObject general = bar.state->settingsOf(QStringLiteral("general")).value_or(QJsonObject());
        EXPECT_EQ(general.value("ntp_mode").toString(), QLatin1String(c.mode));
        EXPECT_EQ(general.value("ntp_server").toString(), QLatin1String(c.server));
        EXPECT_TRUE(waitUntil([&] { return firmwareRowName(serial) == QLatin1String("Lab Bar"); }))
            << qPrintable(firmwareRowName(serial));
        ASSERT_TRUE(showDeviceList());
        EXPECT_TRUE(waitUntil([&] { return listedName(serial) == QLatin1String("Lab Bar"); }))
            << qPrintable(listedName(serial));
        EXPECT_EQ(tileLine(serial), QStringLiteral("Lab Bar"));
        ASSERT_TRUE(simctl({"fault", serial, "clear"}));
        unplug(serial);
    }
}

TEST_F(WizardGeneralSteps, FailedReadIsSaidAndWritesNothing)
{
    SimHandle bar = plugPending(sim::Family::Orbrin, QStringLiteral("WGF1"), QStringLiteral("1.3.0.5"));
    QOVASetupWizardController *w = openWizard(QStringLiteral("WGF1"));
    ASSERT_TRUE(w);
    signIn(w, QStringLiteral("admin"));
    changePassword(w, QStringLiteral("admin"), QStringLiteral("S3cret!9"));
    bar.state->failRequest(QStringLiteral("general"), true, 500, QStringLiteral("busy"));
    QTableView *table = w->countryView()->countryTableView();
    table->scrollTo(table->model()->index(80, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(80, 0)).center());
    clickAndSettle(w->countryView()->nextButton());
    ASSERT_TRUE(waitUntil([] { return toastShown("NOTIFICATION_TIP_READ_FAILED"); }));
    EXPECT_EQ(w->topStep(), Step::Country);
    EXPECT_EQ(requestCount(bar, QStringLiteral("general")), 1);   // the read alone
}
