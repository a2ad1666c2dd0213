// The video bar's Wi-Fi page and the network camera's network page on the
// real application: simulated devices, real clicks, the requests the devices
// actually receive.

#include "device/DevicePageTestSupport.h"
#include "device/QOVAStatusBaseView.h"

#include "ITSwitch.h"
#include "QOVAButton.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"
#include "QOVANavigationView.h"
#include "QOVAPopUpButton.h"
#include "QOVAReadGate.h"
#include "QOVASecureTextView.h"
#include "QOVATextField.h"
#include "OpenList.h"
#include "ToastRecorder.h"

#include "QOVA8021xEthernetWindow.h"
#include "QOVAIPV4Window.h"
#include "QOVANetworkView.h"
#include "QOVAWiFISettingsView.h"
#include "QOVAWiFiEAPWindow.h"
#include "QOVAWiFiSimpleWindow.h"
#include "QOVAWifiManageWindow.h"

#include "QOVAOpenPanel.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QWindow>
#include <QChildEvent>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QJsonArray>
#include <QPointer>

#include <functional>
#include <QPushButton>
#include <QTimer>

#include "Ethernet802_1_xModel.h"
#include "IPV4SettingModel.h"

using namespace devicetest;

namespace {

struct Sent {
    int msgId = 0;
    QString method;
    QJsonObject body;
};

// The requests of one resource a device received, with their bodies.
QList<Sent> sentTo(const SimHandle &handle, const QString &url)
{
    QList<Sent> out;
    for (const sim::SimReceivedRequest &request : handle.device->receivedRequests()) {
        const QJsonObject head = QJsonDocument::fromJson(request.head).object();
        if (head.value(QStringLiteral("url")).toString() != url)
            continue;
        Sent sent;
        sent.msgId = head.value(QStringLiteral("msg_id")).toVariant().toString().toInt();
        sent.method = head.value(QStringLiteral("method")).toString();
        sent.body = QJsonDocument::fromJson(request.body).object();
        out << sent;
    }
    return out;
}

QList<QJsonObject> joinsSent(const SimHandle &handle)
{
    QList<QJsonObject> joins;
    for (const Sent &sent : sentTo(handle, QStringLiteral("wifi"))) {
        if (sent.body.value(QStringLiteral("wifi_action")) == QJsonValue(QStringLiteral("connect")) && sent.msgId == 8)
            joins << sent.body.value(QStringLiteral("wifi_connect_param")).toObject();
    }
    return joins;
}

// The starts of a status row's animation, each with what the row's label
// said as it started (the image makes a timer for each start, and the row
// sets its label first). A loaded machine may take a state's start and its
// end in one turn of the event loop, so sampling the row could miss a state
// it did show.
class AnimationStarts : public QObject {
public:
    AnimationStarts(QOVALabel *label, QOVAImageView *image) : m_label(label), m_image(image)
    {
        image->installEventFilter(this);
    }
    QStringList labelAtStart;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The child is not a QTimer yet while its base is being made.
        if (watched == m_image && event->type() == QEvent::ChildAdded && m_label
            && !static_cast<QChildEvent *>(event)->child()->isWidgetType())
            labelAtStart << m_label->stringValue();
        return false;
    }

private:
    QPointer<QOVALabel> m_label;
    QPointer<QOVAImageView> m_image;
};

template <typename Window>
QList<Window *> shownWindows(QWidget *main)
{
    QList<Window *> out;
    for (Window *window : main->findChildren<Window *>()) {
        if (window->isVisible())
            out << window;
    }
    return out;
}

void pick(QOVAPopUpButton *popup, const QString &title)
{
    const int index = popup->findText(title, Qt::MatchExactly);
    ASSERT_GE(index, 0) << qPrintable(title) << " not in " << qPrintable(popup->itemTitles().join(u','));
    popup->setCurrentIndex(index);
    emit popup->activated(index);
}

class NetworkPagesTest : public DevicePageFixture {
protected:
    QOVAWiFISettingsView *openWifiPage(const QString &serial)
    {
        if (!openDevicePage(serial))
            return nullptr;
        return qobject_cast<QOVAWiFISettingsView *>(
            openPage("STRING_ADMIN_SETTINGS", "STRING_WIFI_SETTINGS", "wifiSettignsView"));
    }

    QOVANetworkView *openNetworkPage(const QString &serial)
    {
        if (!openDevicePage(serial))
            return nullptr;
        clickTab("STRING_ADMIN_SETTINGS");
        // The group's rows come once the device has answered the password
        // question.
        if (!waitUntil([&] { return entryCell("STRING_NETWORK_SETTINGS") != nullptr; }))
            return nullptr;
        clickEntry("STRING_NETWORK_SETTINGS");
        waitUntil([&] { return page()->currentGetter() == QLatin1String("networkView"); });
        return qobject_cast<QOVANetworkView *>(page()->currentView());
    }

    void clickButton(QOVAButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        waitUntil([] { return false; }, 30);
    }

    void leaveToStatus()
    {
        clickTab("STRING_STATUS");
        waitUntil([&] { return page()->currentGetter() == QLatin1String("statusInfoView"); });
    }
};

// The user's road: Wi-Fi on, a network listed on two bands picked, one join
// window, one join with the 13 keys, the device connects and the page shows
// it, then the network is forgotten from the saved networks.
TEST_F(NetworkPagesTest, JoinAndForgetANetworkListedOnTwoBands)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "WIFI1");
    QOVAWiFISettingsView *wifi = openWifiPage("WIFI1");
    ASSERT_TRUE(wifi);
    ASSERT_TRUE(waitUntil([&] { return wifi->wifiEnableSwitch()->checked(); }));
    ASSERT_TRUE(waitUntil([&] { return wifi->wifiSelectButton()->count() > 1; }));
    const QStringList titles = wifi->wifiSelectButton()->itemTitles();
    EXPECT_EQ(titles.first(), qtTrId("STRING_NONE"));
    EXPECT_EQ(titles.count(QStringLiteral("Meeting Room")), 1);
    EXPECT_TRUE(titles.contains(QStringLiteral("Café Zürich ☕")));
    shot(mainWindow(), QStringLiteral("wifi_page"));

    pick(wifi->wifiSelectButton(), QStringLiteral("Meeting Room"));
    const auto windows = shownWindows<QOVAWiFiSimpleWindow>(mainWindow());
    ASSERT_EQ(windows.size(), 1);
    QOVAWiFiSimpleWindow *join = windows.first();
    EXPECT_EQ(join->encryptionType(), QStringLiteral("PSK"));
    EXPECT_EQ(join->size(), QSize(440, 280));
    EXPECT_TRUE(join->joinButton()->disabled());
    QTest::keyClicks(join->pwdTextView()->securePwdTextField(), QStringLiteral("pw 12345678"));
    EXPECT_FALSE(join->joinButton()->disabled());
    shot(mainWindow(), QStringLiteral("wifi_simple_window"));
    clickButton(join->joinButton());

    ASSERT_TRUE(waitUntil([&] { return wifi->wifiPromptLabel()->stringValue().startsWith(qtTrId("STRING_CONNECTED")); }));
    const QList<QJsonObject> joins = joinsSent(bar);
    ASSERT_EQ(joins.size(), 1);
    EXPECT_EQ(QJsonDocument(joins.first()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"anonymousIdentity":"","dhcp":1,"dns1":"","dns2":"","eapMethod":"","gateway":"",)"
                         R"("identity":"","ip_address":"","password":"pw 12345678","phase2":"","securityType":"PSK",)"
                         R"("ssid":"Meeting Room","subnet_mask":""})"));
    EXPECT_EQ(wifi->wifiPromptLabel()->stringValue(),
              qtTrId("STRING_CONNECTED") + QStringLiteral("  |  ") + sim::SimCatalogueRequestHandler::wifiAddressOf("WIFI1"));
    EXPECT_EQ(bar.state->connectedSsid(), QStringLiteral("Meeting Room"));
    ASSERT_TRUE(waitUntil([&] { return wifi->wifiSelectButton()->itemText(0) == QStringLiteral("Meeting Room"); }));
    EXPECT_EQ(wifi->wifiSelectButton()->itemTitles().count(QStringLiteral("Meeting Room")), 1);
    shot(mainWindow(), QStringLiteral("wifi_page_connected"));

    clickButton(wifi->joinWiFiButton());
    const auto manage = shownWindows<QOVAWifiManageWindow>(mainWindow());
    ASSERT_EQ(manage.size(), 1);
    ASSERT_TRUE(waitUntil([&] { return manage.first()->cells().size() == 1; }));
    EXPECT_EQ(manage.first()->size(), QSize(420, 300));
    shot(mainWindow(), QStringLiteral("wifi_manage_window"));
    manage.first()->cells().first()->deleteButton()->click();
    ASSERT_TRUE(waitUntil([&] { return bar.state->savedSsids().isEmpty(); }));
    EXPECT_TRUE(manage.first()->cells().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return wifi->wifiPromptLabel()->stringValue() == qtTrId("STRING_DISCONNECTED"); }));
    EXPECT_EQ(wifi->wifiSelectButton()->itemText(0), qtTrId("STRING_NONE"));
}

// Each Delete of the saved networks is a forget of its own: a second one
// pressed while the first is out goes out too, and both networks are
// forgotten on the device, not only in the window.
TEST_F(NetworkPagesTest, ForgettingASecondNetworkWhileTheFirstIsOutForgetsBoth)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "WIFI3");
    bar.state->setSavedSsids({QStringLiteral("Meeting Room"), QStringLiteral("Lab")});
    QOVAWiFISettingsView *wifi = openWifiPage("WIFI3");
    ASSERT_TRUE(wifi);
    ASSERT_TRUE(waitUntil([&] { return wifi->wifiSelectButton()->count() > 1; }));
    clickButton(wifi->joinWiFiButton());
    const auto manage = shownWindows<QOVAWifiManageWindow>(mainWindow());
    ASSERT_EQ(manage.size(), 1);
    ASSERT_TRUE(waitUntil([&] { return manage.first()->cells().size() == 2; }));

    // The device keeps the first forget's answer back until the test lets it go.
    sim::SimFaults faults;
    faults.holdMethod = QStringLiteral("PUT");
    faults.holdUrl = QStringLiteral("wifi");
    bar.device->setFaults(faults);
    const int sent = requestCount(bar, "wifi");
    manage.first()->cells().first()->deleteButton()->click();
    ASSERT_TRUE(waitUntil([&] { return requestCount(bar, "wifi") == sent + 1; }));
    ASSERT_TRUE(runPostedEvents());
    ASSERT_FALSE(manage.first()->cells().isEmpty());
    manage.first()->cells().last()->deleteButton()->click();
    ASSERT_TRUE(runPostedEvents());
    bar.device->clearFaults();
    bar.device->releaseDelayedReplies();
    EXPECT_TRUE(waitUntil([&] { return bar.state->savedSsids().isEmpty(); }))
        << qPrintable(bar.state->savedSsids().join(QLatin1Char('|')));
    EXPECT_EQ(requestCount(bar, "wifi"), sent + 2);
}

// Once the Wi-Fi page says Connected, the status page shows the joined
// network's signal too, not the no-Wi-Fi icon.
TEST_F(NetworkPagesTest, AfterAJoinTheStatusPageShowsTheSignal)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "WIFI2");
    ASSERT_TRUE(openDevicePage("WIFI2"));
    QOVAStatusBaseView *status = page()->statusInfoView();
    ASSERT_TRUE(status);
    ASSERT_TRUE(waitUntil([&] { return status->deviceWifiIcon()->imageName() == QLatin1String("icon_wifi_disconnect"); }));

    QOVAWiFISettingsView *wifi = openWifiPage("WIFI2");
    ASSERT_TRUE(wifi);
    ASSERT_TRUE(waitUntil([&] { return wifi->wifiSelectButton()->count() > 1; }));
    pick(wifi->wifiSelectButton(), QStringLiteral("Meeting Room"));
    const auto windows = shownWindows<QOVAWiFiSimpleWindow>(mainWindow());
    ASSERT_EQ(windows.size(), 1);
    QTest::keyClicks(windows.first()->pwdTextView()->securePwdTextField(), QStringLiteral("pw 12345678"));
    clickButton(windows.first()->joinButton());
    ASSERT_TRUE(waitUntil([&] { return wifi->wifiPromptLabel()->stringValue().startsWith(qtTrId("STRING_CONNECTED")); }));

    clickTab("STRING_STATUS");
    ASSERT_TRUE(waitUntil([&] { return page()->currentView() == page()->statusInfoView(); }));
    status = page()->statusInfoView();
    EXPECT_TRUE(waitUntil([&] { return status->deviceWifiIcon()->imageName() == QLatin1String("icon_wifi_good"); }))
        << qPrintable(status->deviceWifiIcon()->imageName());
    EXPECT_EQ(status->ipAddressLabel()->stringValue(), sim::SimCatalogueRequestHandler::wifiAddressOf("WIFI2"));
    shot(mainWindow(), QStringLiteral("status_page_after_wifi_join"));
}

// Each kind of scanned network opens its own window, once; a type no window
// knows is joined with a password. The list draws the lock exactly on the
// networks whose window asks for a key.
TEST_F(NetworkPagesTest, PickingEachKindOfNetworkOpensTheRightWindowOnce)
{
    plugDevice(sim::Family::Orbrin, "WIFI2");
    QOVAWiFISettingsView *wifi = openWifiPage("WIFI2");
    ASSERT_TRUE(wifi);
    ASSERT_TRUE(waitUntil([&] { return wifi->wifiSelectButton()->count() > 1; }));
    const struct {
        const char *ssid;
        const char *simpleType;   // none: the enterprise window
    } cases[] = {{"Lobby", "None"}, {"Guest", "None"}, {"Meeting Room", "PSK"}, {"Studio", "PSK"}, {"Corporate", nullptr}};
    // The pictures are drawn while the list is open.
    QOVAPopUpButton *list = wifi->wifiSelectButton();
    list->showPopup();
    ASSERT_TRUE(waitUntil([&] { return list->view()->isVisible(); }));
    const auto picture = [](const char *name) {
        return QIcon(QOVAImageView::imagePath(QLatin1String(name))).pixmap(16).toImage();
    };
    const QImage openPicture = picture("icon-wifi-trans-security");
    const QImage lockPicture = picture("icon-wifi-security");
    ASSERT_NE(openPicture, lockPicture);
    QHash<QString, QImage> drawn;
    for (const auto &c : cases) {
        const int at = list->findText(QString::fromUtf8(c.ssid), Qt::MatchExactly);
        ASSERT_GE(at, 0) << c.ssid;
        drawn.insert(QString::fromUtf8(c.ssid), list->itemIcon(at).pixmap(16).toImage());
    }
    list->hidePopup();
    ASSERT_TRUE(waitUntil([&] { return !list->view()->isVisible(); }));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ssid);
        const bool open = c.simpleType && QLatin1String(c.simpleType) == QLatin1String("None");
        EXPECT_EQ(drawn.value(QString::fromUtf8(c.ssid)), open ? openPicture : lockPicture)
            << (open ? "drawn locked" : "drawn open");
        pick(wifi->wifiSelectButton(), QString::fromUtf8(c.ssid));
        const auto simple = shownWindows<QOVAWiFiSimpleWindow>(mainWindow());
        const auto eap = shownWindows<QOVAWiFiEAPWindow>(mainWindow());
        if (c.simpleType) {
            ASSERT_EQ(simple.size(), 1);
            EXPECT_TRUE(eap.isEmpty());
            EXPECT_EQ(simple.first()->encryptionType(), QLatin1String(c.simpleType));
            EXPECT_EQ(simple.first()->joinButton()->disabled(), QLatin1String(c.simpleType) != QLatin1String("None"));
            clickButton(simple.first()->cancelButton());
        } else {
            ASSERT_EQ(eap.size(), 1);
            EXPECT_TRUE(simple.isEmpty());
            clickButton(eap.first()->cancelButton());
        }
        // Cancelling puts the connected network (none here) back on top.
        EXPECT_EQ(wifi->wifiSelectButton()->titleOfSelectedItem(), qtTrId("STRING_NONE"));
    }
}

// The list is refreshed a few times while the page shows, often while the
// user walks it by keys: a refresh keeps the row they are on, and Return
// picks that network, not the first row the refresh put back.
TEST_F(NetworkPagesTest, AListRefreshKeepsTheRowTheUserIsOn)
{
    ScopedTimeScale scale(0.1);
    SimHandle bar = plugDevice(sim::Family::Orbrin, "WIFI9");
    QOVAWiFISettingsView *wifi = openWifiPage("WIFI9");
    ASSERT_TRUE(wifi);
    QOVAPopUpButton *list = wifi->wifiSelectButton();
    const QString listUrl = QStringLiteral("wifi_available_ssid");
    ASSERT_TRUE(waitUntil([&] { return list->count() > 1 && !wifi->isListRefreshRunning(); }));
    ASSERT_TRUE(answeredSoFar(QStringLiteral("WIFI9")));

    QAbstractItemView *rows = testsupport::walkOpenListTo(list, QStringLiteral("Corporate"));
    ASSERT_TRUE(rows) << "the keys never reached Corporate in the open list";

    const int before = requestCount(bar, listUrl);
    wifi->getOrbrinWiFiList();
    ASSERT_TRUE(waitUntil([&] { return requestCount(bar, listUrl) > before; }));
    ASSERT_TRUE(answeredSoFar(QStringLiteral("WIFI9")));
    ASSERT_TRUE(rows->isVisible());
    EXPECT_EQ(rows->currentIndex().data().toString(), QLatin1String("Corporate"));
    shot(rows->window(), QStringLiteral("wifi_list_row_kept_after_refresh"));

    QTest::keyClick(rows, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !shownWindows<QOVAWiFiEAPWindow>(mainWindow()).isEmpty(); }))
        << "Return picked " << qPrintable(list->currentText());
    clickButton(shownWindows<QOVAWiFiEAPWindow>(mainWindow()).first()->cancelButton());
}

// A network picked by keys, its join window cancelled, is picked again by
// the same keys with no refresh of the list between: the keys start from
// what the drop-down shows again ("None"), not from the row the first walk
// left the list on, and the join window opens again.
TEST_F(NetworkPagesTest, ANetworkPickedAgainByKeysOpensItsWindowAgain)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "WIFI10");
    QOVAWiFISettingsView *wifi = openWifiPage("WIFI10");
    ASSERT_TRUE(wifi);
    QOVAPopUpButton *list = wifi->wifiSelectButton();
    ASSERT_TRUE(waitUntil([&] { return list->count() > 1 && !wifi->isListRefreshRunning(); }));
    ASSERT_TRUE(answeredSoFar(QStringLiteral("WIFI10")));
    QAbstractItemView *rows = list->view();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Down until the row is Corporate (the first Down opens the list),
        // then Return.
        mainWindow()->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == mainWindow(); }));
        list->setFocus(Qt::TabFocusReason);
        const auto key = [&](Qt::Key k) { QTest::keyClick(rows->isVisible() ? rows : static_cast<QWidget *>(list), k); };
        for (int i = 0; i < 12 && rows->currentIndex().data().toString() != QLatin1String("Corporate"); ++i)
            key(Qt::Key_Down);
        key(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return !shownWindows<QOVAWiFiEAPWindow>(mainWindow()).isEmpty(); }))
            << "the keys left the list on " << qPrintable(rows->currentIndex().data().toString()) << ", open: "
            << rows->isVisible();
        clickButton(shownWindows<QOVAWiFiEAPWindow>(mainWindow()).first()->cancelButton());
        ASSERT_TRUE(waitUntil([&] { return shownWindows<QOVAWiFiEAPWindow>(mainWindow()).isEmpty(); }));
        EXPECT_EQ(list->titleOfSelectedItem(), qtTrId("STRING_NONE"));
    }
    EXPECT_FALSE(wifi->isListRefreshRunning());
}

// A refresh run asks for the list exactly four times and stops; leaving
// stops it and the event handlers, and coming back starts a fresh run.
TEST_F(NetworkPagesTest, ListRefreshMakesFourRequestsPerRunAndStopsOnLeaving)
{
    // The leave below must come between two requests 4 s apart: at a tenth
    // of real time that gap is 400 ms, more than a loaded machine pauses.
    ScopedTimeScale scale(0.1);
    SimHandle bar = plugDevice(sim::Family::Orbrin, "WIFI3");
    QOVAWiFISettingsView *wifi = openWifiPage("WIFI3");
    ASSERT_TRUE(wifi);
    const QString list = QStringLiteral("wifi_available_ssid");
    ASSERT_TRUE(waitUntil([&] { return requestCount(bar, list) == 4 && !wifi->isListRefreshRunning(); }));
    // No fifth request: the run's timer has stopped, and the last answer's
    // end (heard by now) starts it no more.
    ASSERT_TRUE(answeredSoFar(QStringLiteral("WIFI3")));
    EXPECT_FALSE(wifi->isListRefreshRunning());
    EXPECT_EQ(requestCount(bar, list), 4);

    // Leave after two requests of a new run, then come back.
    wifi->getOrbrinWiFiList();
    ASSERT_TRUE(waitUntil([&] { return requestCount(bar, list) == 6; }));
    leaveToStatus();
    EXPECT_FALSE(wifi->isListRefreshRunning());
    EXPECT_EQ(wifi->timerCount(), 0);
    EXPECT_FALSE(wifi->isObservingNotifications());
    ASSERT_TRUE(answeredSoFar(QStringLiteral("WIFI3")));
    EXPECT_FALSE(wifi->isListRefreshRunning());
    EXPECT_EQ(requestCount(bar, list), 6);

    clickTab("STRING_ADMIN_SETTINGS");
    clickEntry("STRING_WIFI_SETTINGS");
    ASSERT_TRUE(waitUntil([&] { return wifi->isListRefreshRunning(); }));
    EXPECT_TRUE(wifi->isObservingNotifications());
    ASSERT_TRUE(waitUntil([&] { return requestCount(bar, list) == 10 && !wifi->isListRefreshRunning(); }));
    ASSERT_TRUE(answeredSoFar(QStringLiteral("WIFI3")));
    EXPECT_FALSE(wifi->isListRefreshRunning());
    EXPECT_EQ(requestCount(bar, list), 10);
}

// The connected network's name as the device sends its bytes.
TEST_F(NetworkPagesTest, ConnectedNameIsDecodedFromTheBytesPresent)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "WIFI4");
    QOVAWiFISettingsView *wifi = openWifiPage("WIFI4");
    ASSERT_TRUE(wifi);
    const struct {
        const char *name;
        QJsonArray buf;
        int count;
        std::optional<QString> shown;
    } cases[] = {
        {"count within buf", QJsonArray{0x47, 0x75, 0x65, 0x73, 0x74, 0, 0}, 5, QStringLiteral("Guest")},
        {"count beyond buf", QJsonArray{0x47, 0x75, 0x65}, 40, QStringLiteral("Gue")},
        {"invalid UTF-8", QJsonArray{0x47, 0xff, 0x75}, 3, QStringLiteral("G\uFFFDu")},
        {"markup", QJsonArray{0x3c, 0x62, 0x3e, 0x78}, 4, QStringLiteral("<b>x")},
        {"entry out of range", QJsonArray{0x47, 300}, 2, std::nullopt},
    };
    QOVAIOManager::usbManagerShared()->connectDeviceSpecficWifi(QOVAActionTicket::unowned("test"), QJsonObject{{"ssid", "Guest"}}, bar.device->serialNumber(), {}, {});
    ASSERT_TRUE(waitUntil([&] { return bar.state->connectedSsid() == QLatin1String("Guest"); }));
    // The join's own events are over before the names are tried.
    ASSERT_TRUE(waitUntil([&] { return wifi->ssid() == QStringLiteral("Guest"); }));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bar.state->setWifiStatusOctets(QJsonObject{{"buf", c.buf}, {"count", c.count}});
        wifi->setSsid(QStringLiteral("before"));
        const int before = requestCount(bar, QStringLiteral("wifi_status"));
        wifi->delegate()->wifiStatus(wifi);
        ASSERT_TRUE(waitUntil([&] { return requestCount(bar, QStringLiteral("wifi_status")) > before && wifi->ssid() != QStringLiteral("before"); }));
        EXPECT_EQ(wifi->ssid(), c.shown);
    }
}

// The device's events: connecting animates the picture; connected asks the
// status again, which ends the animation.
TEST_F(NetworkPagesTest, JoinEventsDriveTheConnectingAnimationAndTheStatus)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "WIFI5");
    QOVAWiFISettingsView *wifi = openWifiPage("WIFI5");
    ASSERT_TRUE(wifi);
    ASSERT_TRUE(waitUntil([&] { return requestCount(bar, QStringLiteral("wifi_status")) == 1; }));
    bar.state->setWifiJoin(sim::SimCatalogueRequestHandler::WifiJoin::FailsLater);
    {
        AnimationStarts starts(wifi->wifiPromptLabel(), wifi->wifiPromptImageView());
        wifi->delegate()->connectWifiWithNetWorkName(QJsonObject{{"ssid", "Lobby"}});
        ASSERT_TRUE(waitUntil([&] {
            return !starts.labelAtStart.isEmpty()
                   && wifi->wifiPromptLabel()->stringValue() == qtTrId("STRING_DISCONNECTED");
        }));
        // Connecting with its animation, then the failure.
        EXPECT_EQ(starts.labelAtStart, QStringList{qtTrId("STRING_CONNECTING")});
    }
    EXPECT_EQ(wifi->wifiPromptLabel()->stringValue(), qtTrId("STRING_DISCONNECTED"));
    EXPECT_FALSE(wifi->wifiPromptImageView()->animationImages().has_value());

    bar.state->setWifiJoin(sim::SimCatalogueRequestHandler::WifiJoin::Succeeds);
    wifi->delegate()->connectWifiWithNetWorkName(QJsonObject{{"ssid", "Lobby"}});
    ASSERT_TRUE(waitUntil([&] { return requestCount(bar, QStringLiteral("wifi_status")) == 2; }));
    ASSERT_TRUE(waitUntil([&] { return wifi->wifiPromptLabel()->stringValue().startsWith(qtTrId("STRING_CONNECTED")); }));
    EXPECT_FALSE(wifi->wifiPromptImageView()->animationImages().has_value());

    // A refused join shows the failure toast; nothing else changes.
    bar.state->setWifiJoin(sim::SimCatalogueRequestHandler::WifiJoin::Refused);
    wifi->delegate()->connectWifiWithNetWorkName(QJsonObject{{"ssid", "Guest"}});
    EXPECT_TRUE(waitUntil([&] { return logText().contains(QStringLiteral("Connect WiFi Failure, reason is")); }));
    EXPECT_EQ(bar.state->connectedSsid(), QStringLiteral("Lobby"));
}

// An enterprise join (the EAP window's) that ends connected is said once,
// under the device, as its failure is; an auto-connect flip says nothing.
TEST_F(NetworkPagesTest, AJoinThatConnectsIsSaidWithItsDevice)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "WIFI6");
    QOVAWiFISettingsView *wifi = openWifiPage("WIFI6");
    ASSERT_TRUE(wifi);
    ASSERT_TRUE(waitUntil([&] { return requestCount(bar, QStringLiteral("wifi_status")) == 1; }));
    bar.state->setWifiJoin(sim::SimCatalogueRequestHandler::WifiJoin::Succeeds);
    testsupport::ToastRecorder toasts;
    wifi->delegate()->connectWifiWithNetWorkName(QJsonObject{{"ssid", "Lab EAP"}, {"securityType", "802.1 x EAP"},
                                                              {"eapMethod", "PEAP"}, {"identity", "alice"},
                                                              {"password", "s3cret"}});
    ASSERT_TRUE(waitUntil([&] { return wifi->wifiPromptLabel()->stringValue().startsWith(qtTrId("STRING_CONNECTED")); }));
    const QString said = qtTrId("NOTIFICATION_WIFI_JOINED").arg(QStringLiteral("Lab EAP"));
    ASSERT_TRUE(waitUntil([&] { return toasts.has(true, said); })) << qPrintable(toasts.describe());
    EXPECT_EQ(toasts.count(said), 1);
    EXPECT_FALSE(toasts.subjectsOf(said).value(0).isEmpty()) << "said without its device";

    toasts.clear();
    wifi->delegate()->connectWifiWithNetWorkName(QJsonObject{{"auto_connect", false}});
    ASSERT_TRUE(waitUntil([&] { return joinsSent(bar).last() == QJsonObject{{"auto_connect", false}}; }));
    ASSERT_TRUE(waitUntil([&] { return logText().count(QStringLiteral("Connect WiFi Success!")) == 2; }));
    ASSERT_TRUE(runPostedEvents());
    EXPECT_TRUE(toasts.isEmpty()) << qPrintable(toasts.describe());
}

// Switching Wi-Fi off and on through the switch; auto-connect as a boolean.
TEST_F(NetworkPagesTest, WifiSwitchAndAutoConnectReachTheDevice)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "WIFI6");
    QOVAWiFISettingsView *wifi = openWifiPage("WIFI6");
    ASSERT_TRUE(wifi);
    ASSERT_TRUE(waitUntil([&] { return wifi->wifiEnableSwitch()->checked() && wifi->autoConnectEnableSwitch()->checked(); }));
    click(wifi->autoConnectEnableSwitch());
    ASSERT_TRUE(waitUntil([&] { return !bar.state->wifiAutoConnect(); }));
    EXPECT_EQ(joinsSent(bar).last(), (QJsonObject{{"auto_connect", false}}));
    EXPECT_EQ(wifi->autoConnectReminderLabel()->stringValue(), qtTrId("STRING_OFF"));

    click(wifi->wifiEnableSwitch());
    ASSERT_TRUE(waitUntil([&] { return !bar.state->wifiEnabled(); }));
    ASSERT_TRUE(waitUntil([&] { return !wifi->wifiSelectButton()->isEnabled(); }));
    EXPECT_EQ(wifi->wifiSelectButton()->itemTitles(), QStringList{qtTrId("STRING_NONE")});
    EXPECT_EQ(wifi->wifiStatusReminderLabel()->stringValue(), qtTrId("STRING_OFF"));
    // Off: the links open nothing, even before the device answers.
    wifi->joinOtherNetWork();
    wifi->clickManageWiFiButton();
    EXPECT_TRUE(shownWindows<QOVAWifiBaseWindow>(mainWindow()).isEmpty());

    click(wifi->wifiEnableSwitch());
    ASSERT_TRUE(waitUntil([&] { return bar.state->wifiEnabled() && wifi->wifiSelectButton()->isEnabled(); }));
    ASSERT_TRUE(waitUntil([&] { return wifi->wifiSelectButton()->count() > 1; }));
}

// The network camera: Ethernet on, a static address and 802.1X, each read
// back after leaving the page and coming back.
TEST_F(NetworkPagesTest, VaskoNetworkPageSetsEthernetStaticAddressAnd8021X)
{
    SimHandle cam = plugDevice(sim::Family::Vasko, "NET1");
    QOVANetworkView *net = openNetworkPage("NET1");
    ASSERT_TRUE(net);
    ASSERT_TRUE(waitUntil([&] { return requestCount(cam, QStringLiteral("network_status")) >= 1; }));
    EXPECT_TRUE(net->isPolling());
    // The mode can be changed once the device's status is in.
    ASSERT_TRUE(waitUntil([&] { return net->networkModeSelectedButton()->isEnabled(); }));
    shot(mainWindow(), QStringLiteral("network_page"));

    // The port off first, so that Ethernet is a real change.
    pick(net->networkModeSelectedButton(), qtTrId("STRING_NONE"));
    ASSERT_TRUE(waitUntil([&] { return sentTo(cam, QStringLiteral("network")).size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return net->isPolling() && !net->ethernetIPV4SettingButton()->isEnabled(); }));
    EXPECT_EQ(sentTo(cam, QStringLiteral("network")).first().body, (QJsonObject{{"network_mode", "None"}}));
    shot(mainWindow(), QStringLiteral("network_page_none"));

    // A pick stops the poll; the reply restarts it, without a second timer.
    pick(net->networkModeSelectedButton(), qtTrId("STRING_ETHERNET"));
    EXPECT_FALSE(net->isPolling());
    ASSERT_TRUE(waitUntil([&] { return net->isPolling(); }));
    const QList<Sent> modes = sentTo(cam, QStringLiteral("network"));
    ASSERT_EQ(modes.size(), 2);
    EXPECT_EQ(modes.last().msgId, 38);
    EXPECT_EQ(modes.last().body, (QJsonObject{{"network_mode", "Ethernet"}}));
    net->restartNetworkTimer();
    EXPECT_EQ(net->findChildren<QTimer *>().size(), 1);
    // Shown with Ethernet; usable once the page's read has answered.
    ASSERT_TRUE(waitUntil([&] {
        return net->ethernetIPV4SettingButton()->isVisible() && net->ethernetIPV4SettingButton()->isEnabled();
    }));
    ASSERT_TRUE(waitUntil([&] { return net->networkPromptLabel()->stringValue().startsWith(qtTrId("STRING_CONNECTED")); }));
    EXPECT_EQ(net->statusLightColour(), QColor(0x39, 0xd7, 0x3c));
    shot(mainWindow(), QStringLiteral("network_page_ethernet"));

    clickButton(net->ethernetIPV4SettingButton());
    EXPECT_FALSE(net->isPolling());
    auto ipv4 = shownWindows<QOVAIPV4Window>(mainWindow());
    ASSERT_EQ(ipv4.size(), 1);
    ipv4.first()->setAnimationDuration(0);
    // The window fills itself from the stored settings on the event loop's
    // next turn; the user's choices come after that.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    pick(ipv4.first()->methodPopupButton(), qtTrId("STRING_STASTICS"));
    for (auto [field, text] : {std::pair{ipv4.first()->ipTextField(), "10.0.0.7"},
                               std::pair{ipv4.first()->netMaskTextField(), "255.255.255.0"},
                               std::pair{ipv4.first()->gatewayField(), "10.0.0.1"}}) {
        field->clear();
        QTest::keyClicks(field, QString::fromLatin1(text));
    }
    shot(mainWindow(), QStringLiteral("network_ipv4_window"));
    clickButton(ipv4.first()->joinButton());
    ASSERT_TRUE(waitUntil([&] { return sentTo(cam, QStringLiteral("network")).size() == 3; }));
    const Sent address = sentTo(cam, QStringLiteral("network")).last();
    EXPECT_EQ(address.msgId, 40);
    EXPECT_EQ(address.body.value("network_mode"), QJsonValue("Ethernet"));
    EXPECT_EQ(address.body.value("IPV4setting").toObject().value("main_ip_address"), QJsonValue("10.0.0.7"));
    EXPECT_EQ(address.body.value("IPV4setting").toObject().value("dhcp"), QJsonValue(0));
    ASSERT_TRUE(waitUntil([&] { return net->isPolling(); }));

    clickButton(net->ethernetSecuritySettingButton());
    auto security = shownWindows<QOVA8021xEthernetWindow>(mainWindow());
    ASSERT_EQ(security.size(), 1);
    EXPECT_FALSE(net->isPolling());
    QOVA8021xEthernetWindow *eap = security.first();
    pick(eap->securityButton(), QStringLiteral("802.1 x EAP"));
    pick(eap->eapButton(), QStringLiteral("PEAP"));
    QCoreApplication::processEvents();
    eap->identifyTextfield()->setFocus();
    QTest::keyClicks(eap->identifyTextfield(), QStringLiteral("alice"));
    eap->passwordTextfield()->securePwdTextField()->setFocus();
    QTest::keyClicks(eap->passwordTextfield()->securePwdTextField(), QStringLiteral("s3cret"));
    shot(mainWindow(), QStringLiteral("network_8021x_window"));
    clickButton(eap->saveButton());
    ASSERT_TRUE(waitUntil([&] { return sentTo(cam, QStringLiteral("network")).size() == 4; }));
    const QJsonObject sent8021x = sentTo(cam, QStringLiteral("network")).last().body.value("Security_802_1_x").toObject();
    EXPECT_EQ(sent8021x.value("identity"), QJsonValue("alice"));
    EXPECT_EQ(sent8021x.value("eapMethod"), QJsonValue("PEAP"));
    ASSERT_TRUE(waitUntil([&] { return net->isPolling(); }));

    // Leave and come back: the stored values are read back from the device.
    leaveToStatus();
    EXPECT_FALSE(net->isPolling());
    // Counted before the page is opened again: its first read may go out
    // (and be answered) within the click.
    const int asked = requestCount(cam, QStringLiteral("network_status"));
    clickTab("STRING_ADMIN_SETTINGS");
    clickEntry("STRING_NETWORK_SETTINGS");
    ASSERT_TRUE(waitUntil([&] { return requestCount(cam, QStringLiteral("network_status")) > asked; }));
    ASSERT_TRUE(waitUntil([&] { return net->ipv4SettingModel() && net->ipv4SettingModel()->main_ip_address == "10.0.0.7"; }));
    ASSERT_TRUE(waitUntil([&] { return net->eth802_1_xModel() && net->eth802_1_xModel()->identity == "alice"; }));
    EXPECT_EQ(net->eth802_1_xModel()->eapMethod, QStringLiteral("PEAP"));
    EXPECT_EQ(net->eth802_1_xModel()->securityType, QStringLiteral("802.1 x EAP"));
    EXPECT_EQ(net->networkPromptLabel()->stringValue(), qtTrId("STRING_CONNECTED") + QStringLiteral("  |  10.0.0.7"));
    EXPECT_EQ(net->networkModeSelectedButton()->itemText(0), qtTrId("STRING_ETHERNET"));

    // A reply arriving after the page is left leaves the poll stopped.
    leaveToStatus();
    net->restartNetworkTimer();
    EXPECT_FALSE(net->isPolling());
}

// Whichever way the user leaves the device, the network pages go with its
// page and nothing they started asks the device again.
TEST_F(NetworkPagesTest, LeavingTheDeviceEndsThePollAndTheListRefresh)
{
    struct Way {
        const char *label;
        std::function<void(const QString &serial)> leave;
    };
    const Way ways[] = {
        {"back to the device list", [this](const QString &) { delegate()->navigationView()->navigationPop(); }},
        {"another device", [this](const QString &) { openDevicePage("NETOTHER"); }},
        {"device removed", [this](const QString &serial) { unplug(serial); }},
    };
    plugDevice(sim::Family::Orbrin, "NETOTHER", "1.3.0.5");
    int round = 0;
    for (const Way &way : ways) {
        SCOPED_TRACE(way.label);
        const QString camSerial = QStringLiteral("NETCAM%1").arg(++round);
        const QString barSerial = QStringLiteral("NETBAR%1").arg(round);
        SimHandle cam = plugDevice(sim::Family::Vasko, camSerial);
        SimHandle bar = plugDevice(sim::Family::Orbrin, barSerial, "1.3.0.5");

        QPointer<QOVANetworkView> net = openNetworkPage(camSerial);
        ASSERT_TRUE(net);
        ASSERT_TRUE(waitUntil([&] { return net->isPolling(); }));
        way.leave(camSerial);
        ASSERT_TRUE(waitUntil([&] { return net.isNull(); }));
        const int polled = requestCount(cam, QStringLiteral("network_status"));

        QPointer<QOVAWiFISettingsView> wifi = openWifiPage(barSerial);
        ASSERT_TRUE(wifi);
        ASSERT_TRUE(waitUntil([&] { return requestCount(bar, QStringLiteral("wifi_available_ssid")) >= 1; }));
        ASSERT_TRUE(wifi->isListRefreshRunning());
        way.leave(barSerial);
        ASSERT_TRUE(waitUntil([&] { return wifi.isNull(); }));
        const int listed = requestCount(bar, QStringLiteral("wifi_available_ssid"));

        // Both pages are gone, and their timers with them; what was on its
        // way to a device still there has been answered and its end has run.
        for (const QString &serial : {camSerial, barSerial}) {
            if (bus()->device(serial)) {
                ASSERT_TRUE(answeredSoFar(serial));
            }
        }
        ASSERT_TRUE(runPostedEvents());
        EXPECT_EQ(requestCount(cam, QStringLiteral("network_status")), polled);
        EXPECT_EQ(requestCount(bar, QStringLiteral("wifi_available_ssid")), listed);
        for (const QString &serial : {camSerial, barSerial}) {
            if (bus()->device(serial))
                unplug(serial);
        }
    }
}

} // namespace

// The certificate chooser of the network windows is the main window's dialog,
// modal for it only, like every other dialog of the application.
TEST_F(NetworkPagesTest, TheCertificateChooserIsADialogOfTheMainWindow)
{
    QOVAOpenPanel::setShared(nullptr);
    std::optional<std::optional<QString>> answer;
    QOVAOpenPanel::shared().chooseFile([&](std::optional<QString> path) { answer = path; });
    QFileDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            dialog = qobject_cast<QFileDialog *>(w) && w->isVisible() ? qobject_cast<QFileDialog *>(w) : dialog;
        return dialog != nullptr;
    }));
    EXPECT_EQ(dialog->parentWidget(), mainWindow());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    ASSERT_TRUE(dialog->windowHandle());
    EXPECT_EQ(dialog->windowHandle()->transientParent(), mainWindow()->windowHandle());
    dialog->reject();
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, std::nullopt);
}

// The Wi-Fi switch ends as the user left it, the device holding the same:
// a status read the device's event asked for before the user's flip does
// not set the switch back, and a refused flip puts back nothing once later
// flips have set the switch.
TEST_F(NetworkPagesTest, WifiSwitchEndsAsTheUsersLastFlip)
{
    struct Case {
        const char *name;
        bool statusAskedFirst; // the device's event asks for the status, held, before the flips
        int flips;             // the user's flips (the first refused when the status is not asked)
    };
    const Case cases[] = {
        {"status asked before the flip", true, 1},
        {"refused flip, then two more", false, 3},
    };
    ScopedTimeScale scale(0.1);
    SimHandle bar = plugDevice(sim::Family::Orbrin, "WIFI9");
    QOVAWiFISettingsView *wifi = openWifiPage("WIFI9");
    ASSERT_TRUE(wifi);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(waitUntil([&] { return QOVAReadGate::isUsable(wifi->wifiEnableSwitch()); }));
        const QString before = logText();
        const auto count = [](const QString &log, const char *line) { return log.count(QLatin1String(line)); };
        const qsizetype flipEndsBefore = count(before, "Put WiFi Enable Success")
                                         + count(before, "put wifi enable or disable Failure");
        const qsizetype statusEndsBefore =
            count(before, "Get WiFi Status is Successful!") + count(before, "The end of a Wi-Fi status read");
        const int statusAsked = requestCount(bar, QStringLiteral("wifi_status"));
        const int flipsSent = int(sentTo(bar, QStringLiteral("wifi")).size());

        sim::SimFaults faults;
        if (c.statusAskedFirst) {
            faults.holdMethod = QStringLiteral("GET");
            faults.holdUrl = QStringLiteral("wifi_status");
            bar.device->setFaults(faults);
            bar.device->raiseInputReport(2, 0); // joined a network
            ASSERT_TRUE(waitUntil([&] { return requestCount(bar, QStringLiteral("wifi_status")) == statusAsked + 1; }));
        } else {
            faults.holdMethod = QStringLiteral("PUT");
            faults.holdUrl = QStringLiteral("wifi");
            faults.statusCode = 400;
            faults.writesOnly = true;
            bar.device->setFaults(faults);
        }
        // The first flip goes out (the later ones wait behind its message
        // id until it is answered).
        click(wifi->wifiEnableSwitch());
        ASSERT_TRUE(waitUntil([&] { return sentTo(bar, QStringLiteral("wifi")).size() == flipsSent + 1; }));
        if (!c.statusAskedFirst)
            bar.device->clearFaults();
        for (int i = 1; i < c.flips; ++i)
            click(wifi->wifiEnableSwitch());
        const bool usersLast = wifi->wifiEnableSwitch()->checked();
        bar.device->releaseDelayedReplies();
        // Every end has come: each flip's, and the status read's.
        ASSERT_TRUE(waitUntil([&] {
            const QString log = logText();
            const bool flipsEnded = count(log, "Put WiFi Enable Success")
                                        + count(log, "put wifi enable or disable Failure")
                                    == flipEndsBefore + c.flips;
            const bool statusEnded = !c.statusAskedFirst
                                     || count(log, "Get WiFi Status is Successful!")
                                                + count(log, "The end of a Wi-Fi status read")
                                            > statusEndsBefore;
            return flipsEnded && statusEnded;
        }));
        EXPECT_EQ(bar.state->wifiEnabled(), usersLast);
        EXPECT_EQ(wifi->wifiEnableSwitch()->checked(), usersLast) << "the device has Wi-Fi " << (usersLast ? "on" : "off");
        bar.device->clearFaults();
    }
}

// The network camera's status poll yields to the user: a poll read the
// camera answered before the user picked another mode does not put back
// the mode from before the pick.
TEST_F(NetworkPagesTest, APollReadAnsweredBeforeAPickDoesNotPutBackTheOldMode)
{
    SimHandle cam = plugDevice(sim::Family::Vasko, "NET9");
    QOVANetworkView *net = openNetworkPage("NET9");
    ASSERT_TRUE(net);
    ASSERT_TRUE(waitUntil([&] { return net->networkModeSelectedButton()->isEnabled(); }));
    ASSERT_EQ(net->networkModeSelectedButton()->currentText(), qtTrId("STRING_ETHERNET"));

    // The next poll's answer is held (and the pick's behind it).
    sim::SimFaults faults;
    faults.holdMethod = QStringLiteral("GET");
    faults.holdUrl = QStringLiteral("network_status");
    cam.device->setFaults(faults);
    const int asked = requestCount(cam, QStringLiteral("network_status"));
    ASSERT_TRUE(waitUntil([&] { return requestCount(cam, QStringLiteral("network_status")) > asked; }));

    pick(net->networkModeSelectedButton(), qtTrId("STRING_NONE"));
    ASSERT_TRUE(waitUntil([&] { return sentTo(cam, QStringLiteral("network")).size() == 1; }));
    cam.device->releaseDelayedReplies();
    // The poll the pick's end restarts is held in turn: what the page shows
    // until then is the held read's and the pick's doing alone.
    cam.device->setFaults(faults);
    ASSERT_TRUE(waitUntil([&] { return requestCount(cam, QStringLiteral("network_status")) > asked + 1; }));
    EXPECT_EQ(sentTo(cam, QStringLiteral("network")).last().body, (QJsonObject{{"network_mode", "None"}}));
    EXPECT_EQ(net->networkModeSelectedButton()->currentText(), qtTrId("STRING_NONE"));
    cam.device->releaseDelayedReplies();
    cam.device->clearFaults();
}
