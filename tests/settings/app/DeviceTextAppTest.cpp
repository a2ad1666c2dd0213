// Texts a device sends that no page expects, planted the way
// orvalinde-simctl setting --hex/--file does: 64 KB long, or bytes that are
// not UTF-8. The page stays usable, shows no more than its fields hold, and
// a save of another field keeps the device's value whole.

#include "SettingsAppTestSupport.h"

#include "QOVABoundedText.h"
#include "QOVAButton.h"
#include "QOVALabel.h"
#include "QOVATextField.h"
#include "settings/QOVAOrbrinGeneralView.h"

#include <QLineEdit>

using namespace settingsapptest;

TEST_F(SettingsAppFixture, GeneralPageTakesALongOrNonUtf8DeviceTextAndKeepsItWhole)
{
    const QByteArray big(64 * 1024, 'n');
    const struct {
        const char *serial;
        QByteArray bytes;
        bool readable;
    } values[] = {
        {"ORTEXTLONG", big, true},
        // Not UTF-8: the reply is not read as text at all; the failed read
        // is said and nothing of it shows.
        {"ORTEXTBYTES", QByteArray("pool\xff\xfe.ntp\xc3(.org", 15), false},
    };
    for (const auto &v : values) {
        SCOPED_TRACE(v.serial);
        SimHandle bar = plugDevice(sim::Family::Orbrin, QLatin1String(v.serial), "1.3.0.5", "Board Room");
        bar.state->setSetting("general", "ntp_mode", "manual");
        ASSERT_TRUE(bar.state->setSettingBytes("general", "ntp_server", v.bytes));
        ASSERT_TRUE(bar.state->setSettingBytes("general", "country_region", v.bytes));
        toasts.clear();
        ASSERT_TRUE(openDevicePage(QLatin1String(v.serial)));
        clickTab("STRING_ADMIN_SETTINGS");
        auto *general = waitForPage<QOVAOrbrinGeneralView>("orbrinGeneralView");
        ASSERT_TRUE(general);
        if (!v.readable) {
            ASSERT_TRUE(waitUntil([&] { return toasts.shown("NOTIFICATION_TIP_READ_FAILED"); }));
            for (QLineEdit *field : general->findChildren<QLineEdit *>())
                EXPECT_FALSE(field->text().contains(QChar::ReplacementCharacter)) << qPrintable(field->text());
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return general->deviceNameEditor()->stringValue() == QLatin1String("Board Room"); }));
        EXPECT_TRUE(toasts.isEmpty()) << qPrintable(toasts.texts().join(" | "));
        settledShot("general_page_64k_time_server");
        // Labels show device text bounded; a field holds at most its own
        // limit.
        for (QOVALabel *label : general->findChildren<QOVALabel *>())
            EXPECT_LE(label->stringValue().size(), kMaxShownCharacters);
        for (QLineEdit *field : general->findChildren<QLineEdit *>())
            EXPECT_LE(field->text().size(), field->maxLength());

        // Only the name changed and saved: the device keeps its own 64 KB
        // values, not what the page could show of them.
        QLineEdit *name = general->deviceNameEditor();
        name->setFocus();
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Backspace);
        QTest::keyClicks(name, "Huddle");
        click(general->saveButton());
        ASSERT_TRUE(waitUntil([&] { return bar.device->deviceName() == QLatin1String("Huddle"); }));
        const QJsonObject held = *bar.state->settingsOf("general");
        EXPECT_EQ(held.value("ntp_server").toString().toUtf8(), v.bytes);
        EXPECT_EQ(held.value("country_region").toString().toUtf8(), v.bytes);
    }
}
