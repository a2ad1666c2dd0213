// The set-up wizard's country and device-name steps write the device's
// general settings whole: the time server mode and server go back as the
// device has them, and a read of them that fails is said and writes
// nothing.

#include "SetupWizardTestSupport.h"

#include "sim/SimCommands.h"

using namespace wizardtest;


class WizardGeneralSteps : public WizardFixture {};

TEST_F(WizardGeneralSteps, CountryAndNameKeepTheTimeServer)
{
    struct Case {
        const char *serial;
        const char *mode;
        const char *server;
    };
    for (const Case &c : {Case{"WGS1", "manual", "time.example"}, Case{"WGS2", "auto", "pool.example"}}) {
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
        nameDevice(w, QStringLiteral("Lab Bar"));
        const QJsonObject general = bar.state->settingsOf(QStringLiteral("general")).value_or(QJsonObject());
        EXPECT_EQ(general.value("ntp_mode").toString(), QLatin1String(c.mode));
        EXPECT_EQ(general.value("ntp_server").toString(), QLatin1String(c.server));
        ASSERT_TRUE(showDeviceList());
        unplug(QLatin1String(c.serial));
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
