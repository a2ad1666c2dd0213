// Every page that writes several fields in one request, on the real
// application with simulated devices, against each way a write can go
// wrong: a write carries only what the device said and what the user
// changed, so every field the user did not change is, afterwards, the
// device's own. One table of writers; one test per way of going wrong, run
// over the writers it applies to.

#include "SettingsAppTestSupport.h"

#include "QOVAButton.h"
#include "QOVAIOManager.h"
#include "QOVAPopUpButton.h"
#include "QOVAReadGate.h"
#include "QOVAReplyBounds.h"
#include "QOVATextField.h"
#include "camera/QOVACameraSettingsView.h"
#include "camera/QOVACameraTrackingView.h"
#include "camera/QOVAOSDView.h"
#include "menu/QOVATabControlView.h"
#include "models/Ethernet802_1_xModel.h"
#include "network/QOVA8021xEthernetWindow.h"
#include "network/QOVAIPV4Window.h"
#include "device/QOVANetworkPageController.h"
#include "network/QOVANetworkView.h"
#include "network/QOVAWiFISettingsView.h"
#include "settings/QOVAAudioSettingsView.h"
#include "settings/QOVABLEFeatureView.h"
#include "settings/QOVAMiscellaneousView.h"
#include "settings/QOVAOrbrinGeneralView.h"
#include "setup/QOVAProvisionServerView.h"

#include "sim/SimCommands.h"

#include <QCheckBox>

#include <array>
#include <functional>
#include <optional>

using namespace settingsapptest;

class ConfirmedRecord;

// Values in failure messages as JSON, texts as text.
void PrintTo(const QJsonValue &value, std::ostream *out)
{
    *out << QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// One page that writes several fields in one request.
struct Writer {
    const char *name;
    sim::Family family;
    const char *firmware;
    const char *tab;     // the side menu's group
    const char *entry;   // its row
    const char *getter;
    const char *url;     // read and written
    const char *group;   // the device's settings the write carries ("" when none)
    const char *key;     // the field the user's change writes
    // The control the change goes through.
    std::function<QWidget *(QOVADisplayBaseView *)> control;
    // The user's change, made as a user makes it.
    std::function<void(ConfirmedRecord &, QOVADisplayBaseView *)> change;
    // The key's value as the page shows it.
    std::function<QJsonValue(QOVADisplayBaseView *)> shown;
    // Another field of the record and a value the device takes for it
    // behind the page's back ("" when the row does not apply).
    const char *otherKey = "";
    const char *otherValue = "";
};

template <typename Page>
Page *as(QOVADisplayBaseView *page)
{
    return qobject_cast<Page *>(page);
}

bool held(QWidget *control) { return !QOVAReadGate::isUsable(control); }

} // namespace

class ConfirmedRecord : public SettingsAppFixture {
public:
    // A request ends by what its device does, or by its bound run out on
    // purpose once the device has fallen silent: never by a bound that the
    // answers the device does give must beat on a busy machine.
    HeldExchangeClock clock;

    using DevicePageFixture::click;
    using SettingsAppFixture::choose;
    using DevicePageFixture::mainWindow;
    QJsonObject settingsOf(const SimHandle &device, const Writer &w)
    {
        if (!*w.group)
            return {};
        QJsonObject settings = device.state->settingsOf(QLatin1String(w.group)).value_or(QJsonObject());
        // The name a device reports is the one it is known by on the bus.
        if (settings.contains(QStringLiteral("device_name")))
            settings.insert(QStringLiteral("device_name"), device.device->deviceName());
        return settings;
    }

    QOVADisplayBaseView *open(const Writer &w) { return openPage(w.tab, w.entry, w.getter); }
    // Plugs the writer's device and opens its page, read.
    QOVADisplayBaseView *plugAndOpen(const Writer &w, const QString &serial, SimHandle &device)
    {
        device = plugDevice(w.family, serial, QLatin1String(w.firmware));
        if (!openDevicePage(serial))
            return nullptr;
        return open(w);
    }
    bool usable(const Writer &w, QOVADisplayBaseView *view)
    {
        return waitUntil([&] { return QOVAReadGate::isUsable(w.control(view)); });
    }
    // Waits until every write of the url the device took is answered: the
    // page's controls are free again or held for good.
    int writes(const SimHandle &device, const Writer &w) { return count(device, QLatin1String(w.url), "PUT"); }
};

namespace {

QJsonValue switchState(ITSwitch *sw) { return sw->checked(); }

// The speed word a title of the tracking page's pop-up stands for.
QJsonValue speedShown(QOVACameraTrackingView *page)
{
    const QString title = page->trackingSpeedButton()->titleOfSelectedItem();
    const std::pair<const char *, const char *> words[] = {
        {"STRING_SLOW", "Slow"}, {"STRING_NORMAL", "Normal"}, {"STRING_FAST", "Fast"}};
    for (const auto &[key, word] : words) {
        if (title == qtTrId(key))
            return QLatin1String(word);
    }
    return title;
}

const Writer kAudio{
    "audio", sim::Family::Orbrin, "1.3.0.5", "STRING_USER_SETTINGS", "STRING_AUDIO_SETTINGS", "audioSettingsView",
    "audio", "audio", "stereo",
    [](QOVADisplayBaseView *p) -> QWidget * { return as<QOVAAudioSettingsView>(p)->stereoSwitch(); },
    [](ConfirmedRecord &f, QOVADisplayBaseView *p) { f.click(as<QOVAAudioSettingsView>(p)->stereoSwitch()); },
    [](QOVADisplayBaseView *p) { return switchState(as<QOVAAudioSettingsView>(p)->stereoSwitch()); }, "bass",
    "false"};

const Writer kMiscellaneous{
    "miscellaneous", sim::Family::Vasko, "V1.3.0.2", "STRING_ADMIN_SETTINGS", "STRING_MISCELLANEOUS",
    "miscellaneousView", "Miscellaneous", "miscellaneous", "compatible_mode",
    [](QOVADisplayBaseView *p) -> QWidget * { return as<QOVAMiscellaneousView>(p)->compatibleModeSwitch(); },
    [](ConfirmedRecord &f, QOVADisplayBaseView *p) { f.click(as<QOVAMiscellaneousView>(p)->compatibleModeSwitch()); },
    [](QOVADisplayBaseView *p) { return switchState(as<QOVAMiscellaneousView>(p)->compatibleModeSwitch()); },
    "power_injector", "true"};

const Writer kTracking{
    "tracking", sim::Family::Orbrin, "1.3.0.5", "STRING_ADMIN_SETTINGS", "STRING_CAMERA_TRACKING",
    "cameraTrackingView", "auto_tracking", "tracking", "tracking_speed",
    [](QOVADisplayBaseView *p) -> QWidget * { return as<QOVACameraTrackingView>(p)->trackingSpeedButton(); },
    [](ConfirmedRecord &f, QOVADisplayBaseView *p) {
        auto *tracking = as<QOVACameraTrackingView>(p);
        f.choose(tracking->trackingSpeedButton(), qtTrId("STRING_FAST"));
        f.click(tracking->saveButton());
    },
    [](QOVADisplayBaseView *p) { return speedShown(as<QOVACameraTrackingView>(p)); }, "framing_size", "Wide"};

// The same page, the change being the framing size.
const Writer kTrackingFraming{
    "tracking (framing)", sim::Family::Orbrin, "1.3.0.5", "STRING_ADMIN_SETTINGS", "STRING_CAMERA_TRACKING",
    "cameraTrackingView", "auto_tracking", "tracking", "framing_size",
    [](QOVADisplayBaseView *p) -> QWidget * { return as<QOVACameraTrackingView>(p)->framingSizeButton(); },
    [](ConfirmedRecord &f, QOVADisplayBaseView *p) {
        auto *tracking = as<QOVACameraTrackingView>(p);
        f.choose(tracking->framingSizeButton(), qtTrId("STRING_WIDE"));
        f.click(tracking->saveButton());
    },
    [](QOVADisplayBaseView *p) {
        return QJsonValue(as<QOVACameraTrackingView>(p)->framingSizeButton()->titleOfSelectedItem());
    }};

const Writer kImageSwitches{
    "camera image switches", sim::Family::Vasko, "V1.3.2", "STRING_USER_SETTINGS", "STRING_CAMERA_CONTROL",
    "cameraSettingsView", "camera_extension_feature", "camera-extension", "skin_enhancement",
    [](QOVADisplayBaseView *p) -> QWidget * { return as<QOVACameraSettingsView>(p)->skinEnhSwitch(); },
    [](ConfirmedRecord &f, QOVADisplayBaseView *p) { f.click(as<QOVACameraSettingsView>(p)->skinEnhSwitch()); },
    [](QOVADisplayBaseView *p) { return switchState(as<QOVACameraSettingsView>(p)->skinEnhSwitch()); },
    "wide_dynamic_range", "true"};

const Writer kBluetooth{
    "bluetooth", sim::Family::Orbrin, "1.3.0.5", "STRING_ADMIN_SETTINGS", "STRING_BLUETOOTH", "bleFeatureView",
    "bluetooth", "bluetooth", "ble_enable",
    [](QOVADisplayBaseView *p) -> QWidget * { return as<QOVABLEFeatureView>(p)->bleSwitch(); },
    [](ConfirmedRecord &f, QOVADisplayBaseView *p) { f.click(as<QOVABLEFeatureView>(p)->bleSwitch()); },
    [](QOVADisplayBaseView *p) { return switchState(as<QOVABLEFeatureView>(p)->bleSwitch()); }, "autopair_enable",
    "true"};

const Writer kOnScreenDisplay{
    "on-screen display", sim::Family::Vasko, "V1.3.2", "STRING_DIAGNOSTICS", "STRING_OSD", "osdView", "osd", "",
    "enable", [](QOVADisplayBaseView *p) -> QWidget * { return as<QOVAOSDView>(p)->osdSwitch(); },
    [](ConfirmedRecord &f, QOVADisplayBaseView *p) { f.click(as<QOVAOSDView>(p)->osdSwitch()); },
    [](QOVADisplayBaseView *p) { return switchState(as<QOVAOSDView>(p)->osdSwitch()); }};

const Writer kGeneral{
    "general", sim::Family::Orbrin, "1.3.0.5", "STRING_ADMIN_SETTINGS", "STRING_GENERAL_SETTINGS",
    "orbrinGeneralView", "general", "general", "camera_vivid_mode",
    [](QOVADisplayBaseView *p) -> QWidget * { return as<QOVAOrbrinGeneralView>(p)->deviceNameEditor(); },
    [](ConfirmedRecord &f, QOVADisplayBaseView *p) {
        auto *general = as<QOVAOrbrinGeneralView>(p);
        f.click(general->cameraVividSwitch());
        f.click(general->saveButton());
    },
    [](QOVADisplayBaseView *p) {
        return QJsonValue(as<QOVAOrbrinGeneralView>(p)->cameraVividSwitch()->checked() ? "true" : "false");
    },
    "ntp_server", "time.example"};

const Writer kProvisioning{
    "provisioning", sim::Family::Vasko, "V1.2.4", "STRING_ADMIN_SETTINGS", "STRING_PROVISIONING_SERVER",
    "provisionServerView", "provision_server", "provision", "provision_mode",
    [](QOVADisplayBaseView *p) -> QWidget * { return as<QOVAProvisionServerView>(p)->modeSelectButton(); },
    [](ConfirmedRecord &f, QOVADisplayBaseView *p) {
        auto *provision = as<QOVAProvisionServerView>(p);
        f.choose(provision->modeSelectButton(), qtTrId("STRING_AUTO"));
        f.click(provision->provisionSaveButton());
    },
    [](QOVADisplayBaseView *p) {
        return QJsonValue(as<QOVAProvisionServerView>(p)->modeSelectButton()->titleOfSelectedItem());
    }};

// The network camera's IPv4 and 802.1X settings, each changed in its
// window (the status read gives them; the write goes to "network").
template <typename Window>
Window *shownWindow(QWidget *main)
{
    Window *found = nullptr;
    waitUntil([&] {
        for (Window *window : main->findChildren<Window *>()) {
            if (window->isVisible())
                found = window;
        }
        return found != nullptr;
    });
    return found;
}

void retype(ConfirmedRecord &f, QLineEdit *field, const QString &text)
{
    f.mainWindow()->activateWindow();
    waitUntil([&] { return QApplication::activeWindow() == f.mainWindow(); });
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

const Writer kNetworkIPv4{
    "IPv4", sim::Family::Vasko, "V1.2.4", "STRING_ADMIN_SETTINGS", "STRING_NETWORK_SETTINGS", "networkView",
    "network", "ethernet-ipv4", "dns1",
    [](QOVADisplayBaseView *p) -> QWidget * { return as<QOVANetworkView>(p)->ethernetIPV4SettingButton(); },
    [](ConfirmedRecord &f, QOVADisplayBaseView *p) {
        f.click(as<QOVANetworkView>(p)->ethernetIPV4SettingButton());
        auto *window = shownWindow<QOVAIPV4Window>(f.mainWindow());
        ASSERT_TRUE(window);
        ASSERT_TRUE(waitUntil([&] { return !window->dnsTextField()->text().isEmpty(); }));
        window->setAnimationDuration(0);
        const bool nine = window->dnsTextField()->text() == QLatin1String("10.0.0.9");
        retype(f, window->dnsTextField(), nine ? QStringLiteral("10.0.0.8") : QStringLiteral("10.0.0.9"));
        f.click(window->joinButton());
    },
    [](QOVADisplayBaseView *) { return QJsonValue(); }, "dns2", "10.0.0.7"};

const Writer kNetwork8021X{
    "802.1X", sim::Family::Vasko, "V1.2.4", "STRING_ADMIN_SETTINGS", "STRING_NETWORK_SETTINGS", "networkView",
    "network", "ethernet-802.1x", "identity",
    [](QOVADisplayBaseView *p) -> QWidget * { return as<QOVANetworkView>(p)->ethernetSecuritySettingButton(); },
    [](ConfirmedRecord &f, QOVADisplayBaseView *p) {
        auto *net = as<QOVANetworkView>(p);
        ASSERT_TRUE(waitUntil([&] { return net->eth802_1_xModel() != nullptr; }));
        f.click(net->ethernetSecuritySettingButton());
        auto *window = shownWindow<QOVA8021xEthernetWindow>(f.mainWindow());
        ASSERT_TRUE(window);
        QCoreApplication::processEvents();
        const bool carol = window->identifyTextfield()->text() == QLatin1String("carol");
        retype(f, window->identifyTextfield(), carol ? QStringLiteral("dave") : QStringLiteral("carol"));
        f.click(window->saveButton());
    },
    [](QOVADisplayBaseView *) { return QJsonValue(); }, "anonymousIdentity", "anon-2"};

// The network camera's mode, sent alone.
const Writer kNetworkMode{
    "network mode", sim::Family::Vasko, "V1.2.4", "STRING_ADMIN_SETTINGS", "STRING_NETWORK_SETTINGS", "networkView",
    "network", "", "network_mode",
    [](QOVADisplayBaseView *p) -> QWidget * { return as<QOVANetworkView>(p)->networkModeSelectedButton(); },
    [](ConfirmedRecord &f, QOVADisplayBaseView *p) {
        f.choose(as<QOVANetworkView>(p)->networkModeSelectedButton(), qtTrId("STRING_NONE"));
    },
    [](QOVADisplayBaseView *p) { return QJsonValue(as<QOVANetworkView>(p)->networkModeSelectedButton()->currentText()); }};

// The value the device holds for the writer's key.
QJsonValue deviceValue(ConfirmedRecord &f, const SimHandle &device, const Writer &w)
{
    if (!*w.group)
        return f.settingsOf(device, w).value(QLatin1String(w.key));
    return device.state->settingsOf(QLatin1String(w.group)).value_or(QJsonObject()).value(QLatin1String(w.key));
}

// Every field but the changed one as the device held it before.
std::string text(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

void expectOthersKept(const QJsonObject &before, const QJsonObject &after, const Writer &w)
{
    QJsonObject b = before, a = after;
    b.remove(QLatin1String(w.key));
    a.remove(QLatin1String(w.key));
    EXPECT_EQ(text(a), text(b)) << w.name;
}

} // namespace

// The first read fails: nothing on the page can be changed, so nothing
// goes to the device.
TEST_F(ConfirmedRecord, FirstReadFailedWritesNothing)
{
    int n = 0;
    for (const Writer &w : {kAudio, kMiscellaneous, kTracking, kImageSwitches, kBluetooth, kOnScreenDisplay,
                            kGeneral, kProvisioning}) {
        SCOPED_TRACE(w.name);
        const QString serial = QStringLiteral("CRF%1").arg(++n);
        SimHandle device = plugDevice(w.family, serial, QLatin1String(w.firmware));
        device.state->failRequest(QLatin1String(w.url), true, 500, QStringLiteral("busy"));
        const QJsonObject before = settingsOf(device, w);
        ASSERT_TRUE(openDevicePage(serial));
        toasts.clear();
        QOVADisplayBaseView *view = open(w);
        ASSERT_TRUE(view);
        ASSERT_TRUE(waitUntil([&] { return toasts.shown("NOTIFICATION_TIP_READ_FAILED"); }));
        EXPECT_TRUE(held(w.control(view)));
        click(w.control(view));
        EXPECT_EQ(writes(device, w), 0);
        EXPECT_EQ(text(settingsOf(device, w)), text(before));
        unplug(serial);
    }
}

// Item 1: a page shown again holds its controls until its new read
// answers; a change made then carries the device's values of today, not
// those of the last showing.
TEST_F(ConfirmedRecord, ShownAgainHoldsItsControlsUntilItsReadAnswers)
{
    int n = 0;
    for (const Writer &w : {kAudio, kMiscellaneous, kTracking, kImageSwitches, kBluetooth, kGeneral}) {
        SCOPED_TRACE(w.name);
        const QString serial = QStringLiteral("CRS%1").arg(++n);
        SimHandle device;
        QOVADisplayBaseView *view = plugAndOpen(w, serial, device);
        ASSERT_TRUE(view);
        ASSERT_TRUE(usable(w, view));
        leave();
        // The device changes meanwhile (another client, a button).
        ASSERT_TRUE(setting(serial, w.group, w.otherKey, QLatin1String(w.otherValue)));
        const QJsonObject before = settingsOf(device, w);
        // The device keeps its answer to the page's read until released.
        ASSERT_TRUE(fault(serial, {"hold-reply", "GET", QLatin1String(w.url)}));
        view = open(w);
        ASSERT_TRUE(view);
        ASSERT_TRUE(waitUntil([&] { return device.device->repliesOnTheirWay() > 0; }));
        EXPECT_TRUE(held(w.control(view))) << "usable while its read waits";
        ASSERT_TRUE(fault(serial, {"release"}));
        // The user changes what the page offers as soon as it is offered.
        ASSERT_TRUE(usable(w, view));
        const int sent = writes(device, w);
        const QJsonValue old = w.shown(view);
        w.change(*this, view);
        ASSERT_TRUE(waitUntil([&] { return writes(device, w) > sent; }));
        ASSERT_TRUE(waitUntil([&] { return deviceValue(*this, device, w) != old || !held(w.control(view)); }));
        ASSERT_TRUE(fault(serial, {"clear"}));
        ASSERT_TRUE(waitUntil([&] { return !held(w.control(view)); }));
        expectOthersKept(before, settingsOf(device, w), w);
        unplug(serial);
    }
}

// Item 2: a value the page cannot show is shown as none and written back
// as the device holds it.
TEST_F(ConfirmedRecord, ValuesThePageCannotShowStayTheDevices)
{
    struct Case {
        Writer writer;
        const char *key;
        const char *value;
        std::function<QOVAPopUpButton *(QOVADisplayBaseView *)> popUp;   // shows no item
    };
    const Case cases[] = {
        {kTrackingFraming, "tracking_speed", "Glacial",
         [](QOVADisplayBaseView *p) { return as<QOVACameraTrackingView>(p)->trackingSpeedButton(); }},
        {kTracking, "framing_size", "Panorama",
         [](QOVADisplayBaseView *p) { return as<QOVACameraTrackingView>(p)->framingSizeButton(); }},
        {kGeneral, "ntp_mode", "ptp",
         [](QOVADisplayBaseView *p) { return as<QOVAOrbrinGeneralView>(p)->ntpModeButton(); }},
        // An empty mode shows as Auto, and a Save keeps it empty and keeps
        // the server.
        {kGeneral, "ntp_mode", "\"\"", nullptr},
        {kAudio, "acoustic_beam", "\"45\"",
         [](QOVADisplayBaseView *p) { return as<QOVAAudioSettingsView>(p)->fenceButton(); }},
    };
    int n = 0;
    for (const Case &c : cases) {
        const Writer &w = c.writer;
        SCOPED_TRACE(std::string(w.name) + " " + c.key);
        const QString serial = QStringLiteral("CRU%1").arg(++n);
        SimHandle device = plugDevice(w.family, serial, QLatin1String(w.firmware));
        ASSERT_TRUE(setting(serial, w.group, c.key, QLatin1String(c.value)));
        ASSERT_TRUE(setting(serial, "general", "ntp_server", QStringLiteral("time.example")));
        const QJsonObject before = settingsOf(device, w);
        ASSERT_TRUE(openDevicePage(serial));
        QOVADisplayBaseView *view = open(w);
        ASSERT_TRUE(view);
        ASSERT_TRUE(usable(w, view));
        if (c.popUp) {
            EXPECT_EQ(c.popUp(view)->currentIndex(), -1);
        }
        if (QLatin1String(c.key) != QLatin1String(w.key)) {
            // The user changes another field.
            const int sent = writes(device, w);
            w.change(*this, view);
            ASSERT_TRUE(waitUntil([&] { return writes(device, w) > sent && !held(w.control(view)); }));
            expectOthersKept(before, settingsOf(device, w), w);
        }
        unplug(serial);
    }
}

// A write the device refuses: "Saving failed.", the page goes back to the
// record it read (item 6: the Bluetooth switches too) and the device keeps
// all its fields; the next change is made from the record.
TEST_F(ConfirmedRecord, RefusedWriteGoesBackToTheRecord)
{
    int n = 0;
    for (const Writer &w : {kAudio, kMiscellaneous, kTracking, kImageSwitches, kBluetooth, kOnScreenDisplay,
                            kGeneral}) {
        SCOPED_TRACE(w.name);
        const QString serial = QStringLiteral("CRR%1").arg(++n);
        SimHandle device;
        QOVADisplayBaseView *view = plugAndOpen(w, serial, device);
        ASSERT_TRUE(view);
        ASSERT_TRUE(usable(w, view));
        const QJsonValue old = w.shown(view);
        const QJsonObject before = settingsOf(device, w);
        device.state->failRequest(QLatin1String(w.url), false, 400, QStringLiteral("busy"));
        toasts.clear();
        w.change(*this, view);
        ASSERT_TRUE(waitUntil([&] { return toasts.shown("NOTIFICATION_TIP_SAVE_FAILED"); }));
        ASSERT_TRUE(waitUntil([&] { return !held(w.control(view)); }));
        EXPECT_EQ(w.shown(view), old);
        EXPECT_EQ(text(settingsOf(device, w)), text(before));
        device.state->clearRequestFailures();
        unplug(serial);
    }
}

// A write left unanswered whose read again fails too (item 9): both are
// said, and the control holds no value until a read answers; then it shows
// what the device took.
TEST_F(ConfirmedRecord, UnansweredWriteWhoseReadAgainFailsIsSaid)
{
    int n = 0;
    for (const Writer &w : {kAudio, kMiscellaneous, kImageSwitches, kBluetooth, kOnScreenDisplay, kGeneral}) {
        SCOPED_TRACE(w.name);
        const QString serial = QStringLiteral("CRN%1").arg(++n);
        SimHandle device;
        QOVADisplayBaseView *view = plugAndOpen(w, serial, device);
        ASSERT_TRUE(view);
        ASSERT_TRUE(usable(w, view));
        const QJsonObject before = settingsOf(device, w);
        toasts.clear();
        // The read before the write is answered; the write is taken and
        // left unanswered, and so is every request after it: their bounds
        // run out only then.
        ASSERT_TRUE(fault(serial, {"writes-only"}));
        ASSERT_TRUE(fault(serial, {"no-reply"}));
        const int writes = count(device, QLatin1String(w.url), "PUT");
        w.change(*this, view);
        ASSERT_TRUE(waitUntil([&] { return count(device, QLatin1String(w.url), "PUT") > writes; }));
        ASSERT_TRUE(fault(serial, {"clear"}));
        ASSERT_TRUE(fault(serial, {"no-reply"}));
        // (The read before the write was seen before the write was.)
        const int reads = count(device, QLatin1String(w.url), "GET");
        ASSERT_TRUE(loseWhatIsStillOut(clock, device));
        ASSERT_TRUE(waitUntil([&] { return toasts.shown("NOTIFICATION_TIP_NOT_ANSWERED"); }));
        // The read again is out, and lost as well.
        ASSERT_TRUE(waitUntil([&] { return count(device, QLatin1String(w.url), "GET") > reads; }));
        clock.runOutBounds();
        ASSERT_TRUE(waitUntil([&] { return toasts.shown("NOTIFICATION_TIP_READ_FAILED"); }));
        EXPECT_TRUE(held(w.control(view)));
        ASSERT_TRUE(fault(serial, {"clear"}));
        const QJsonValue taken = deviceValue(*this, device, w);
        leave();
        view = open(w);
        ASSERT_TRUE(usable(w, view));
        if (*w.group) {
            EXPECT_EQ(w.shown(view), taken);
        }
        expectOthersKept(before, settingsOf(device, w), w);
        unplug(serial);
    }
}

// Item 5: a change made while another of the same record waits for its
// answer. The second control waits; the first is refused; the page shows
// what the device holds, and the device holds what it held.
TEST_F(ConfirmedRecord, SecondChangeWaitsForTheFirstsAnswer)
{
    struct Case {
        Writer writer;
        std::function<ITSwitch *(QOVADisplayBaseView *)> second;
    };
    const Case cases[] = {
        {kImageSwitches, [](QOVADisplayBaseView *p) { return as<QOVACameraSettingsView>(p)->wideDynamicRangeSwitch(); }},
        {kAudio, [](QOVADisplayBaseView *p) { return as<QOVAAudioSettingsView>(p)->bassSwitch(); }},
    };
    int n = 0;
    for (const Case &c : cases) {
        const Writer &w = c.writer;
        SCOPED_TRACE(w.name);
        const QString serial = QStringLiteral("CRT%1").arg(++n);
        SimHandle device;
        QOVADisplayBaseView *view = plugAndOpen(w, serial, device);
        ASSERT_TRUE(view);
        ASSERT_TRUE(usable(w, view));
        const QJsonObject before = settingsOf(device, w);
        // The first is refused, late; the second would be taken.
        device.state->failRequest(QLatin1String(w.url), false, 400, QStringLiteral("busy"));
        ASSERT_TRUE(fault(serial, {"hold-reply", "PUT", QLatin1String(w.url)}));
        toasts.clear();
        const int sent = writes(device, w);
        const int successes = int(logText().count(QStringLiteral("Succeed to set")));
        w.change(*this, view);
        ASSERT_TRUE(waitUntil([&] { return writes(device, w) == sent + 1; }));
        ASSERT_TRUE(waitUntil([&] { return device.device->repliesOnTheirWay() > 0; }));
        device.state->clearRequestFailures();
        ITSwitch *second = c.second(view);
        click(second);
        ASSERT_TRUE(fault(serial, {"release"}));
        ASSERT_TRUE(waitUntil([&] { return toasts.shown("NOTIFICATION_TIP_SAVE_FAILED"); }));
        // Whatever went out is answered.
        const int out = writes(device, w);
        ASSERT_TRUE(waitUntil(
            [&] { return logText().count(QStringLiteral("Succeed to set")) >= successes + (out - sent - 1); }));
        ASSERT_TRUE(waitUntil([&] { return !held(w.control(view)); }));
        const QJsonObject after = settingsOf(device, w);
        EXPECT_EQ(text(after), text(before));
        EXPECT_EQ(w.shown(view), after.value(QLatin1String(w.key)));
        const QString secondKey = w.name == kAudio.name ? QStringLiteral("bass") : QStringLiteral("wide_dynamic_range");
        EXPECT_EQ(QJsonValue(second->checked()), after.value(secondKey));
        unplug(serial);
    }
}

// Item 7: a write answered after a later read failed does not free the
// control: only a read does.
TEST_F(ConfirmedRecord, WriteAnswerIsNotARead)
{
    SimHandle camera;
    QOVADisplayBaseView *view = plugAndOpen(kOnScreenDisplay, QStringLiteral("CRW1"), camera);
    ASSERT_TRUE(view);
    auto *osd = as<QOVAOSDView>(view);
    ASSERT_TRUE(usable(kOnScreenDisplay, view));
    // Leaving reads the state too: that read is answered first.
    const int reads = int(logText().count(QStringLiteral("Get osd status successfully.")));
    leave();
    ASSERT_TRUE(waitUntil([&] { return logText().count(QStringLiteral("Get osd status successfully.")) > reads; }));
    camera.state->failRequest(QStringLiteral("osd"), true, 500, QStringLiteral("busy"));
    // The device keeps its answer to the read (a refusal) until released,
    // and its answer to anything asked after it.
    ASSERT_TRUE(fault("CRW1", {"hold-reply", "GET", "osd"}));
    toasts.clear();
    view = open(kOnScreenDisplay);
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return camera.device->repliesOnTheirWay() > 0; }));
    // A flip at once, while the read waits.
    click(osd->osdSwitch());
    ASSERT_TRUE(fault("CRW1", {"release"}));
    ASSERT_TRUE(waitUntil([&] { return toasts.shown("NOTIFICATION_TIP_READ_FAILED"); }));
    if (count(camera, QStringLiteral("osd"), "PUT") > 0) {
        ASSERT_TRUE(waitUntil([&] { return logText().contains("Set osd status successfully."); }));
    }
    ASSERT_TRUE(fault("CRW1", {"clear"}));
    EXPECT_TRUE(held(osd->osdSwitch()));
    EXPECT_EQ(osd->statusLabel()->stringValue(), QString());
    camera.state->clearRequestFailures();
}

// Item 8: a control that was not read shows no value.
TEST_F(ConfirmedRecord, UnreadControlsShowNoValue)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "CRV1", "1.3.0.5");
    bar.state->failRequest(QStringLiteral("wifi_status"), true, 500, QStringLiteral("busy"));
    bar.state->failRequest(QStringLiteral("auto_tracking"), true, 500, QStringLiteral("busy"));
    ASSERT_TRUE(openDevicePage("CRV1"));
    openAdminEntry("STRING_WIFI_SETTINGS");
    auto *wifi = waitForPage<QOVAWiFISettingsView>("wifiSettignsView");
    ASSERT_TRUE(wifi);
    ASSERT_TRUE(waitUntil([&] { return toasts.shown("NOTIFICATION_TIP_READ_FAILED"); }));
    EXPECT_EQ(wifi->wifiStatusReminderLabel()->stringValue(), QString());
    EXPECT_EQ(wifi->autoConnectReminderLabel()->stringValue(), QString());
    settledShot("confirmed_record_wifi_unread");

    openAdminEntry("STRING_CAMERA_TRACKING");
    auto *tracking = waitForPage<QOVACameraTrackingView>("cameraTrackingView");
    ASSERT_TRUE(tracking);
    ASSERT_TRUE(waitUntil([&] { return logText().contains("Get auto-tracking settings failure"); }));
    for (QOVAPopUpButton *popUp :
         {tracking->trackingModeButton(), tracking->trackingSpeedButton(), tracking->framingSizeButton()})
        EXPECT_EQ(popUp->titleOfSelectedItem(), QString()) << qPrintable(popUp->objectName());
    settledShot("confirmed_record_tracking_unread");
}

// Item 9: nothing left wrong without a word. A General Save answered too
// late is read again, so the side menu and the device card take the name
// the device has; a provisioning mode the page cannot read and a tracking
// reply without its state are said.
TEST_F(ConfirmedRecord, LateGeneralSaveIsReadAgain)
{
    SimHandle bar;
    QOVADisplayBaseView *view = plugAndOpen(kGeneral, QStringLiteral("CRG1"), bar);
    ASSERT_TRUE(view);
    auto *general = as<QOVAOrbrinGeneralView>(view);
    ASSERT_TRUE(usable(kGeneral, view));
    const int sent = count(bar, QStringLiteral("general"), "PUT");
    {
        // The save is answered after its bound; its read again is answered
        // in time, once the answers come at their pace again.
        ASSERT_TRUE(fault("CRG1", {"hold-reply", "PUT", "general"}));
        mainWindow()->activateWindow();
        ASSERT_TRUE(waitUntil([this] { return QApplication::activeWindow() == mainWindow(); }));
        general->deviceNameEditor()->setFocus();
        general->deviceNameEditor()->selectAll();
        QTest::keyClicks(general->deviceNameEditor(), QStringLiteral("Harbour Room"));
        click(general->saveButton());
        ASSERT_TRUE(waitUntil([&] { return count(bar, QStringLiteral("general"), "PUT") > sent; }));
        clock.runOutBounds();
        ASSERT_TRUE(waitUntil([&] { return toasts.shown("NOTIFICATION_TIP_NOT_ANSWERED"); }));
        ASSERT_TRUE(fault("CRG1", {"release"}));
        ASSERT_TRUE(waitUntil(
            [&] { return page()->tabControlView()->deviceNameLabel()->stringValue() == QLatin1String("Harbour Room"); }));
    }
    // The device card.
    ASSERT_TRUE(waitUntil([&] {
        for (const QOVADeviceListItemRef &item : delegate()->deviceListController()->getDeviceList()) {
            if (item->serialNumber == QLatin1String("CRG1"))
                return item->productDeviceName == QLatin1String("Harbour Room");
        }
        return false;
    }));
    EXPECT_EQ(general->deviceNameEditor()->stringValue(), QStringLiteral("Harbour Room"));
}

TEST_F(ConfirmedRecord, UnreadableRepliesAreSaid)
{
    struct Case {
        Writer writer;
        std::function<void(const SimHandle &, const QString &)> spoil;
        std::function<QWidget *(QOVADisplayBaseView *)> control;
    };
    const Case cases[] = {
        {kProvisioning,
         [this](const SimHandle &, const QString &serial) {
             ASSERT_TRUE(setting(serial, "provision", "provision_mode", QStringLiteral("Sideways")));
         },
         kProvisioning.control},
        {kTracking,
         [](const SimHandle &device, const QString &) {
             device.state->failRequest(QStringLiteral("smooth_transition"), true, 200, QStringLiteral("ok"));
         },
         [](QOVADisplayBaseView *p) -> QWidget * { return as<QOVACameraTrackingView>(p)->smoothTrackingButton(); }},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.writer.name);
        const QString serial = QStringLiteral("CRX%1").arg(++n);
        SimHandle device = plugDevice(c.writer.family, serial, QLatin1String(c.writer.firmware));
        c.spoil(device, serial);
        ASSERT_TRUE(openDevicePage(serial));
        toasts.clear();
        QOVADisplayBaseView *view = open(c.writer);
        ASSERT_TRUE(view);
        ASSERT_TRUE(waitUntil([&] { return toasts.shown("NOTIFICATION_TIP_READ_FAILED"); }));
        EXPECT_TRUE(held(c.control(view)));
        unplug(serial);
    }
}

// Item 3: provisioning in Auto mode never writes "" over the server
// address and user name the device reported.
TEST_F(ConfirmedRecord, ProvisioningKeepsTheReportedServer)
{
    SimHandle camera = plugDevice(sim::Family::Vasko, "CRP1", "V1.3.0.2");
    ASSERT_TRUE(setting("CRP1", "provision", "provision_mode", QStringLiteral("Auto")));
    ASSERT_TRUE(setting("CRP1", "provision", "provision_server_url", QStringLiteral("https://prov.example/cfg")));
    ASSERT_TRUE(setting("CRP1", "provision", "provision_username", QStringLiteral("alice")));
    ASSERT_TRUE(setting("CRP1", "provision", "provision_server_type", QStringLiteral("https")));
    ASSERT_TRUE(setting("CRP1", "provision", "provision_dhcp_opt", QStringLiteral("160")));
    ASSERT_TRUE(openDevicePage("CRP1"));
    auto *provision = as<QOVAProvisionServerView>(open(kProvisioning));
    ASSERT_TRUE(provision);
    ASSERT_TRUE(usable(kProvisioning, provision));
    ASSERT_TRUE(provision->dhcpEditor());
    mainWindow()->activateWindow();
    ASSERT_TRUE(waitUntil([this] { return QApplication::activeWindow() == mainWindow(); }));
    provision->dhcpEditor()->setFocus();
    provision->dhcpEditor()->selectAll();
    QTest::keyClicks(provision->dhcpEditor(), QStringLiteral("161"));
    click(provision->provisionSaveButton());
    ASSERT_TRUE(waitUntil([&] { return camera.state->provisionSettings().value("provision_dhcp_opt").toInt() == 161; }));
    const QJsonObject held = camera.state->provisionSettings();
    EXPECT_EQ(held.value("provision_server_url").toString(), QStringLiteral("https://prov.example/cfg"));
    EXPECT_EQ(held.value("provision_username").toString(), QStringLiteral("alice"));
    EXPECT_EQ(held.value("provision_server_type").toString(), QStringLiteral("https"));
    EXPECT_EQ(held.value("provision_mode").toString(), QStringLiteral("Auto"));
}

// The network page's 802.1X window: a Save of the identity alone keeps the
// certificates, the key and the password the port reported.
TEST_F(ConfirmedRecord, EthernetSecurityWindowKeepsWhatItCannotShow)
{
    SimHandle camera = plugDevice(sim::Family::Vasko, "CRE1", "V1.2.4");
    const std::pair<const char *, const char *> stored[] = {
        {"securityType", "802.1 x EAP"}, {"eapMethod", "PEAP"},         {"identity", "bob"},
        {"anonymousIdentity", "anon"},   {"password", "pw-on-device"}, {"phase2", "MSCHAPV2"},
        {"caCert", "corp-ca.pem"},       {"clientCert", "client.pem"}, {"privateKey", "client.key"},
        {"privateKeyPass", "key-pass"}};
    for (const auto &[key, value] : stored)
        ASSERT_TRUE(setting("CRE1", "ethernet-802.1x", key, QLatin1String(value)));
    const QJsonObject before = camera.state->settingsOf(QStringLiteral("ethernet-802.1x")).value_or(QJsonObject());
    ASSERT_TRUE(openDevicePage("CRE1"));
    openAdminEntry("STRING_NETWORK_SETTINGS");
    auto *net = waitForPage<QOVANetworkView>("networkView");
    ASSERT_TRUE(net);
    ASSERT_TRUE(waitUntil([&] { return QOVAReadGate::isUsable(net->ethernetSecuritySettingButton()); }));
    ASSERT_TRUE(waitUntil([&] { return net->eth802_1_xModel() != nullptr; }));
    click(net->ethernetSecuritySettingButton());
    QOVA8021xEthernetWindow *window = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (auto *w : mainWindow()->findChildren<QOVA8021xEthernetWindow *>()) {
            if (w->isVisible())
                window = w;
        }
        return window != nullptr;
    }));
    QCoreApplication::processEvents();
    window->identifyTextfield()->setFocus();
    window->identifyTextfield()->selectAll();
    QTest::keyClicks(window->identifyTextfield(), QStringLiteral("carol"));
    const int sent = count(camera, QStringLiteral("network"), "PUT");
    click(window->saveButton());
    ASSERT_TRUE(waitUntil([&] { return count(camera, QStringLiteral("network"), "PUT") > sent; }));
    ASSERT_TRUE(waitUntil([&] {
        return camera.state->settingsOf(QStringLiteral("ethernet-802.1x")).value_or(QJsonObject()).value("identity")
               == QLatin1String("carol");
    }));
    QJsonObject after = camera.state->settingsOf(QStringLiteral("ethernet-802.1x")).value_or(QJsonObject());
    after.insert(QStringLiteral("identity"), QStringLiteral("bob"));
    EXPECT_EQ(text(after), text(before)) << text(bodies(camera, QStringLiteral("network")).last())
                                         << text(net->eth802_1_xModel()->toJSONObject());
}

// What the user asked of a device is the device's: a write whose read is
// still out when the user opens the other device of the family is sent all
// the same, over that read, and its end is told under the device it was
// asked of; and a write still out when its page is left holds the control
// that asks for it on the page made again, until the write has ended.
TEST_F(ConfirmedRecord, AWriteIsTheDevicesWhereverTheUserGoes)
{
    const struct Row {
        Writer w;
        // The read the write makes first (none: it sends the change alone).
        const char *readUrl;
        // The control that asks for the write (none: the writer's control).
        std::function<QWidget *(QOVADisplayBaseView *)> asker;
        // What the device's taking it says (none: nothing).
        const char *told;
        // The device's settings before its page is opened.
        std::vector<std::array<const char *, 3>> settings;
        // The page's record the write is of.
        int read = 0;
        // Makes a change the page would offer to save (none: the control
        // asks at once).
        std::function<void(ConfirmedRecord &, QOVADisplayBaseView *)> offer = {};
    } rows[] = {
        {kAudio, "audio", {}, nullptr, {}},
        {kMiscellaneous, "Miscellaneous", {}, nullptr, {}, QOVAMiscellaneousView::MiscellaneousRead},
        {kTracking, "auto_tracking",
         [](QOVADisplayBaseView *p) -> QWidget * { return as<QOVACameraTrackingView>(p)->saveButton(); },
         "NOTIFICATION_TIP_SAVE_SUCCESSED", {}, QOVACameraTrackingView::TrackingSettingsRead,
         [](ConfirmedRecord &f, QOVADisplayBaseView *p) {
             f.choose(as<QOVACameraTrackingView>(p)->trackingSpeedButton(), qtTrId("STRING_SLOW"));
         }},
        {kImageSwitches, "camera_extension_feature", {}, nullptr, {}, QOVACameraSettingsView::ExtensionFeatureRead},
        {kBluetooth, "bluetooth", {}, nullptr, {}},
        {kOnScreenDisplay, nullptr, {}, nullptr, {}},
        {kGeneral, "general",
         [](QOVADisplayBaseView *p) -> QWidget * { return as<QOVAOrbrinGeneralView>(p)->saveButton(); },
         "NOTIFICATION_TIP_SAVE_SUCCESSED", {}, 0,
         [](ConfirmedRecord &f, QOVADisplayBaseView *p) { f.click(as<QOVAOrbrinGeneralView>(p)->cameraVividSwitch()); }},
        {kProvisioning, "provision_server",
         [](QOVADisplayBaseView *p) -> QWidget * { return as<QOVAProvisionServerView>(p)->provisionSaveButton(); },
         "NOTIFICATION_TIP_SAVE_SUCCESSED", {{"provision", "provision_server_url", "https://prov.example/cfg"}}, 0,
         [](ConfirmedRecord &f, QOVADisplayBaseView *p) {
             f.choose(as<QOVAProvisionServerView>(p)->modeSelectButton(), qtTrId("STRING_AUTO"));
         }},
        {kNetworkMode, nullptr, {}, nullptr, {}, QOVANetworkPageController::RecordStatus},
        {kNetworkIPv4, "network_status", {}, nullptr, {{"ethernet-ipv4", "dns1", "10.0.0.1"}},
         QOVANetworkPageController::RecordIPv4},
        {kNetwork8021X, "network_status", {}, nullptr,
         {{"ethernet-802.1x", "securityType", "802.1 x EAP"}, {"ethernet-802.1x", "eapMethod", "PEAP"},
          {"ethernet-802.1x", "identity", "bob"}, {"ethernet-802.1x", "anonymousIdentity", "anon"},
          {"ethernet-802.1x", "password", "pw-on-device"}, {"ethernet-802.1x", "phase2", "MSCHAPV2"},
          {"ethernet-802.1x", "caCert", "corp-ca.pem"}, {"ethernet-802.1x", "clientCert", "client.pem"},
          {"ethernet-802.1x", "privateKey", "client.key"}, {"ethernet-802.1x", "privateKeyPass", "key-pass"}},
         QOVANetworkPageController::Record8021X},
    };
    int n = 0;
    for (const Row &row : rows) {
        const Writer &w = row.w;
        SCOPED_TRACE(w.name);
        const QString serial = QStringLiteral("CRO%1").arg(++n);
        const QString other = QStringLiteral("CRQ%1").arg(n);
        SimHandle second = plugDevice(w.family, other, QLatin1String(w.firmware));
        SimHandle device = plugDevice(w.family, serial, QLatin1String(w.firmware));
        for (const auto &[group, key, value] : row.settings)
            ASSERT_TRUE(setting(serial, group, key, QLatin1String(value)));
        const auto asker = [&](QOVADisplayBaseView *v) { return row.asker ? row.asker(v) : w.control(v); };
        // Opens another device's page, and returns once this page is gone
        // (the toasts said so far closed: none covers the tile).
        const auto leaveFor = [&](const QString &to, QOVADisplayBaseView *left) {
            QPointer<QOVADisplayBaseView> page(left);
            testsupport::closeToasts();
            ASSERT_TRUE(openDevicePage(to));
            ASSERT_TRUE(waitUntil([&] { return page.isNull(); }));
        };
        ASSERT_TRUE(openDevicePage(serial));
        QOVADisplayBaseView *view = open(w);
        ASSERT_TRUE(view);
        ASSERT_TRUE(usable(w, view));

        if (row.readUrl) {
            // The device changes behind the page's back; the read before the
            // write is held while the user opens the other device.
            if (*w.otherKey)
                ASSERT_TRUE(setting(serial, w.group, w.otherKey, QLatin1String(w.otherValue)));
            const QJsonObject before = settingsOf(device, w);
            const int sent = writes(device, w);
            ASSERT_TRUE(fault(serial, {"hold-reply", "GET", QLatin1String(row.readUrl)}));
            toasts.clear();
            w.change(*this, view);
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(waitUntil([&] { return device.device->repliesOnTheirWay() > 0; }));
            leaveFor(other, view);
            ASSERT_TRUE(fault(serial, {"release"}));
            // Sent, the change over what the device held when it was read.
            const bool sentAll = waitUntil([&] { return writes(device, w) == sent + 1; });
            EXPECT_TRUE(sentAll) << "not sent once the user opened the other device";
            ASSERT_TRUE(answeredSoFar(serial));
            const QJsonObject after = settingsOf(device, w);
            if (sentAll) {
                EXPECT_NE(text(QJsonObject{{"v", after.value(QLatin1String(w.key))}}),
                          text(QJsonObject{{"v", before.value(QLatin1String(w.key))}}));
                expectOthersKept(before, after, w);
            }
            EXPECT_FALSE(toasts.shown("NOTIFICATION_TIP_SAVE_FAILED")) << qPrintable(toasts.describe());
            if (row.told) {
                EXPECT_TRUE(waitUntil([&] { return toasts.shown(row.told); })) << qPrintable(toasts.describe());
                const QString subjects = toasts.subjectsOf(qtTrId(row.told)).join(QStringLiteral(" | "));
                EXPECT_TRUE(subjects.contains(serial)) << qPrintable(subjects);
                EXPECT_FALSE(subjects.contains(other)) << qPrintable(subjects);
            }
            testsupport::closeToasts();
            ASSERT_TRUE(openDevicePage(serial));
            view = open(w);
            ASSERT_TRUE(view);
            ASSERT_TRUE(usable(w, view));
        }

        // The write is taken and never answered; the page is left and made
        // again, read: its control is held while the write is out (the
        // device leaves with it).
        {
            ASSERT_TRUE(fault(serial, {"writes-only"}));
            ASSERT_TRUE(fault(serial, {"no-reply"}));
            const int sent = writes(device, w);
            w.change(*this, view);
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(waitUntil([&] { return writes(device, w) == sent + 1; }));
            ASSERT_TRUE(fault(serial, {"clear"}));
            leaveFor(other, view);
            testsupport::closeToasts();
            ASSERT_TRUE(openDevicePage(serial));
            view = open(w);
            ASSERT_TRUE(view);
            // Read: nothing but the write out holds the control.
            auto *gate = dynamic_cast<QOVAReadGate *>(view);
            ASSERT_TRUE(gate);
            ASSERT_TRUE(waitUntil([&] { return gate->isDeviceValuesRead(row.read); }));
            if (row.offer) {
                ASSERT_TRUE(usable(w, view));
                row.offer(*this, view);
            }
            EXPECT_TRUE(held(asker(view))) << "free while the write is out";
            click(asker(view));
            ASSERT_TRUE(runPostedEvents());
            EXPECT_EQ(writes(device, w), sent + 1);
            settledShot(qPrintable(QStringLiteral("write_held_on_page_made_again_%1").arg(n)));
            // The device leaves with the write: it ends, told under the
            // device it was asked of.
            leaveFor(other, view);
            toasts.clear();
            const QString told = QOVASettingsPageController::mayNotBeSavedText(device.device->deviceName());
            unplug(serial);
            EXPECT_TRUE(waitUntil([&] { return toasts.texts().contains(told); })) << qPrintable(toasts.describe());
            const QString subjects = toasts.subjectsOf(told).join(QStringLiteral(" | "));
            EXPECT_TRUE(subjects.contains(serial)) << qPrintable(subjects);
        }
        unplug(other);
        testsupport::closeToasts();
    }
}
