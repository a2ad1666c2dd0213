// The settings pages write over what the device holds at the moment of the
// write, on the real application with simulated devices: a value changed
// behind an open page is kept by a Save of another field; a write whose
// outcome is not known is read again; a write whose device leaves is told;
// a page whose read failed shows no value.

#include "SettingsAppTestSupport.h"

#include "QOVAButton.h"
#include "QOVAImageView.h"
#include "QOVAPopUpButton.h"
#include "QOVAReadGate.h"
#include "QOVATextField.h"
#include "camera/QOVACameraSettingsView.h"
#include "camera/QOVACameraTrackingView.h"
#include "settings/QOVAAudioSettingsView.h"
#include "settings/QOVABLEFeatureView.h"
#include "settings/QOVAMiscellaneousView.h"
#include "settings/QOVAOrbrinGeneralView.h"
#include "settings/QOVAPasswordSettingsView.h"
#include "setup/QOVAProvisionServerView.h"

#include "sim/SimCommands.h"

#include <functional>

using namespace settingsapptest;

namespace freshwrite { class FreshWrite; }
using freshwrite::FreshWrite;

namespace freshwrite {

template <typename Page>
Page *pageOf(QOVADisplayBaseView *page)
{
    return qobject_cast<Page *>(page);
}

std::string text(const QJsonValue &value)
{
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}

// A page, the user's change on it, and a field of the same record the
// device takes behind the page's back meanwhile.
struct Page {
    const char *name;
    sim::Family family;
    const char *firmware;
    const char *tab;
    const char *entry;
    const char *getter;
    const char *url;     // read and written
    const char *group;   // the device's settings
    const char *key;     // what the user's change writes
    std::function<QWidget *(QOVADisplayBaseView *)> control;
    std::function<void(FreshWrite &, QOVADisplayBaseView *)> change;
    const char *behindKey;
    const char *behindValue;   // as the control tool takes it (JSON or text)
};

class FreshWrite : public SettingsAppFixture {
public:
    using DevicePageFixture::click;
    using SettingsAppFixture::choose;
    QJsonObject settingsOf(const SimHandle &device, const char *group)
    {
        return device.state->settingsOf(QLatin1String(group)).value_or(QJsonObject());
    }
    QOVADisplayBaseView *open(const Page &p) { return openPage(p.tab, p.entry, p.getter); }
    bool usable(QWidget *control)
    {
        return waitUntil([&] { return QOVAReadGate::isUsable(control); });
    }
};

void typeInto(QOVATextField *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

const Page kGeneral{
    "general", sim::Family::Orbrin, "1.3.0.5", "STRING_ADMIN_SETTINGS", "STRING_GENERAL_SETTINGS",
    "orbrinGeneralView", "general", "general", "device_name",
    [](QOVADisplayBaseView *p) -> QWidget * { return pageOf<QOVAOrbrinGeneralView>(p)->deviceNameEditor(); },
    [](FreshWrite &f, QOVADisplayBaseView *p) {
        auto *general = pageOf<QOVAOrbrinGeneralView>(p);
        typeInto(general->deviceNameEditor(), QStringLiteral("Board Room"));
        f.click(general->saveButton());
    },
    "ntp_server", "other.example.org"};

// The same write, with another field of the record changed behind it.
const Page kGeneralCountry = [] {
    Page p = kGeneral;
    p.name = "general (country)";
    p.behindKey = "country_region";
    p.behindValue = "NZ";
    return p;
}();

const Page kBluetooth{
    "bluetooth", sim::Family::Orbrin, "1.3.0.5", "STRING_ADMIN_SETTINGS", "STRING_BLUETOOTH", "bleFeatureView",
    "bluetooth", "bluetooth", "ble_enable",
    [](QOVADisplayBaseView *p) -> QWidget * { return pageOf<QOVABLEFeatureView>(p)->bleSwitch(); },
    [](FreshWrite &f, QOVADisplayBaseView *p) { f.click(pageOf<QOVABLEFeatureView>(p)->bleSwitch()); },
    "autopair_enable", "true"};

const Page kAudio{
    "audio", sim::Family::Orbrin, "1.3.0.5", "STRING_USER_SETTINGS", "STRING_AUDIO_SETTINGS", "audioSettingsView",
    "audio", "audio", "stereo",
    [](QOVADisplayBaseView *p) -> QWidget * { return pageOf<QOVAAudioSettingsView>(p)->stereoSwitch(); },
    [](FreshWrite &f, QOVADisplayBaseView *p) { f.click(pageOf<QOVAAudioSettingsView>(p)->stereoSwitch()); },
    "bass", "false"};

const Page kImageSwitches{
    "camera image switches", sim::Family::Vasko, "V1.3.2", "STRING_USER_SETTINGS", "STRING_CAMERA_CONTROL",
    "cameraSettingsView", "camera_extension_feature", "camera-extension", "skin_enhancement",
    [](QOVADisplayBaseView *p) -> QWidget * { return pageOf<QOVACameraSettingsView>(p)->skinEnhSwitch(); },
    [](FreshWrite &f, QOVADisplayBaseView *p) { f.click(pageOf<QOVACameraSettingsView>(p)->skinEnhSwitch()); },
    "wide_dynamic_range", "true"};

const Page kTracking{
    "tracking", sim::Family::Orbrin, "1.3.0.5", "STRING_ADMIN_SETTINGS", "STRING_CAMERA_TRACKING",
    "cameraTrackingView", "auto_tracking", "tracking", "tracking_speed",
    [](QOVADisplayBaseView *p) -> QWidget * { return pageOf<QOVACameraTrackingView>(p)->trackingSpeedButton(); },
    [](FreshWrite &f, QOVADisplayBaseView *p) {
        auto *tracking = pageOf<QOVACameraTrackingView>(p);
        f.choose(tracking->trackingSpeedButton(), qtTrId("STRING_FAST"));
        f.click(tracking->saveButton());
    },
    "framing_size", "\"Wide\""};

const Page kMiscellaneous{
    "miscellaneous", sim::Family::Vasko, "V1.3.0.2", "STRING_ADMIN_SETTINGS", "STRING_MISCELLANEOUS",
    "miscellaneousView", "Miscellaneous", "miscellaneous", "compatible_mode",
    [](QOVADisplayBaseView *p) -> QWidget * { return pageOf<QOVAMiscellaneousView>(p)->compatibleModeSwitch(); },
    [](FreshWrite &f, QOVADisplayBaseView *p) { f.click(pageOf<QOVAMiscellaneousView>(p)->compatibleModeSwitch()); },
    "power_injector", "true"};

const Page kProvisioning{
    "provisioning", sim::Family::Vasko, "V1.2.4", "STRING_ADMIN_SETTINGS", "STRING_PROVISIONING_SERVER",
    "provisionServerView", "provision_server", "provision", "provision_mode",
    [](QOVADisplayBaseView *p) -> QWidget * { return pageOf<QOVAProvisionServerView>(p)->modeSelectButton(); },
    [](FreshWrite &f, QOVADisplayBaseView *p) {
        auto *provision = pageOf<QOVAProvisionServerView>(p);
        f.choose(provision->modeSelectButton(), qtTrId("STRING_AUTO"));
        f.click(provision->provisionSaveButton());
    },
    "provision_username", "\"behind\""};

} // namespace freshwrite

namespace fw = freshwrite;

// A field changed on the device while its page is open (another client,
// the device's own menu) is still the device's after the user saves
// another field of the same record; the page then shows it.
TEST_F(FreshWrite, ChangeBehindAnOpenPageIsKeptByASaveOfAnotherField)
{
    int n = 0;
    for (const fw::Page &p : {fw::kGeneral, fw::kGeneralCountry, fw::kBluetooth, fw::kAudio, fw::kImageSwitches,
                              fw::kTracking, fw::kMiscellaneous, fw::kProvisioning}) {
        SCOPED_TRACE(p.name);
        const QString serial = QStringLiteral("FWB%1").arg(++n);
        SimHandle device = plugDevice(p.family, serial, QLatin1String(p.firmware));
        ASSERT_TRUE(openDevicePage(serial));
        QOVADisplayBaseView *view = open(p);
        ASSERT_TRUE(view);
        ASSERT_TRUE(usable(p.control(view)));
        const QJsonValue mine = settingsOf(device, p.group).value(QLatin1String(p.key));

        ASSERT_TRUE(simctl({QStringLiteral("setting"), serial, QLatin1String(p.group), QLatin1String(p.behindKey),
                            QLatin1String(p.behindValue)}));
        const QJsonValue behind = settingsOf(device, p.group).value(QLatin1String(p.behindKey));
        const int writes = count(device, QLatin1String(p.url), "PUT");
        p.change(*this, view);
        ASSERT_TRUE(waitUntil([&] { return count(device, QLatin1String(p.url), "PUT") > writes; }));
        ASSERT_TRUE(usable(p.control(view)));

        const QJsonObject after = settingsOf(device, p.group);
        EXPECT_NE(fw::text(after.value(QLatin1String(p.key))), fw::text(mine)) << "the user's change";
        EXPECT_EQ(fw::text(after.value(QLatin1String(p.behindKey))), fw::text(behind)) << "the change made behind the page";
        // The page's record is the device's: the fresh read, with the change.
        auto *gate = dynamic_cast<QOVAReadGate *>(view);
        ASSERT_TRUE(gate);
        int read = 0;
        while (read < 3 && !gate->record(read).contains(QLatin1String(p.behindKey)))
            ++read;
        EXPECT_EQ(fw::text(gate->record(read).value(QLatin1String(p.behindKey))), fw::text(behind));
        unplug(serial);
    }
}

// A write whose outcome is not known (its reply's head could not be read,
// or the reply came under another id) is not taken for the device's
// refusal: the page reads again and shows what the device took.
TEST_F(FreshWrite, WriteOfUnknownOutcomeIsReadAgain)
{
    const struct {
        const char *name;
        QStringList fault;
        const char *told;
        bool unanswered = false;  // the write itself is never answered
    } cases[] = {
        // No readable answer: it may have been taken.
        {"unreadable head", {"raw-head", "{not a head"}, "NOTIFICATION_TIP_ANSWER_UNREAD"},
        // No answer to this write came: it may have been taken.
        {"another id", {"msg-id", "999"}, "NOTIFICATION_TIP_NOT_ANSWERED", true},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = QStringLiteral("FWU%1").arg(++n);
        SimHandle bar = plugDevice(sim::Family::Orbrin, serial, "1.3.0.5");
        ASSERT_TRUE(openDevicePage(serial));
        QOVADisplayBaseView *view = open(fw::kAudio);
        ASSERT_TRUE(view);
        auto *audio = fw::pageOf<QOVAAudioSettingsView>(view);
        ASSERT_TRUE(usable(audio->stereoSwitch()));
        const bool before = audio->stereoSwitch()->checked();
        const int reads = count(bar, QStringLiteral("audio"), "GET");
        // (Its unreadable reply is the write's only with nothing else out.)
        if (!c.unanswered)
            ASSERT_TRUE(firmwarePageHeard(serial));

        {
            HeldExchangeClock clock;
            ASSERT_TRUE(fault(serial, {"writes-only"}));
            ASSERT_TRUE(fault(serial, c.fault));
            const int writes = count(bar, QStringLiteral("audio"), "PUT");
            toasts.clear();
            click(audio->stereoSwitch());
            if (c.unanswered) {
                ASSERT_TRUE(waitUntil([&] { return count(bar, QStringLiteral("audio"), "PUT") > writes; }));
                ASSERT_TRUE(loseWhatIsStillOut(clock, bar));
            }
            ASSERT_TRUE(waitUntil([&] { return toasts.shown(c.told); }));
            // The read before the write, and the read again after it.
            ASSERT_TRUE(waitUntil([&] { return count(bar, QStringLiteral("audio"), "GET") >= reads + 2; }));
        }
        ASSERT_TRUE(fault(serial, {"clear"}));
        ASSERT_TRUE(usable(audio->stereoSwitch()));
        EXPECT_EQ(bar.state->settingsOf(QStringLiteral("audio")).value_or(QJsonObject()).value("stereo").toBool(),
                  !before);
        EXPECT_EQ(audio->stereoSwitch()->checked(), !before) << "the page shows what the device took";
        unplug(serial);
    }
}

// A write in flight when its device is unplugged: the user is told, by the
// device's name, that the change may not have been saved, and it is logged.
// A write of a page's record and a write of one value alike.
TEST_F(FreshWrite, UnplugInMidWriteIsTold)
{
    const struct {
        const char *name;
        sim::Family family;
        const char *firmware;
        const char *url;   // the write
        std::function<void()> change;
    } cases[] = {
        {"audio record", sim::Family::Orbrin, "1.3.0.5", "audio",
         [&] {
             QOVADisplayBaseView *view = open(fw::kAudio);
             ASSERT_TRUE(view);
             auto *audio = fw::pageOf<QOVAAudioSettingsView>(view);
             ASSERT_TRUE(usable(audio->stereoSwitch()));
             click(audio->stereoSwitch());
         }},
        {"simple password", sim::Family::Vasko, "V1.3.0", "simple_password",
         [&] {
             openAdminEntry("STRING_PASSWORD_SETTINGS");
             auto *view = waitForPage<QOVAPasswordSettingsView>("passwordSettingsView");
             ASSERT_TRUE(view);
             ASSERT_TRUE(usable(view->simpleButton()));
             click(view->simpleButton());
         }},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = QStringLiteral("FWP%1").arg(++n);
        SimHandle device = plugDevice(c.family, serial, QLatin1String(c.firmware));
        ASSERT_TRUE(openDevicePage(serial));
        ASSERT_TRUE(page()->model());
        const QString name = shownName();
        ASSERT_FALSE(name.isEmpty());
        // Reads are answered, the write is taken and never answered.
        ASSERT_TRUE(fault(serial, {"writes-only"}));
        ASSERT_TRUE(fault(serial, {"no-reply"}));
        const int writes = count(device, QLatin1String(c.url), "PUT");
        c.change();
        ASSERT_TRUE(waitUntil([&] { return count(device, QLatin1String(c.url), "PUT") > writes; }));
        toasts.clear();
        const QString leftLine = QStringLiteral("not answered before the device left");
        const int logged = logText().count(leftLine);
        unplug(serial);
        const QString told = qtTrId("NOTIFICATION_TIP_MAY_NOT_BE_SAVED").arg(name);
        EXPECT_TRUE(told.contains(name));
        EXPECT_TRUE(waitUntil([&] { return toasts.texts().contains(told); })) << qPrintable(toasts.texts().join(" | "));
        EXPECT_TRUE(waitUntil([&] { return logText().count(leftLine) > logged; }));
    }
}

// Controls whose read failed, or has not answered yet, show no value of
// the device's: no width and no picture for the audio beam, no name and no
// vivid mode on the general page.
TEST_F(FreshWrite, HeldControlsShowNoValueUntilRead)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "FWH1", "1.3.0.5");
    ASSERT_TRUE(openDevicePage("FWH1"));

    // The first read waits: the device keeps its answer until released.
    ASSERT_TRUE(fault("FWH1", {"hold-reply", "GET", "audio"}));
    QOVADisplayBaseView *view = open(fw::kAudio);
    ASSERT_TRUE(view);
    auto *audio = fw::pageOf<QOVAAudioSettingsView>(view);
    ASSERT_TRUE(audio->fenceButton());
    ASSERT_TRUE(waitUntil([&] { return bar.device->repliesOnTheirWay() > 0; }));
    EXPECT_FALSE(QOVAReadGate::isUsable(audio->fenceButton()));
    EXPECT_EQ(audio->fenceButton()->titleOfSelectedItem(), QString()) << "a width shown before the read";
    EXPECT_FALSE(audio->fenceImageView()->isVisible());
    ASSERT_TRUE(fault("FWH1", {"release"}));
    ASSERT_TRUE(usable(audio->fenceButton()));
    EXPECT_FALSE(audio->fenceButton()->titleOfSelectedItem().isEmpty());
    EXPECT_TRUE(audio->fenceImageView()->isVisible());

    // Shown again, its read refused.
    leave();
    bar.state->failRequest(QStringLiteral("audio"), true, 500, QStringLiteral("busy"));
    toasts.clear();
    view = open(fw::kAudio);
    ASSERT_TRUE(waitUntil([&] { return toasts.shown("NOTIFICATION_TIP_READ_FAILED"); }));
    EXPECT_EQ(audio->fenceButton()->titleOfSelectedItem(), QString());
    EXPECT_FALSE(audio->fenceImageView()->isVisible());
    settledShot("fresh_write_audio_unread");

    // The general page, read once, then refused.
    view = open(fw::kGeneral);
    ASSERT_TRUE(view);
    auto *general = fw::pageOf<QOVAOrbrinGeneralView>(view);
    ASSERT_TRUE(usable(general->deviceNameEditor()));
    EXPECT_FALSE(general->deviceNameEditor()->stringValue().isEmpty());
    leave();
    bar.state->failRequest(QStringLiteral("general"), true, 500, QStringLiteral("busy"));
    toasts.clear();
    view = open(fw::kGeneral);
    ASSERT_TRUE(waitUntil([&] { return toasts.shown("NOTIFICATION_TIP_READ_FAILED"); }));
    EXPECT_EQ(general->deviceNameEditor()->stringValue(), QString());
    EXPECT_EQ(general->cameraVividStatusLabel()->stringValue(), QString());
    EXPECT_EQ(general->ntpModeButton()->titleOfSelectedItem(), QString());
    EXPECT_FALSE(QOVAReadGate::isUsable(general->deviceNameEditor()));
    settledShot("fresh_write_general_unread");
}

// A value the page cannot show is the device's, and a Save of another
// field leaves it so: a vivid mode the switch does not list, or none at
// all.
TEST_F(FreshWrite, ValuesThePageCannotShowAreNotMadeUp)
{
    const struct {
        const char *name;
        QStringList setting;   // planted before the page is opened
    } vivid[] = {
        {"vivid mode unlisted", {"general", "camera_vivid_mode", "\"auto\""}},
        {"vivid mode absent", {"general", "camera_vivid_mode", "--absent"}},
    };
    int n = 0;
    for (const auto &c : vivid) {
        SCOPED_TRACE(c.name);
        const QString serial = QStringLiteral("FWM%1").arg(++n);
        SimHandle bar = plugDevice(sim::Family::Orbrin, serial, "1.3.0.5");
        ASSERT_TRUE(simctl(QStringList{QStringLiteral("setting"), serial} + c.setting));
        const QJsonObject before = bar.state->settingsOf(QStringLiteral("general")).value_or(QJsonObject());
        ASSERT_TRUE(openDevicePage(serial));
        QOVADisplayBaseView *view = open(fw::kGeneral);
        ASSERT_TRUE(view);
        ASSERT_TRUE(usable(fw::kGeneral.control(view)));
        const int writes = count(bar, QStringLiteral("general"), "PUT");
        fw::kGeneral.change(*this, view);
        ASSERT_TRUE(waitUntil([&] { return count(bar, QStringLiteral("general"), "PUT") > writes; }));
        ASSERT_TRUE(waitUntil([&] { return toasts.shown("NOTIFICATION_TIP_SAVE_SUCCESSED"); }));
        const QJsonObject after = bar.state->settingsOf(QStringLiteral("general")).value_or(QJsonObject());
        EXPECT_EQ(fw::text(after.value("camera_vivid_mode")), fw::text(before.value("camera_vivid_mode")));
        EXPECT_FALSE(bodies(bar, QStringLiteral("general")).last().contains("camera_vivid_mode"));
        unplug(serial);
    }
}
