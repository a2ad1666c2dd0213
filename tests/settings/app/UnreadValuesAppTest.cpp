// Pages whose read failed offer nothing as the device's: their writing
// controls stay disabled until a read succeeds, and a write of several
// fields carries the device's own values for the fields the user left.
// Through the application on simulated devices whose reads are refused.

#include "SettingsAppTestSupport.h"

#include "QOVAButton.h"
#include "QOVAPopUpButton.h"
#include "QOVAReadGate.h"
#include "camera/QOVACameraTrackingView.h"
#include "camera/QOVAOSDView.h"
#include "network/QOVANetworkView.h"
#include "network/QOVAWiFISettingsView.h"
#include "settings/QOVAAudioSettingsView.h"
#include "settings/QOVABLEFeatureView.h"
#include "settings/QOVABluetoothPairMode.h"
#include "settings/QOVAMiscellaneousView.h"
#include "setup/QOVAProvisionServerView.h"

#include <QCheckBox>

#include <functional>

using namespace settingsapptest;

namespace {

QString switchText(const ITSwitch *sw) { return qtTrId(sw->checked() ? "STRING_ON" : "STRING_OFF"); }

// The places in the list of the controls that are enabled.
QList<int> enabledOf(const QList<QWidget *> &controls)
{
    QList<int> out;
    for (int i = 0; i < controls.size(); ++i) {
        if (QOVAReadGate::isUsable(controls[i]))
            out << i;
    }
    return out;
}

} // namespace

// The audio page whose first read fails: nothing can be flipped, so no
// made-up Off goes to the device; once a read succeeds a flip writes the
// device's own values for the other three fields (On, On, Wide on a fresh
// device).
TEST_F(SettingsAppFixture, AudioPageWritesOnlyWhatTheDeviceSaid)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORU1", "1.3.0.5");
    bar.state->failRequest("audio", true, 500, "x");
    ASSERT_TRUE(openDevicePage("ORU1"));
    openUserEntry("STRING_AUDIO_SETTINGS");
    auto *audio = waitForPage<QOVAAudioSettingsView>("audioSettingsView");
    ASSERT_TRUE(audio);
    ASSERT_TRUE(waitUntil([&] { return toasts.shown("NOTIFICATION_TIP_READ_FAILED"); }));
    const QList<QWidget *> controls{audio->noiseBlockerSwitch(), audio->stereoSwitch(), audio->bassSwitch(),
                                    audio->fenceButton()};
    for (QWidget *w : controls)
        EXPECT_FALSE(w->isEnabled()) << qPrintable(w->metaObject()->className());
    settledShot("unread_audio_read_failed");
    // A click does nothing (the one write counted below is the later flip).
    click(audio->stereoSwitch());
    EXPECT_FALSE(audio->stereoSwitch()->checked());

    bar.state->clearRequestFailures();
    clickTab("STRING_STATUS");
    openUserEntry("STRING_AUDIO_SETTINGS");
    audio = waitForPage<QOVAAudioSettingsView>("audioSettingsView");
    ASSERT_TRUE(waitUntil([&] { return audio->stereoSwitch()->isEnabled(); }));
    for (QWidget *w : controls)
        EXPECT_TRUE(w->isEnabled()) << qPrintable(w->metaObject()->className());
    settledShot("unread_audio_read_again");

    click(audio->stereoSwitch());
    ASSERT_TRUE(waitUntil([&] { return logText().contains("Succeed to set Stereo."); }));
    ASSERT_EQ(count(bar, "audio", "PUT"), 1);
    const QJsonObject sent = bodies(bar, "audio").last();
    EXPECT_TRUE(sent.value("stereo").toBool());
    EXPECT_TRUE(sent.value("noise_blocker").toBool());
    EXPECT_TRUE(sent.value("bass").toBool());
    EXPECT_EQ(sent.value("acoustic_beam").toString(), QStringLiteral("120"));
}

// A flip the device refuses, answered late: the switch and its label agree
// all along, and the switch goes back with "Saving failed.".
TEST_F(SettingsAppFixture, AudioSwitchAndLabelAgreeThroughARefusedFlip)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORU2", "1.3.0.5");
    ASSERT_TRUE(openDevicePage("ORU2"));
    openUserEntry("STRING_AUDIO_SETTINGS");
    auto *audio = waitForPage<QOVAAudioSettingsView>("audioSettingsView");
    ASSERT_TRUE(audio);
    ASSERT_TRUE(waitUntil([&] { return audio->stereoSwitch()->isEnabled(); }));
    ASSERT_FALSE(audio->stereoSwitch()->checked());

    bar.state->failRequest("audio", false, 400, "dsp busy");
    // The refusal is held back until the test has looked at the page
    // waiting for it.
    sim::SimFaults held;
    held.holdMethod = QStringLiteral("PUT");
    held.holdUrl = QStringLiteral("audio");
    bar.device->setFaults(held);
    QStringList disagreements;
    auto look = [&] {
        if (audio->stereoStatusLabel()->stringValue() != switchText(audio->stereoSwitch()))
            disagreements << audio->stereoStatusLabel()->stringValue();
    };
    click(audio->stereoSwitch());
    EXPECT_TRUE(audio->stereoSwitch()->checked());
    EXPECT_EQ(audio->stereoStatusLabel()->stringValue(), qtTrId("STRING_ON"));
    ASSERT_TRUE(waitUntil([&] {
        look();
        return bar.device->repliesOnTheirWay() > 0;
    }));
    EXPECT_TRUE(audio->stereoSwitch()->checked());
    EXPECT_EQ(audio->stereoStatusLabel()->stringValue(), qtTrId("STRING_ON"));
    bar.device->releaseDelayedReplies();
    ASSERT_TRUE(waitUntil([&] {
        look();
        return toasts.shown("NOTIFICATION_TIP_SAVE_FAILED");
    }));
    EXPECT_EQ(disagreements, QStringList());
    EXPECT_FALSE(audio->stereoSwitch()->checked());
    EXPECT_EQ(audio->stereoStatusLabel()->stringValue(), qtTrId("STRING_OFF"));
    bar.device->setFaults({});
}

// Each page that writes several fields in one request, with the read of
// those fields refused or answered without them: a toast says so, the
// writing controls are disabled, and a later good read frees them.
TEST_F(SettingsAppFixture, PagesWhoseReadFailedKeepTheirWritingControlsDisabled)
{
    using Controls = std::function<QList<QWidget *>(QOVADisplayBaseView *)>;
    struct Case {
        const char *serial;
        sim::Family family;
        const char *firmware;
        const char *tab;
        const char *entry;
        const char *getter;
        const char *url;   // the refused read
        Controls held;     // disabled while the read fails
        int freed;         // how many of them, from the first, a good read frees
        int status = 500;  // 200: answered without the settings
    };
    const Case cases[] = {
        {"ORUB", sim::Family::Orbrin, "1.3.0.5", "STRING_ADMIN_SETTINGS", "STRING_BLUETOOTH", "bleFeatureView",
         "bluetooth",
         [](QOVADisplayBaseView *p) {
             auto *bt = qobject_cast<QOVABLEFeatureView *>(p);
             return QList<QWidget *>{bt->bluetoothSwitch(), bt->checkButton(), bt->bleSwitch()};
         },
         3},
        {"ORUP", sim::Family::Orbrin, "1.3.0.5", "STRING_USER_SETTINGS", "STRING_BLUETOOTH_MODE",
         "bluetoothPairModeView", "bluetooth",
         [](QOVADisplayBaseView *p) {
             return QList<QWidget *>{qobject_cast<QOVABluetoothPairMode *>(p)->startPairButton()};
         },
         1},
        {"ORUW", sim::Family::Orbrin, "1.3.0.5", "STRING_ADMIN_SETTINGS", "STRING_WIFI_SETTINGS", "wifiSettignsView",
         "wifi_status",
         [](QOVADisplayBaseView *p) {
             auto *wifi = qobject_cast<QOVAWiFISettingsView *>(p);
             return QList<QWidget *>{wifi->wifiEnableSwitch(), wifi->autoConnectEnableSwitch(),
                                     wifi->wifiSelectButton(), wifi->joinOtherNetWorkButton()};
         },
         1},
        {"VAUM", sim::Family::Vasko, "V1.3.0.2", "STRING_ADMIN_SETTINGS", "STRING_MISCELLANEOUS", "miscellaneousView",
         "Miscellaneous",
         [](QOVADisplayBaseView *p) {
             auto *misc = qobject_cast<QOVAMiscellaneousView *>(p);
             return QList<QWidget *>{misc->compatibleModeSwitch(), misc->intergratedMicrophonesSwitch()};
         },
         2},
        {"VAUO", sim::Family::Vasko, "V1.3.2", "STRING_DIAGNOSTICS", "STRING_OSD", "osdView", "osd",
         [](QOVADisplayBaseView *p) { return QList<QWidget *>{qobject_cast<QOVAOSDView *>(p)->osdSwitch()}; }, 1},
        {"VAUO2", sim::Family::Vasko, "V1.3.2", "STRING_DIAGNOSTICS", "STRING_OSD", "osdView", "osd",
         [](QOVADisplayBaseView *p) { return QList<QWidget *>{qobject_cast<QOVAOSDView *>(p)->osdSwitch()}; }, 1,
         200},
        {"VAUM2", sim::Family::Vasko, "V1.3.0.2", "STRING_ADMIN_SETTINGS", "STRING_MISCELLANEOUS", "miscellaneousView",
         "Miscellaneous",
         [](QOVADisplayBaseView *p) {
             auto *misc = qobject_cast<QOVAMiscellaneousView *>(p);
             return QList<QWidget *>{misc->compatibleModeSwitch(), misc->intergratedMicrophonesSwitch()};
         },
         2, 200},
        {"VAUM3", sim::Family::Vasko, "V1.3.0.2", "STRING_ADMIN_SETTINGS", "STRING_MISCELLANEOUS", "miscellaneousView",
         "audio",
         [](QOVADisplayBaseView *p) {
             return QList<QWidget *>{qobject_cast<QOVAMiscellaneousView *>(p)->audioStereoSwitch()};
         },
         1, 200},
        {"VAUS", sim::Family::Vasko, "V1.2.4", "STRING_ADMIN_SETTINGS", "STRING_PROVISIONING_SERVER",
         "provisionServerView", "provision_server",
         [](QOVADisplayBaseView *p) {
             auto *prov = qobject_cast<QOVAProvisionServerView *>(p);
             return QList<QWidget *>{prov->modeSelectButton(), prov->provisionSaveButton()};
         },
         1},
        {"VAUN", sim::Family::Vasko, "V1.2.4", "STRING_ADMIN_SETTINGS", "STRING_NETWORK_SETTINGS", "networkView",
         "network_status",
         [](QOVADisplayBaseView *p) {
             auto *net = qobject_cast<QOVANetworkView *>(p);
             return QList<QWidget *>{net->networkModeSelectedButton(), net->ethernetIPV4SettingButton(),
                                     net->ethernetSecuritySettingButton()};
         },
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serial);
        SimHandle device = plugDevice(c.family, QLatin1String(c.serial), QLatin1String(c.firmware));
        device.state->failRequest(QLatin1String(c.url), true, c.status,
                                  QLatin1String(c.status == 200 ? "OK" : "busy"));
        ASSERT_TRUE(openDevicePage(QLatin1String(c.serial)));
        toasts.clear();
        QOVADisplayBaseView *shown = openPage(c.tab, c.entry, c.getter);
        ASSERT_TRUE(shown);
        ASSERT_TRUE(waitUntil([&] { return toasts.shown("NOTIFICATION_TIP_READ_FAILED"); }));
        const QList<QWidget *> held = c.held(shown);
        EXPECT_EQ(enabledOf(held), QList<int>());
        settledShot(qPrintable(QStringLiteral("unread_%1").arg(QLatin1String(c.getter))));

        device.state->clearRequestFailures();
        leave();
        shown = openPage(c.tab, c.entry, c.getter);
        ASSERT_TRUE(shown);
        const QList<QWidget *> freed = c.held(shown).mid(0, c.freed);
        ASSERT_TRUE(waitUntil([&] { return enabledOf(freed).size() == freed.size(); }));
        unplug(QLatin1String(c.serial));
    }
}
