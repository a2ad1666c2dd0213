// The status pages fed device replies directly: every row, icon and dot
// they derive from a reply, the one-way warning banner, and the pages
// nothing in the application opens (the older status page, the power
// warning window).

#include "DevicePageTestSupport.h"
#include "TextFit.h"

#include "device/QOVALogRedaction.h"
#include "device/QOVAOrbrinStatusView.h"
#include "device/QOVAPirokStatusView.h"
#include "device/QOVAPowerWarningWindow.h"
#include "device/QOVAStatusDotView.h"
#include "device/QOVAStatusView.h"
#include "device/QOVAStatusWarningView.h"
#include "device/QOVAVaskoStatusView.h"

#include "QOVAButton.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"
#include "QOVAMaskView.h"

#include "models/DeviceInfoModel.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace devicetest;

namespace {

QOVADeviceListItemRef item(const QString &productId, const QString &serial = QStringLiteral("SN1"))
{
    auto it = std::make_shared<QOVADeviceListItem>();
    it->productId = productId;
    it->productName = productId == QLatin1String("6e12") ? QStringLiteral("Skarnfel Tolm USB")
                                                          : QStringLiteral("Zentaro Halvex");
    it->serialNumber = serial;
    it->deviceVersion = QStringLiteral("1.3.0.5");
    return it;
}

// A reply with the required fields, changed by the JSON text given.
std::shared_ptr<const DeviceInfoModel> reply(const char *changes)
{
    QJsonObject base{{"device_name", "Room 4"},      {"model", "Model X"},        {"country_region", "Norway"},
                     {"version_sw", "1.3.0.5"},      {"version_hw", "2"},          {"sn", "SN1"},
                     {"provision_status", "connected"}, {"main_ip_address", "10.0.0.7"},
                     {"main_mac_address", "00:11:22:33:44:55"}, {"wifi_signal_strength", "50"},
                     {"provision_server_info", QJsonObject{{"provision_server_url", "https://prov.example.com/x"}}}};
    const QJsonObject extra = QJsonDocument::fromJson(QByteArray(changes)).object();
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        if (it.value().isNull())
            base.remove(it.key());
        else
            base.insert(it.key(), it.value());
    }
    QString error;
    auto model = qova_model_cast<DeviceInfoModel>(QOVAModelRegistry::modelFromJSONObject("DeviceInfoModel", base, &error));
    EXPECT_TRUE(model) << qPrintable(error);
    return model;
}

// The tests below only need the application's texts and images.
class StatusPageTest : public ::testing::Test {
protected:
    void SetUp() override { bus(); }
};

} // namespace

TEST_F(StatusPageTest, OrbrinPageShowsEachReply)
{
    struct Case {
        const char *reply;
        const char *wifi;
        const char *provisionText;   // nullptr: the "Disconnected" text
        const char *dot;
        bool section;
        const char *battery;
        const char *batteryIcon;
        const char *activity;
        const char *diagnostic;
    };
    const Case cases[] = {
        // Credentials in the provisioning address never reach the page.
        {R"({"wifi_signal_strength":"80","provision_server_info":{"provision_server_url":"https://admin:s3cret@prov.example.com/path"},
             "remote_name":"Remote 1","remote_battery_status":"85","remote_active":1,"remote_fw_version":"0.9"})",
         "icon_wifi_strong", "https://prov.example.com/path", "39d73c", true, "85%", "battery_middle", "Active", "N/A"},
        // A remote control without a battery value: no bare per-cent sign.
        {R"({"wifi_signal_strength":"79","provision_status":"disconnected","remote_name":"Remote 1"})",
         "icon_wifi_good", nullptr, "ff0000", true, "", "battery_empty", "Sleep", "N/A"},
        {R"({"wifi_signal_strength":"31","provision_status":"","remote_name":"R","remote_battery_status":"100",
             "emmc_lifetime":"0x02","emmc_pre_eol":"0x01"})",
         "icon_wifi_good", nullptr, "39d73c", true, "100%", "battery_high", "Sleep", "0x02 / 0x01"},
        {R"({"wifi_signal_strength":"30","remote_name":"R","remote_battery_status":"49"})", "icon_wifi_weak",
         "https://prov.example.com/x", "39d73c", true, "49%", "battery_low", "Sleep", "N/A"},
        {R"({"wifi_signal_strength":"1","remote_name":"R","remote_battery_status":"5"})", "icon_wifi_weak",
         "https://prov.example.com/x", "39d73c", true, "5%", "battery_low", "Sleep", "N/A"},
        {R"({"wifi_signal_strength":"0","remote_name":"R","remote_battery_status":"4"})", "icon_wifi_disconnect",
         "https://prov.example.com/x", "39d73c", true, "4%", "battery_empty", "Sleep", "N/A"},
        {R"({"wifi_signal_strength":"-42","remote_name":"R","remote_battery_status":"-1"})", "icon_wifi_disconnect",
         "https://prov.example.com/x", "39d73c", true, "-1%", "battery_empty", "Sleep", "N/A"},
        {R"({"wifi_signal_strength":"n/a","remote_name":"R","remote_battery_status":"150"})",
         "icon_wifi_disconnect", "https://prov.example.com/x", "39d73c", true, "150%", "battery_middle", "Sleep",
         "N/A"},
        // No remote control: the section hides; the activity is still set.
        {R"({"remote_name":"","remote_active":1})", "icon_wifi_good", "https://prov.example.com/x", "39d73c", false,
         nullptr, nullptr, "Active", "N/A"},
    };
    QOVAOrbrinStatusView page(item("6e17"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        auto model = reply(c.reply);
        ASSERT_TRUE(model);
        page.updateWithDeviceModel(*model);
        EXPECT_EQ(page.deviceWifiIcon()->imageName(), QLatin1String(c.wifi));
        EXPECT_EQ(page.provisionServerLabel()->stringValue(),
                  c.provisionText ? QLatin1String(c.provisionText) : qtTrId("STRING_DISCONNECTED"));
        EXPECT_EQ(page.provisionStatusIcon()->colorString(), QLatin1String(c.dot));
        EXPECT_EQ(page.rcNameBigLabel()->isHidden(), !c.section);
        EXPECT_EQ(page.remoteControlStatusIcon()->isHidden(), !c.section);
        if (c.section) {
            EXPECT_EQ(page.batteryLabel()->stringValue(), QLatin1String(c.battery));
            EXPECT_EQ(page.deviceBatteryIcon()->imageName(), QLatin1String(c.batteryIcon));
        }
        EXPECT_EQ(page.remoteControlLabel()->stringValue(), QLatin1String(c.activity));
        EXPECT_EQ(page.remoteControlStatusIcon()->colorString(),
                  QLatin1String(QLatin1String(c.activity) == QLatin1String("Active") ? "39d73c" : "9b9b9b"));
        EXPECT_EQ(page.deviceDiagnosticLabel()->stringValue(), QLatin1String(c.diagnostic));
        // The common rows.
        EXPECT_EQ(page.deviceModelLabel()->stringValue(), QStringLiteral("Model X"));
        EXPECT_EQ(page.detailViewName()->stringValue(), QStringLiteral("Model X"));
        EXPECT_EQ(page.countryLabel()->stringValue(), QStringLiteral("Norway"));
        EXPECT_EQ(page.referenceLabel()->stringValue(), QStringLiteral("Model X ") + qtTrId("STRING_HELP"));
        EXPECT_FALSE(page.referenceLabel()->hyperlink().isEmpty());
        EXPECT_EQ(page.deviceImage()->imageName(), QStringLiteral("Orbrin"));
        // Every text that carried the password is free of it.
        for (QOVALabel *label : page.findChildren<QOVALabel *>()) {
            EXPECT_FALSE(label->stringValue().contains("s3cret")) << qPrintable(label->objectName());
            EXPECT_FALSE(label->toolTip().contains("s3cret")) << qPrintable(label->objectName());
        }
    }
    // A remote control coming back gets every text of its section rewritten.
    page.updateWithDeviceModel(*reply(R"({"remote_name":"Remote 2","remote_battery_status":"60","remote_fw_version":"1.1"})"));
    EXPECT_FALSE(page.rcNameBigLabel()->isHidden());
    EXPECT_EQ(page.remoteControlNameLabel()->stringValue(), QStringLiteral("Remote 2"));
    EXPECT_EQ(page.rcHardwareVersionLabel()->stringValue(), QStringLiteral("1.1"));
    EXPECT_EQ(page.batteryLabel()->stringValue(), QStringLiteral("60%"));
}

TEST_F(StatusPageTest, BannerIsShownOnlyByRepliesAndHiddenOnlyByItsCloseButton)
{
    for (const char *yes : {"true", "Yes", " 1", "9", "T"})
        EXPECT_TRUE(QOVAStatusBaseView::readsAsTrue(QLatin1String(yes))) << yes;
    for (const char *no : {"false", "0", "no", "", "  ", "-1"})
        EXPECT_FALSE(QOVAStatusBaseView::readsAsTrue(QLatin1String(no))) << no;

    QWidget window;
    window.resize(619, 544);
    auto *page = new QOVAOrbrinStatusView(item("6e17"), &window);
    window.show();
    QOVAStatusWarningView *banner = page->warningView();
    EXPECT_FALSE(banner->isVisible());
    const int firstRow = page->deviceModelTitleLabel()->y();
    page->updateWithDeviceModel(*reply(R"({"show_alert":"true"})"));
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(page->deviceModelTitleLabel()->y(), firstRow);   // the rows do not move
    page->updateWithDeviceModel(*reply(R"({"show_alert":"false"})"));
    EXPECT_TRUE(banner->isVisible());
    page->updateWithDeviceModel(*reply("{}"));
    EXPECT_TRUE(banner->isVisible());
    QTest::mouseClick(banner->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !banner->isVisible(); }));
    page->updateWithDeviceModel(*reply(R"({"show_alert":"1"})"));
    EXPECT_TRUE(banner->isVisible());

    // A banner without a delegate ignores its close button.
    QOVAStatusWarningView lone;
    lone.show();
    QTest::mouseClick(lone.closeButton(), Qt::LeftButton);
    ASSERT_TRUE(runPostedEvents());
    EXPECT_TRUE(lone.isVisible());
}

TEST_F(StatusPageTest, VaskoPageShowsLinkPowerAndUsbRows)
{
    struct Case {
        const char *reply;
        const char *icon;   // "" no image
        const char *usb;
    };
    const Case cases[] = {
        {R"({"network_mode":"Ethernet","network_status":1,"wifi_signal_strength":"85","usb_mode":"USB3"})",
         "icon_ethernet_connect", "USB 3.0"},
        // Any other USB text keeps the last one shown.
        {R"({"network_mode":"Ethernet","network_status":0,"wifi_signal_strength":"85","usb_mode":"3.0"})",
         "icon_ethernet_disconnect", "USB 3.0"},
        {R"({"network_mode":"Ethernet","wifi_signal_strength":"85"})", "icon_ethernet_disconnect", "USB 3.0"},
        {R"({"network_mode":"Wi-Fi","wifi_signal_strength":"85","usb_mode":"USB2"})", "icon_wifi_strong", "USB 2.0"},
        {R"({"network_mode":"wi-fi","wifi_signal_strength":"85"})", "", "USB 2.0"},
        {R"({"wifi_signal_strength":"85"})", "", "USB 2.0"},
    };
    QOVAVaskoStatusView page(item("6e12"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        page.updateWithDeviceModel(*reply(c.reply));
        EXPECT_EQ(page.deviceWifiIcon()->imageName(), QLatin1String(c.icon));
        EXPECT_EQ(page.usbConnectionLabel()->stringValue(), QLatin1String(c.usb));
    }
    page.updateWithDeviceModel(*reply(
        R"({"power_supply":"PoE+ injector","device_time":"2026-12-10 09:30","network_mode":"Ethernet","show_alert":"true"})"));
    EXPECT_EQ(page.powerStatusLabel()->stringValue(), QStringLiteral("PoE+ injector"));
    EXPECT_EQ(page.deviceTimeLabel()->stringValue(), QStringLiteral("2026-12-10 09:30"));
    EXPECT_EQ(page.networkModeLabel()->stringValue(), QStringLiteral("Ethernet"));
    EXPECT_EQ(page.deviceImage()->imageName(), QStringLiteral("Vasko_Status_Info"));
    // This page has neither banner nor diagnostic row.
    EXPECT_FALSE(page.hasWarningView());
    EXPECT_FALSE(page.hasDeviceDiagnosticLabel());

    // A long model name is shortened so that the link still ends in "Help"
    // inside the page.
    const QString longModel = QStringLiteral("Skarnfel Tolm USB Conference Camera With A Model Name Far Too Long");
    page.updateWithDeviceModel(*reply(qPrintable(QStringLiteral(R"({"model":"%1"})").arg(longModel))));
    QOVALabel *reference = page.referenceLabel();
    EXPECT_TRUE(reference->stringValue().endsWith(QLatin1Char(' ') + qtTrId("STRING_HELP")))
        << qPrintable(reference->stringValue());
    EXPECT_LE(reference->geometry().right(), page.width() - 10);
    EXPECT_LE(std::ceil(reference->textSize(100000).width()), reference->width());
    EXPECT_EQ(reference->toolTip(), longModel + QLatin1Char(' ') + qtTrId("STRING_HELP"));
    if (const QString dir = qEnvironmentVariable("ORVALINDE_SHOT_DIR"); !dir.isEmpty())
        page.grab().save(dir + QStringLiteral("/status_long_model.png"));
}

TEST_F(StatusPageTest, PirokPageShowsWhatTheDeviceListKnows)
{
    auto pirok = item("5c01", QString());
    pirok->productName = QStringLiteral("KRD mini");
    pirok->deviceVersion = QStringLiteral("12.0.3");
    QOVAPirokStatusView page(pirok);
    EXPECT_EQ(page.detailViewName()->stringValue(), QStringLiteral("KRD mini"));
    EXPECT_EQ(page.deviceNameLabel()->stringValue(), QStringLiteral("KRD mini"));
    EXPECT_EQ(page.hardwareVersionLabel()->stringValue(), QStringLiteral("12.0.3"));
    EXPECT_EQ(page.hardwareVersionTitleLabel()->stringValue(), qtTrId("STRING_FIRMWARE_VERSION"));
    EXPECT_EQ(page.serialNumberLabel()->stringValue(), QString());
    EXPECT_EQ(page.referenceLabel()->stringValue(), QStringLiteral("KRD mini ") + qtTrId("STRING_HELP"));
    EXPECT_FALSE(page.referenceLabel()->hyperlink().isEmpty());
    EXPECT_EQ(page.deviceImage()->imageName(), QStringLiteral("Pirok"));
    EXPECT_TRUE(page.deviceImage()->hasImage());
}

// Long texts from a device stay on their rows on every family's page: each
// label draws one line inside its own rectangle, ending in an ellipsis, with
// the whole text in its tool tip; the title ends before the link icon.
TEST_F(StatusPageTest, LongDeviceTextsStayOnTheirRowsOnEveryPage)
{
    const QString serial = QStringLiteral("SN").repeated(2500);
    const QString model = QStringLiteral("Zentaro Halvex Ultra Conference Video Bar Professional Edition <b>2000</b>");
    const QString longWords = QStringLiteral("a rather long text from the device ").repeated(20);
    const QJsonObject changes{
        {"sn", serial}, {"model", model}, {"device_name", longWords}, {"country_region", longWords},
        {"version_hw", longWords}, {"version_sw", serial}, {"main_ip_address", serial},
        {"main_mac_address", longWords}, {"device_time", longWords}, {"network_mode", longWords},
        {"power_supply", longWords}, {"remote_name", longWords}, {"remote_fw_version", serial},
        {"emmc_lifetime", serial}, {"emmc_pre_eol", serial},
        {"provision_server_info", QJsonObject{{"provision_server_url", QStringLiteral("https://") + serial}}}};
    const QByteArray json = QJsonDocument(changes).toJson(QJsonDocument::Compact);

    auto pirokItem = item("5c01", serial);
    pirokItem->productName = model;
    pirokItem->deviceVersion = longWords;
    std::vector<std::unique_ptr<QOVADisplayBaseView>> pages;
    pages.push_back(std::make_unique<QOVAOrbrinStatusView>(item("6e17", serial)));
    pages.push_back(std::make_unique<QOVAVaskoStatusView>(item("6e12", serial)));
    pages.push_back(std::make_unique<QOVAPirokStatusView>(pirokItem));
    for (const auto &page : pages) {
        SCOPED_TRACE(page->metaObject()->className());
        if (auto *status = qobject_cast<QOVAStatusBaseView *>(page.get())) {
            status->updateWithDeviceModel(*reply(json.constData()));
            EXPECT_EQ(status->serialNumberLabel()->toolTip(), serial);
            EXPECT_LE(page->detailViewName()->geometry().right(), status->deviceWifiIcon()->x() - 1);
        } else {
            EXPECT_EQ(page->findChild<QOVALabel *>(QStringLiteral("serialNumberLabel"))->toolTip(), serial);
        }
        shot(page.get(), QStringLiteral("long_texts_") + QLatin1String(page->metaObject()->className()));
        EXPECT_TRUE(page->detailViewName()->toolTip().contains(model.toHtmlEscaped()));
        int longOnes = 0;
        for (QOVALabel *label : page->findChildren<QOVALabel *>()) {
            if (label->isHidden() || label->stringValue().isEmpty())
                continue;
            EXPECT_TRUE(textfit::labelShowsWhole(label, true));
            // Never past the page's right edge.
            EXPECT_LE(label->geometry().right(), page->width() - 1) << qPrintable(label->objectName());
            if (label->stringValue().size() > 1000 || label->stringValue() == longWords)
                ++longOnes;
        }
        EXPECT_GE(longOnes, 2);
    }
}

TEST_F(StatusPageTest, OlderStatusPageHasItsRowsAndHiddenBattery)
{
    QOVAStatusView page;
    page.show();
    EXPECT_EQ(page.deviceNameTitle()->stringValue(), qtTrId("STRING_DEVICE_NAME"));
    EXPECT_EQ(page.softwareVersionTitle()->stringValue(), qtTrId("STRING_FIRMWARE_VERSION"));
    EXPECT_EQ(page.serialNumberTitleLabel()->stringValue(), qtTrId("STRING_SERIAL_NUMBER"));
    EXPECT_EQ(page.referenceTitleLabel()->stringValue(), qtTrId("STRING_REFERENCE"));
    EXPECT_FALSE(page.batteryLabel()->isVisible());
    EXPECT_FALSE(page.deviceBatteryIcon()->isVisible());
    EXPECT_EQ(page.batteryLabel()->stringValue(), QStringLiteral("100%"));
    EXPECT_EQ(page.deviceImage()->geometry(), QRect(619 - 24 - 160, 16, 160, 160));
    EXPECT_EQ(page.deviceName()->x() - page.deviceNameTitle()->x(), 112 + 24);
    EXPECT_TRUE(page.deviceName()->stringValue().isEmpty());
    shot(&page, "older_status_page");
}

// The power warning window over the application: opened by the network
// camera page's power action, dims the page, and its Close button closes it.
TEST_F(DevicePageFixture, PowerWarningWindowOpensDimmedAndCloses)
{
    ASSERT_TRUE(plugDevice(sim::Family::Vasko, "VSPOWER.01", "V1.2.4"));
    ASSERT_TRUE(openDevicePage("VSPOWER"));
    auto *status = qobject_cast<QOVAVaskoStatusView *>(page()->statusInfoView());
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->tipButton()->isVisible());   // the page never shows its tip button
    status->showPowerWarning();
    QOVAPowerWarningWindow *window = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        window = mainWindow()->findChild<QOVAPowerWarningWindow *>();
        return window && window->isVisible();
    }));
    EXPECT_EQ(window->size(), QSize(420, 300));
    EXPECT_TRUE(page()->maskView()->isVisible());
    EXPECT_EQ(window->solutionLabel()->stringValue(),
              qtTrId("STRING_VASKO_CHARGE_WARNING_SOLUTION1") + "\n" + qtTrId("STRING_VASKO_CHARGE_WARNING_SOLUTION2"));
    shot(mainWindow(), "power_warning_window");
    QPointer<QOVAPowerWarningWindow> guard(window);
    click(window->closeButton());
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_FALSE(page()->maskView()->isVisible());
}

TEST(LogRedaction, AddressesLoseTheirUserInformationAndPasswordsTheirValues)
{
    const struct {
        const char *in;
        const char *out;
    } addresses[] = {
        {"https://admin:s3cret@prov.example.com/path?q=1", "https://prov.example.com/path?q=1"},
        {"ftp://user@host", "ftp://host"},
        {"https://a:b@c@host/x", "https://host/x"},
        {"https://host/p@th", "https://host/p@th"},
        {"host.example.com", "host.example.com"},
        {"", ""},
    };
    for (const auto &a : addresses)
        EXPECT_EQ(addressWithoutUserInfo(QLatin1String(a.in)), QLatin1String(a.out)) << a.in;

    const QJsonObject reply{{"provision_server_info", QJsonObject{{"provision_server_url", "https://u:pw1@h/x"},
                                                                  {"provision_password", "pw2"}}},
                            {"wifi", QJsonArray{QJsonObject{{"password", "pw3"}, {"ssid", "Net"}}}},
                            {"name", "Room"}};
    const QByteArray text = redactedJsonText(reply);
    for (const char *secret : {"pw1", "pw2", "pw3"})
        EXPECT_FALSE(text.contains(secret)) << text.constData();
    EXPECT_TRUE(text.contains("https://h/x"));
    EXPECT_TRUE(text.contains("\"Room\""));
    EXPECT_TRUE(text.contains("\"Net\""));
}
