// A page whose read fails shows no value, whether its first read failed or
// one after an earlier showing read well: nothing drawn before the device
// answered, nor anything the earlier showing read, passes for what the
// device holds now (a switch shows no position, a box no tick, a pop-up no
// choice, a field and a status no text).

#include "SettingsAppTestSupport.h"

#include "ITSwitch.h"
#include "QOVALabel.h"
#include "QOVAPopUpButton.h"
#include "QOVAReadGate.h"
#include "QOVATextField.h"
#include "camera/QOVACameraTrackingView.h"
#include "camera/QOVAOSDView.h"
#include "network/QOVANetworkView.h"
#include "network/QOVAWiFISettingsView.h"
#include "settings/QOVAAudioSettingsView.h"
#include "settings/QOVABLEFeatureView.h"
#include "settings/QOVABluetoothPairMode.h"
#include "settings/QOVAMiscellaneousView.h"
#include "settings/QOVAPasswordSettingsView.h"
#include "setup/QOVAProvisionServerView.h"

#include <QCheckBox>

#include <functional>

using namespace settingsapptest;

namespace {

// What a control shows of a device's value, as text ("" for none).
QString valueShown(const QWidget *control)
{
    // A null control counts as showing nothing, so a getter that returns no widget adds no entry
    // to the list.
    if (!control)
        return QString();
    // A switch counts only while showsValue() is true; only then does its checked() state become
    // "on" or "off".
    if (const auto *sw = qobject_cast<const ITSwitch *>(control))
        return sw->showsValue() ? QString::fromLatin1(sw->checked() ? "on" : "off") : QString();
    // A partially checked box means no tick is shown. Any other state gives its number, for
    // example Qt::Checked gives "2", which is not empty and so counts as shown.
    if (const auto *box = qobject_cast<const QCheckBox *>(control))
        return box->checkState() == Qt::PartiallyChecked ? QString() : QString::number(int(box->checkState()));
    // An empty title means no choice is selected, and valuesShown then leaves this control out.
    if (const auto *popUp = qobject_cast<const QOVAPopUpButton *>(control))
        return popUp->titleOfSelectedItem();
    if (const auto *field = qobject_cast<const QOVATextField *>(control))
        return field->stringValue();
    if (const auto *label = qobject_cast<const QOVALabel *>(control))
        return label->stringValue();
    // An unrecognised widget type gives "?". That text is never empty, so the control always
    // counts as showing something and makes the empty-list check below fail.
    return QStringLiteral("?");
}

// "<n>: <value>" for each of a page's controls that shows a value.
QStringList valuesShown(const QList<const QWidget *> &controls)
{
    QStringList shown;
    // The index is kept in each entry so a failure says which listed control showed a value. For
    // example, "1: Enabled" is the second control of the case's list.
    for (int i = 0; i < controls.size(); ++i) {
        const QString value = valueShown(controls[i]);
        if (!value.isEmpty())
            shown << QStringLiteral("%1: %2").arg(i).arg(value);
    }
    return shown;
}

// What a page shows of the device's values.
using Shown = std::function<QStringList(QOVADisplayBaseView *)>;

template <typename Page>
Shown controlsOf(std::function<QList<const QWidget *>(Page *)> list)
{
    // The base view is cast to the case's own page type before its controls are listed, so each
    // case's lambda can call that page's accessors.
    return [list](QOVADisplayBaseView *p) { return valuesShown(list(qobject_cast<Page *>(p))); };
}

} // namespace

TEST_F(SettingsAppFixture, AFailedReadShowsNoValueFirstOrAfterAGoodOne)
{
    // Each case gives the device to plug and the tab and entry that lead to the page. It also
    // gives the getter that names the page, the one URL whose read is refused, and how to read
    // what the page shows.
    struct Case {
        const char *serial;
        sim::Family family;
        const char *firmware;
        const char *tab;
        const char *entry;
        const char *getter;
        const char *url;   // the read refused
        Shown shown;
    };
    const Case cases[] = {
        {"VAFM", sim::Family::Vasko, "V1.3.0.2", "STRING_ADMIN_SETTINGS", "STRING_MISCELLANEOUS", "miscellaneousView",
         "Miscellaneous", controlsOf<QOVAMiscellaneousView>([](QOVAMiscellaneousView *p) {
             return QList<const QWidget *>{p->compatibleModeSwitch(), p->compatibleModeReminderLabel(),
                                           p->intergratedMicrophonesSwitch(), p->intergratedMicrophonesStatus()};
         })},
        {"ORFP", sim::Family::Orbrin, "1.3.0.5", "STRING_ADMIN_SETTINGS", "STRING_PASSWORD_SETTINGS",
         "passwordSettingsView", "simple_password", controlsOf<QOVAPasswordSettingsView>([](QOVAPasswordSettingsView *p) {
             return QList<const QWidget *>{p->simpleButton()};
         })},
        {"ORFB", sim::Family::Orbrin, "1.3.0.5", "STRING_USER_SETTINGS", "STRING_BLUETOOTH_MODE",
         "bluetoothPairModeView", "bluetooth", [](QOVADisplayBaseView *p) {
             // Start Pair offered is the device's Bluetooth shown as on.
             return QOVAReadGate::isUsable(qobject_cast<QOVABluetoothPairMode *>(p)->startPairButton())
                        ? QStringList{QStringLiteral("on")}
                        : QStringList();
         }},
        {"VAFS", sim::Family::Vasko, "V1.2.4", "STRING_ADMIN_SETTINGS", "STRING_PROVISIONING_SERVER",
         "provisionServerView", "provision_server", controlsOf<QOVAProvisionServerView>([](QOVAProvisionServerView *p) {
             return QList<const QWidget *>{p->modeSelectButton(), p->serverAddressTextField(), p->userNameTextField()};
         })},
        {"ORBT", sim::Family::Orbrin, "1.3.0.5", "STRING_ADMIN_SETTINGS", "STRING_BLUETOOTH", "bleFeatureView",
         "bluetooth", controlsOf<QOVABLEFeatureView>([](QOVABLEFeatureView *p) {
             return QList<const QWidget *>{p->bluetoothSwitch(), p->statusLabel(), p->checkButton(), p->bleSwitch(),
                                           p->remoteControStatusLabel()};
         })},
        {"ORWF", sim::Family::Orbrin, "1.3.0.5", "STRING_ADMIN_SETTINGS", "STRING_WIFI_SETTINGS", "wifiSettignsView",
         "wifi_status", controlsOf<QOVAWiFISettingsView>([](QOVAWiFISettingsView *p) {
             return QList<const QWidget *>{p->wifiEnableSwitch(), p->wifiStatusReminderLabel(),
                                           p->autoConnectEnableSwitch(), p->autoConnectReminderLabel()};
         })},
        {"ORAU", sim::Family::Orbrin, "1.3.0.5", "STRING_USER_SETTINGS", "STRING_AUDIO_SETTINGS", "audioSettingsView",
         "audio", controlsOf<QOVAAudioSettingsView>([](QOVAAudioSettingsView *p) {
             return QList<const QWidget *>{p->noiseBlockerSwitch(),      p->noiseBlockerStatusLabel(),
                                           p->acousticBeamSwitch(),      p->acousticBeamStatusLabel(),
                                           p->stereoSwitch(),            p->stereoStatusLabel(),
                                           p->bassSwitch(),              p->bassStatusLabel()};
         })},
        {"OROS", sim::Family::Orbrin, "1.3.0.5", "STRING_DIAGNOSTICS", "STRING_OSD", "osdView", "osd",
         controlsOf<QOVAOSDView>([](QOVAOSDView *p) {
             return QList<const QWidget *>{p->osdSwitch(), p->statusLabel()};
         })},
        {"ORTR", sim::Family::Orbrin, "1.3.0.5", "STRING_ADMIN_SETTINGS", "STRING_CAMERA_TRACKING",
         "cameraTrackingView", "auto_tracking", controlsOf<QOVACameraTrackingView>([](QOVACameraTrackingView *p) {
             return QList<const QWidget *>{p->trackingModeButton(), p->trackingSpeedButton(), p->framingSizeButton()};
         })},
        {"VANW", sim::Family::Vasko, "V1.2.4", "STRING_ADMIN_SETTINGS", "STRING_NETWORK_SETTINGS", "networkView",
         "network_status", controlsOf<QOVANetworkView>([](QOVANetworkView *p) {
             return QList<const QWidget *>{p->networkModeSelectedButton()};
         })},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serial);
        // The device stays plugged for all three showings of the page and is unplugged at the end
        // of the case.
        SimHandle device = plugDevice(c.family, QLatin1String(c.serial), QLatin1String(c.firmware));
        ASSERT_TRUE(openDevicePage(QLatin1String(c.serial)));
        const QString url = QLatin1String(c.url);

        // The page shows with its read failing, then read well, then failing.
        for (const bool fails : {true, false, true}) {
            SCOPED_TRACE(fails ? "read fails" : "read well");
            // Only this case's URL is made to fail; clearRequestFailures below lets it read well
            // again.
            if (fails)
                device.state->failRequest(url, true, 500, QStringLiteral("busy"));
            else
                device.state->clearRequestFailures();
            // If the page is still open from the last pass, it is left first, so openPage builds a
            // fresh showing. A failing pass then cannot reuse what the good read drew.
            if (page()->currentGetter() == QLatin1String(c.getter))
                leave();
            // The toasts are cleared and the request count is taken before opening. The wait below
            // then only passes on a new request and a new failure toast from this showing.
            toasts.clear();
            const int asked = requestCount(device, url);
            QOVADisplayBaseView *shownPage = openPage(c.tab, c.entry, c.getter);
            ASSERT_TRUE(shownPage);
            if (!fails) {
                // A good read must show at least one value. This proves the listed controls can
                // show one, so an empty list on the next failing pass means something.
                ASSERT_TRUE(waitUntil([&] { return !c.shown(shownPage).isEmpty(); }));
                continue;
            }
            // The check waits for a fresh request to the URL and for the read-failed toast. This
            // makes sure it runs after the device has answered, not while the page is still first
            // drawing.
            ASSERT_TRUE(waitUntil([&] {
                return requestCount(device, url) > asked && toasts.shown("NOTIFICATION_TIP_READ_FAILED");
            }));
            // Any entry here is a control still showing a value on a page whose read failed,
            // either on the first pass or on the third, after the good one.
            EXPECT_EQ(c.shown(shownPage), QStringList());
            // The screenshot is taken after the failure and named by the page's getter, one per
            // case.
            settledShot(qPrintable(QStringLiteral("failed_read_shows_nothing_%1").arg(QLatin1String(c.getter))));
        }
        // Request failures are cleared before the device is unplugged, so none carry into the next
        // case.
        device.state->clearRequestFailures();
        unplug(QLatin1String(c.serial));
    }
}
