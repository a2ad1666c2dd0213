// A page whose read fails after an earlier showing read well shows no value:
// nothing the earlier showing read passes for what the device holds now.

#include "SettingsAppTestSupport.h"

#include "QOVALabel.h"
#include "QOVAPopUpButton.h"
#include "QOVAReadGate.h"
#include "QOVATextField.h"
#include "settings/QOVABluetoothPairMode.h"
#include "settings/QOVAMiscellaneousView.h"
#include "settings/QOVAPasswordSettingsView.h"
#include "setup/QOVAProvisionServerView.h"

#include <QCheckBox>

#include <functional>

using namespace settingsapptest;

TEST_F(SettingsAppFixture, AFailedReadAfterAGoodOneShowsNoValue)
{
    // What the page shows of the device's values, as text ("" for none).
    using Shown = std::function<QString(QOVADisplayBaseView *)>;
    struct Case {
        const char *serial;
        sim::Family family;
        const char *firmware;
        const char *tab;
        const char *entry;
        const char *getter;
        const char *url;   // the read refused the second time
        Shown shown;
    };
    const Case cases[] = {
        {"VAFM", sim::Family::Vasko, "V1.3.0.2", "STRING_ADMIN_SETTINGS", "STRING_MISCELLANEOUS", "miscellaneousView",
         "Miscellaneous",
         [](QOVADisplayBaseView *p) {
             auto *misc = qobject_cast<QOVAMiscellaneousView *>(p);
             return misc->compatibleModeReminderLabel()->stringValue()
                    + misc->intergratedMicrophonesStatus()->stringValue();
         }},
        {"ORFP", sim::Family::Orbrin, "1.3.0.5", "STRING_ADMIN_SETTINGS", "STRING_PASSWORD_SETTINGS",
         "passwordSettingsView", "simple_password",
         [](QOVADisplayBaseView *p) {
             const Qt::CheckState state = qobject_cast<QOVAPasswordSettingsView *>(p)->simpleButton()->checkState();
             return state == Qt::PartiallyChecked ? QString() : QString::number(int(state));
         }},
        {"ORFB", sim::Family::Orbrin, "1.3.0.5", "STRING_USER_SETTINGS", "STRING_BLUETOOTH_MODE",
         "bluetoothPairModeView", "bluetooth",
         [](QOVADisplayBaseView *p) {
             // Start Pair offered is the device's Bluetooth shown as on.
             return QOVAReadGate::isUsable(qobject_cast<QOVABluetoothPairMode *>(p)->startPairButton())
                        ? QStringLiteral("on")
                        : QString();
         }},
        {"VAFS", sim::Family::Vasko, "V1.2.4", "STRING_ADMIN_SETTINGS", "STRING_PROVISIONING_SERVER",
         "provisionServerView", "provision_server",
         [](QOVADisplayBaseView *p) {
             auto *prov = qobject_cast<QOVAProvisionServerView *>(p);
             return prov->modeSelectButton()->titleOfSelectedItem() + prov->serverAddressTextField()->stringValue()
                    + prov->userNameTextField()->stringValue();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serial);
        SimHandle device = plugDevice(c.family, QLatin1String(c.serial), QLatin1String(c.firmware));
        ASSERT_TRUE(openDevicePage(QLatin1String(c.serial)));
        QOVADisplayBaseView *page = openPage(c.tab, c.entry, c.getter);
        ASSERT_TRUE(page);
        ASSERT_TRUE(waitUntil([&] { return !c.shown(page).isEmpty(); }));

        device.state->failRequest(QLatin1String(c.url), true, 500, QStringLiteral("busy"));
        leave();
        toasts.texts.clear();
        page = openPage(c.tab, c.entry, c.getter);
        ASSERT_TRUE(page);
        ASSERT_TRUE(waitUntil([&] { return toasts.shown("NOTIFICATION_TIP_READ_FAILED"); }));
        EXPECT_EQ(c.shown(page), QString());
        settledShot(qPrintable(QStringLiteral("failed_read_shows_nothing_%1").arg(QLatin1String(c.getter))));
        device.state->clearRequestFailures();
        unplug(QLatin1String(c.serial));
    }
}
