// The provisioning server page as the user reaches it: the real application
// on simulated devices, the side menu's Admin Settings entry, and the
// settings read, saved and read again on the device.

#include "device/DevicePageTestSupport.h"

#include "QOVAProvisionServerView.h"

#include "QOVAButton.h"
#include "QOVANotificationWindow.h"
#include "QOVAPopUpButton.h"
#include "QOVASecureTextView.h"
#include "QOVATextField.h"
#include "ToastRecorder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QJsonArray>

using namespace devicetest;

namespace {

// Forwards to the device's catalogue but refuses the DHCP option (message
// 65), as a device would that does not take the value.
class RefuseDhcpOption : public sim::SimRequestHandler {
public:
    explicit RefuseDhcpOption(std::shared_ptr<sim::SimRequestHandler> inner) : m_inner(std::move(inner)) {}
    sim::SimReply handleRequest(sim::SimDeviceHost &host, const QJsonObject &head, const QByteArray &body,
                                int dataType) override
    {
        if (head.value(QStringLiteral("msg_id")).toString() == QLatin1String("65")) {
            sim::SimReply reply;
            reply.statusCode = 400;
            reply.statusString = QStringLiteral("bad option");
            return reply;
        }
        return m_inner->handleRequest(host, head, body, dataType);
    }

private:
    std::shared_ptr<sim::SimRequestHandler> m_inner;
};

class ProvisionServerDevicePageTest : public DevicePageFixture {
protected:
    void TearDown() override
    {
        testsupport::closeToasts();
        DevicePageFixture::TearDown();
    }

    testsupport::ToastRecorder shown;

    // Opens the device's page, then Admin Settings and its provisioning entry.
    QOVAProvisionServerView *openProvisioning(const QString &serial)
    {
        if (!openDevicePage(serial))
            return nullptr;
        clickTab("STRING_ADMIN_SETTINGS");
        if (!waitUntil([&] { return entryCell("STRING_PROVISIONING_SERVER") != nullptr; }))
            return nullptr;
        clickEntry("STRING_PROVISIONING_SERVER");
        if (!waitUntil([&] { return page()->currentGetter() == QLatin1String("provisionServerView"); }))
            return nullptr;
        return page()->provisionServerView();
    }

    // Picks an entry of a pop-up as the user does: open the list, move to
    // the entry, press Return.
    void choose(QOVAPopUpButton *popUp, const QString &title)
    {
        const int index = popUp->itemTitles().indexOf(title);
        ASSERT_GE(index, 0) << qPrintable(title);
        // Usable once the page's read has answered (a read that went out
        // again holds it meanwhile).
        ASSERT_TRUE(waitUntil([&] { return popUp->isEnabled(); }));
        click(popUp);
        ASSERT_TRUE(waitUntil([&] { return popUp->view()->isVisible(); }));
        popUp->view()->setCurrentIndex(popUp->model()->index(index, 0));
        QTest::keyClick(popUp->view(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return !popUp->view()->isVisible(); }));
        ASSERT_EQ(popUp->titleOfSelectedItem(), title);
    }

    void type(QLineEdit *field, const QString &text)
    {
        click(field);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    // The message ids of the provisioning requests the device received.
    static QStringList provisionMessages(const SimHandle &handle)
    {
        QStringList ids;
        for (const sim::SimReceivedRequest &request : handle.device->receivedRequests()) {
            const QJsonObject head = QJsonDocument::fromJson(request.head).object();
            if (head.value(QStringLiteral("url")).toString() == QLatin1String("provision_server"))
                ids << head.value(QStringLiteral("msg_id")).toString();
        }
        return ids;
    }
};

} // namespace

TEST_F(ProvisionServerDevicePageTest, ReadsSavesAndReadsAgainOnTheCamera)
{
    SimHandle camera = plugDevice(sim::Family::Vasko, QStringLiteral("VS1"), QStringLiteral("V1.2.4"));
    ASSERT_TRUE(camera.state);
    QOVAProvisionServerView *view = openProvisioning(QStringLiteral("VS1"));
    ASSERT_TRUE(view);
    const QString A = qtTrId("STRING_AUTO"), M = qtTrId("STRING_MANUAL"), D = qtTrId("STRING_DISABLE");
    ASSERT_TRUE(waitUntil([&] { return view->modeSelectButton()->itemTitles() == QStringList({D, A, M}); }));
    EXPECT_TRUE(view->provisionSaveButton()->disabled());
    EXPECT_TRUE(view->serverAddressTextField()->isHidden());

    choose(view->modeSelectButton(), M);
    EXPECT_TRUE(view->provisionSaveButton()->disabled());
    type(view->serverAddressTextField(), QStringLiteral("  https://prov.example/cfg \t"));
    type(view->userNameTextField(), QStringLiteral("dom\\ops"));
    EXPECT_TRUE(view->provisionSaveButton()->disabled());
    type(view->passwordTextField()->securePwdTextField(), QStringLiteral("Pr0v-Secret!"));
    ASSERT_FALSE(view->provisionSaveButton()->disabled());
    shot(mainWindow(), QStringLiteral("provision_server_device_manual"));
    click(view->provisionSaveButton());

    ASSERT_TRUE(waitUntil([&] { return shown.has(true, qtTrId("NOTIFICATION_TIP_SAVE_SUCCESSED")); }));
    const QJsonObject held = camera.state->provisionSettings();
    EXPECT_EQ(held.value("provision_mode"), QJsonValue("Manual"));
    EXPECT_EQ(held.value("provision_server_url"), QJsonValue("https://prov.example/cfg"));
    EXPECT_EQ(held.value("provision_username"), QJsonValue("dom\\ops"));
    EXPECT_EQ(held.value("provision_server_type"), QJsonValue("https"));
    EXPECT_EQ(camera.state->provisionPassword(), QStringLiteral("Pr0v-Secret!"));
    // The written password leaves the page and never reaches the log.
    EXPECT_TRUE(view->passwordTextField()->passwordString().isEmpty());
    EXPECT_FALSE(logText().contains(QStringLiteral("Pr0v-Secret!")));
    // The settings are read just before they are written.
    EXPECT_EQ(provisionMessages(camera), QStringList({"22", "22", "34"}));

    // Read again on the next visit: the device's values, Manual on top once.
    clickTab("STRING_STATUS");
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() != QLatin1String("provisionServerView"); }));
    clickTab("STRING_ADMIN_SETTINGS");
    ASSERT_TRUE(waitUntil([&] { return entryCell("STRING_PROVISIONING_SERVER") != nullptr; }));
    clickEntry("STRING_PROVISIONING_SERVER");
    ASSERT_TRUE(waitUntil([&] { return provisionMessages(camera).count(QStringLiteral("22")) == 3; }));
    ASSERT_TRUE(waitUntil([&] { return view->modeSelectButton()->itemTitles() == QStringList({M, D, A}); }));
    EXPECT_EQ(view->serverAddressTextField()->stringValue(), QStringLiteral("https://prov.example/cfg"));
    EXPECT_EQ(view->userNameTextField()->stringValue(), QStringLiteral("dom\\ops"));
    EXPECT_TRUE(view->passwordTextField()->passwordString().isEmpty());
    EXPECT_TRUE(view->provisionSaveButton()->disabled());
    shot(mainWindow(), QStringLiteral("provision_server_device_reread"));
}

TEST_F(ProvisionServerDevicePageTest, ARefusedDhcpOptionIsReportedAfterTheSettingsSucceeded)
{
    SimHandle camera = plugDevice(sim::Family::Vasko, QStringLiteral("VS13"), QStringLiteral("V1.3.0"));
    ASSERT_TRUE(camera.state);
    camera.state->setProvisionSettings(QJsonObject{{"provision_mode", "Auto"}, {"provision_dhcp_opt", 150},
                                                   {"provision_server_url", ""}, {"provision_username", ""},
                                                   {"provision_server_type", ""}});
    camera.device->setRequestHandler(std::make_shared<RefuseDhcpOption>(camera.state));
    QOVAProvisionServerView *view = openProvisioning(QStringLiteral("VS13"));
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return view->dhcpEditor() && view->dhcpEditor()->stringValue() == "150"; }));
    EXPECT_TRUE(view->dhcpEditor()->isVisible());
    EXPECT_TRUE(view->provisionSaveButton()->disabled());
    shot(mainWindow(), QStringLiteral("provision_server_device_auto_v13"));

    choose(view->modeSelectButton(), qtTrId("STRING_AUTO"));
    type(view->dhcpEditor(), QStringLiteral("300"));
    EXPECT_TRUE(view->provisionSaveButton()->disabled());
    type(view->dhcpEditor(), QStringLiteral("171"));
    ASSERT_FALSE(view->provisionSaveButton()->disabled());
    // The settings go out once their fresh read is answered: a slow answer
    // must not let the option overtake them.
    sim::SimFaults slow;
    slow.replyDelayMs = 3000;
    camera.device->setFaults(slow);
    // A toast for each answer: the settings' success may have left the
    // screen by the time the option's refusal comes.
    shown.clear();
    click(view->provisionSaveButton());

    ASSERT_TRUE(waitUntil([&] { return shown.has(false, qtTrId("NOTIFICATION_TIP_SAVE_FAILED")); }));
    EXPECT_EQ(shown.all(), (QList<testsupport::ToastRecorder::Toast>{{true, qtTrId("NOTIFICATION_TIP_SAVE_SUCCESSED")},
                                                                     {false, qtTrId("NOTIFICATION_TIP_SAVE_FAILED")}}))
        << qPrintable(shown.describe());
    // The option went second, after the settings.
    EXPECT_EQ(provisionMessages(camera), QStringList({"22", "22", "34", "65"}));
    QJsonObject sent;
    for (const sim::SimReceivedRequest &request : camera.device->receivedRequests()) {
        if (QJsonDocument::fromJson(request.head).object().value("msg_id").toString() == QLatin1String("65"))
            sent = QJsonDocument::fromJson(request.body).object();
    }
    EXPECT_EQ(sent.value("provision_dhcp_opt"), QJsonValue(171));
    EXPECT_EQ(camera.state->provisionSettings().value("provision_mode"), QJsonValue("Auto"));
}

// A device in the automatic mode that reports no DHCP option: the field is
// empty, and Save writes the settings without an option of ours.
TEST_F(ProvisionServerDevicePageTest, AnUnreportedDhcpOptionIsNeverWritten)
{
    SimHandle camera = plugDevice(sim::Family::Vasko, QStringLiteral("VS14"), QStringLiteral("V1.3.0"));
    ASSERT_TRUE(camera.state);
    camera.state->setProvisionSettings(QJsonObject{{"provision_mode", "Auto"}, {"provision_server_url", ""},
                                                   {"provision_username", ""}, {"provision_server_type", ""}});
    QOVAProvisionServerView *view = openProvisioning(QStringLiteral("VS14"));
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return view->dhcpEditor() && view->dhcpEditor()->isVisible(); }));
    EXPECT_EQ(view->dhcpEditor()->stringValue(), QString());
    shot(mainWindow(), QStringLiteral("provision_server_device_no_dhcp_option"));

    choose(view->modeSelectButton(), qtTrId("STRING_AUTO"));
    ASSERT_FALSE(view->provisionSaveButton()->disabled());
    click(view->provisionSaveButton());
    ASSERT_TRUE(waitUntil([&] { return shown.has(true, qtTrId("NOTIFICATION_TIP_SAVE_SUCCESSED")); }));
    // An option would be kept back at Save for its short (scaled) pause and
    // go once the settings went: that pause has run out, and the device has
    // answered whatever was sent to it since.
    ASSERT_TRUE(runTimersStartedBefore(platform::scaledMs(10)));
    ASSERT_TRUE(answeredSoFar(QStringLiteral("VS14")));
    EXPECT_EQ(provisionMessages(camera), QStringList({"22", "22", "34"}));
    EXPECT_FALSE(camera.state->provisionSettings().contains("provision_dhcp_opt"));
    EXPECT_EQ(camera.state->provisionSettings().value("provision_mode"), QJsonValue("Auto"));
}

// A Save pressed again while one is out is told that one is under way and
// changes nothing: the DHCP option that follows the first Save stays its
// own, and goes once its settings are taken; the settings are written once.
// (The second press comes before the first's option has left the page.)
TEST_F(ProvisionServerDevicePageTest, ASavePressedWhileOneIsOutIsToldAndLeavesTheFirstItsOption)
{
    SimHandle camera = plugDevice(sim::Family::Vasko, QStringLiteral("VS15"), QStringLiteral("V1.3.0"));
    ASSERT_TRUE(camera.state);
    camera.state->setProvisionSettings(QJsonObject{{"provision_mode", "Auto"}, {"provision_dhcp_opt", 150},
                                                   {"provision_server_url", ""}, {"provision_username", ""},
                                                   {"provision_server_type", ""}});
    QOVAProvisionServerView *view = openProvisioning(QStringLiteral("VS15"));
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return view->dhcpEditor() && view->dhcpEditor()->stringValue() == "150"; }));
    choose(view->modeSelectButton(), qtTrId("STRING_AUTO"));
    type(view->dhcpEditor(), QStringLiteral("171"));
    ASSERT_FALSE(view->provisionSaveButton()->disabled());
    // The device holds its answer to the settings until the test lets it go.
    sim::SimFaults held;
    held.holdMethod = QStringLiteral("PUT");
    held.holdUrl = QStringLiteral("provision_server");
    camera.device->setFaults(held);
    shown.clear();
    view->saveProvisionSetting();
    view->saveProvisionSetting();
    ASSERT_TRUE(waitUntil([&] { return shown.count(qtTrId("NOTIFICATION_TIP_REQUEST_UNDER_WAY")) == 1; }))
        << qPrintable(shown.describe());
    ASSERT_TRUE(waitUntil([&] { return provisionMessages(camera).contains(QStringLiteral("34")); }));
    shot(mainWindow(), QStringLiteral("provision_server_device_save_under_way"));

    camera.device->clearFaults();
    camera.device->releaseDelayedReplies();
    // The first Save ends as its own: its settings, then its option.
    ASSERT_TRUE(waitUntil([&] { return provisionMessages(camera).contains(QStringLiteral("65")); }))
        << qPrintable(provisionMessages(camera).join(QLatin1Char(' ')));
    ASSERT_TRUE(waitUntil([&] {
        return camera.state->provisionSettings().value("provision_dhcp_opt") == QJsonValue(171);
    }));
    ASSERT_TRUE(waitUntil([&] { return shown.has(true, qtTrId("NOTIFICATION_TIP_SAVE_SUCCESSED")); }))
        << qPrintable(shown.describe());
    EXPECT_EQ(provisionMessages(camera), QStringList({"22", "22", "34", "65"}));
    QJsonObject sent;
    for (const sim::SimReceivedRequest &request : camera.device->receivedRequests()) {
        if (QJsonDocument::fromJson(request.head).object().value("msg_id").toString() == QLatin1String("65"))
            sent = QJsonDocument::fromJson(request.body).object();
    }
    EXPECT_EQ(sent.value("provision_dhcp_opt"), QJsonValue(171));
    EXPECT_EQ(shown.count(qtTrId("NOTIFICATION_TIP_REQUEST_UNDER_WAY")), 1) << qPrintable(shown.describe());
}
