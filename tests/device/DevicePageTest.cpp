// The device page of a simulated device on the real application: the status
// page follows the device through its poll, the poll never piles requests
// on a slow device and runs one timer however often the page is left, the
// administrator gate, renaming, the reset mask, and the page going away with
// its device.

#include "DevicePageTestSupport.h"
#include "platform/TimeScale.h"

#include "device/QOVAOrbrinStatusView.h"
#include "device/QOVAStatusBaseView.h"
#include "device/QOVAStatusDotView.h"
#include "device/QOVAVaskoStatusView.h"
#include "settings/QOVAOrbrinGeneralView.h"

#include "QOVAImageView.h"
#include "QOVALabel.h"
#include "QOVAMaskView.h"
#include "QOVANavigationView.h"
#include "QOVANotificationWindow.h"

#include "sim/SimCommands.h"

#include "ToastRecorder.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QTimer>

using namespace devicetest;

namespace {

// Status timers of a page that are running.
int runningTimers(QOVAStatusBaseView *page)
{
    int running = 0;
    for (QTimer *timer : page->findChildren<QTimer *>(QStringLiteral("statusTimer")))
        running += timer->isActive() ? 1 : 0;
    return running;
}

} // namespace

TEST_F(DevicePageFixture, StatusPageFollowsTheDeviceWithinOnePoll)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORSTAT", "1.3.0.5", "<b>x</b> <img src=x>");
    ASSERT_TRUE(bar.state);
    bar.state->setDeviceInfoField("remote_name", "Remote 1");
    bar.state->setDeviceInfoField("remote_battery_status", "85");
    bar.state->setDeviceInfoField("remote_active", 1);
    bar.state->setDeviceInfoField("wifi_signal_strength", "80");
    bar.state->setDeviceInfoField("provision_status", "connected");
    bar.state->setDeviceInfoField("provision_server_url", "https://admin:s3cret@prov.example.com/cfg");
    ASSERT_TRUE(openDevicePage("ORSTAT"));
    auto *status = qobject_cast<QOVAOrbrinStatusView *>(page()->statusInfoView());
    ASSERT_TRUE(status);
    EXPECT_EQ(page()->currentView(), status);
    ASSERT_TRUE(waitUntil([&] { return status->batteryLabel()->stringValue() == QLatin1String("85%"); }));
    EXPECT_EQ(status->deviceWifiIcon()->imageName(), QStringLiteral("icon_wifi_strong"));
    EXPECT_EQ(status->provisionServerLabel()->stringValue(), QStringLiteral("https://prov.example.com/cfg"));
    EXPECT_EQ(status->remoteControlLabel()->stringValue(), QStringLiteral("Active"));
    EXPECT_EQ(status->softwareVersionLabel()->stringValue(), QStringLiteral("1.3.0.5"));

    // A device name that looks like markup is shown as its characters, on
    // the page, in the side menu and in the device list.
    const QString hostile = QStringLiteral("<b>x</b> <img src=x>");
    EXPECT_EQ(status->deviceNameLabel()->stringValue(), hostile);
    EXPECT_EQ(menu()->deviceNameLabel()->stringValue(), hostile);
    EXPECT_EQ(tileOf("ORSTAT")->userLabel()->stringValue(), hostile);
    shot(mainWindow(), "status_page_orbrin");

    // Changed through the control tool's command: shown within one poll.
    ASSERT_TRUE(sim::runSimCommand(*bus(), {"info", "ORSTAT", "remote_battery_status", "42"}).ok);
    ASSERT_TRUE(sim::runSimCommand(*bus(), {"info", "ORSTAT", "provision_status", "disconnected"}).ok);
    ASSERT_TRUE(sim::runSimCommand(*bus(), {"info", "ORSTAT", "remote_active", "--absent"}).ok);
    ASSERT_TRUE(waitUntil([&] { return status->batteryLabel()->stringValue() == QLatin1String("42%"); }));
    ASSERT_TRUE(waitUntil([&] { return status->provisionStatusIcon()->colorString() == QLatin1String("ff0000"); }));
    EXPECT_EQ(status->deviceBatteryIcon()->imageName(), QStringLiteral("battery_low"));
    EXPECT_EQ(status->remoteControlLabel()->stringValue(), QStringLiteral("Sleep"));
    EXPECT_FALSE(sim::runSimCommand(*bus(), {"info", "ORSTAT", "remote_active", "often"}).ok);

    // The password of the provisioning address never reaches the log.
    EXPECT_FALSE(logText().contains(QStringLiteral("s3cret")));
}

TEST_F(DevicePageFixture, NetworkCameraStatusPage)
{
    SimHandle camera = plugDevice(sim::Family::Vasko, "VSSTAT.01", "V1.2.4");
    ASSERT_TRUE(camera.state);
    camera.state->setDeviceInfoField("usb_mode", "USB2");
    camera.state->setDeviceInfoField("power_supply", "USB");
    ASSERT_TRUE(openDevicePage("VSSTAT"));
    auto *status = qobject_cast<QOVAVaskoStatusView *>(page()->statusInfoView());
    ASSERT_TRUE(status);
    ASSERT_TRUE(waitUntil([&] { return status->usbConnectionLabel()->stringValue() == QLatin1String("USB 2.0"); }));
    EXPECT_EQ(status->networkModeLabel()->stringValue(), QStringLiteral("Ethernet"));
    EXPECT_EQ(status->deviceWifiIcon()->imageName(), QStringLiteral("icon_ethernet_connect"));
    EXPECT_EQ(status->powerStatusLabel()->stringValue(), QStringLiteral("USB"));
    shot(mainWindow(), "status_page_vasko");
}

// A device that answers slowly: while a request is unanswered, the ticks of
// the poll send nothing; the next request follows the reply.
TEST_F(DevicePageFixture, PollNeverPilesRequestsOnASlowDevice)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORSLOW", "1.3.0.5");
    ASSERT_TRUE(openDevicePage("ORSLOW"));
    ASSERT_TRUE(waitUntil([&] { return requestCount(bar, "device_info") >= 2; }));   // polling
    ASSERT_TRUE(waitUntil([&] { return !page()->isDeviceInformationPending(); }));

    ScopedReplyWait patient(100 * QOVAStatusBaseView::kStatusIntervalMs / 1000.0);
    // An hour (scaled): the reply stays on its way, however busy the
    // machine, until the test releases it.
    sim::SimFaults slow;
    slow.replyDelayMs = 3600000;
    bar.device->setFaults(slow);
    bar.device->clearReceivedRequests();
    ASSERT_TRUE(waitUntil([&] { return requestCount(bar, "device_info") == 1; }));
    ASSERT_TRUE(waitUntil([&] { return bar.device->repliesOnTheirWay() > 0; }));
    // Eight ticks of the poll (each writes its line, then asks) while the
    // reply is still on its way.
    const qsizetype ticks = logText().count(QStringLiteral("handleStatusEvent Timer!"));
    ASSERT_TRUE(waitUntil([&] { return logText().count(QStringLiteral("handleStatusEvent Timer!")) >= ticks + 8; }));
    EXPECT_TRUE(page()->isDeviceInformationPending());
    EXPECT_EQ(requestCount(bar, "device_info"), 1);
    // Once the reply is in, the poll goes on (and its next request waits
    // as long).
    bar.device->releaseDelayedReplies();
    ASSERT_TRUE(waitUntil([&] { return requestCount(bar, "device_info") == 2; }));
    ASSERT_TRUE(waitUntil([&] { return bar.device->repliesOnTheirWay() > 0; }));

    bar.device->clearFaults();
    bar.device->releaseDelayedReplies();
    ASSERT_TRUE(waitUntil([&] { return requestCount(bar, "device_info") >= 3; }));
    EXPECT_EQ(runningTimers(page()->statusInfoView()), 1);
}

// Leaving the status page stops its poll; coming back asks at once and runs
// exactly one timer, however many times.
TEST_F(DevicePageFixture, LeavingAndReturningRunsOneTimer)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORTIMER", "1.3.0.5");
    ASSERT_TRUE(openDevicePage("ORTIMER"));
    // The device's arrival asks, once, for its set-up state and then for its
    // information (the firmware page's row); that is no poll, and it must
    // not land in a count below.
    ASSERT_TRUE(waitUntil([&] { return bool(delegate()->firmwareController()->rowFor(QStringLiteral("ORTIMER"))); }));
    QOVAStatusBaseView *status = page()->statusInfoView();
    ASSERT_TRUE(waitUntil([&] { return runningTimers(status) == 1; }));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        clickTab("STRING_USER_SETTINGS");
        ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("cameraSettingsView"); }));
        EXPECT_EQ(runningTimers(status), 0);
        ASSERT_TRUE(waitUntil([&] { return !page()->isDeviceInformationPending(); }));
        bar.device->clearReceivedRequests();
        // The poll's timer is gone (above) and its last read answered: what
        // that posted has run.
        ASSERT_TRUE(runPostedEvents());
        EXPECT_EQ(requestCount(bar, "device_info"), 0);

        clickTab("STRING_STATUS");
        ASSERT_TRUE(waitUntil([&] { return page()->currentView() == status; }));
        EXPECT_EQ(runningTimers(status), 1);
        EXPECT_TRUE(waitUntil([&] { return requestCount(bar, "device_info") >= 1; }));
    }
}

TEST_F(DevicePageFixture, LeavingTheDevicePageStopsItsTimers)
{
    struct Way {
        const char *label;
        std::function<void()> leave;
    };
    const Way ways[] = {
        {"back to the device list", [this] { delegate()->navigationView()->navigationPop(); }},
        {"device removed", [this] { unplug("ORLEAVE"); }},
        {"another device", [this] { openDevicePage("ORother"); }},
    };
    plugDevice(sim::Family::Orbrin, "ORother", "1.3.0.5");
    for (const Way &way : ways) {
        SCOPED_TRACE(way.label);
        SimHandle bar = plugDevice(sim::Family::Orbrin, "ORLEAVE", "1.3.0.5");
        ASSERT_TRUE(openDevicePage("ORLEAVE"));
        QPointer<QOVADeviceInfoViewController> controller = page();
        QPointer<QOVAStatusBaseView> status = page()->statusInfoView();
        ASSERT_TRUE(waitUntil([&] { return runningTimers(status) == 1; }));
        way.leave();
        // The page stops at once and goes away.
        EXPECT_TRUE(status.isNull() || runningTimers(status) == 0);
        ASSERT_TRUE(waitUntil([&] { return controller.isNull(); }));
        if (bus()->device("ORLEAVE"))
            unplug("ORLEAVE");
        if (QString(way.label) == QLatin1String("device removed")) {
            EXPECT_EQ(delegate()->currentController(), delegate()->deviceListController());
        }
    }
}

TEST_F(DevicePageFixture, AdministratorGate)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORADMIN", "1.3.0.5");
    ASSERT_TRUE(openDevicePage("ORADMIN"));

    // No password: the administrator entries open on the general page.
    clickTab("STRING_ADMIN_SETTINGS");
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("orbrinGeneralView"); }));
    EXPECT_TRUE(waitUntil([&] { return !menu()->isAnimating() && menu()->currentAdminSubview()->height() > 0; }));

    // A password: the sign-in page, the group closed.
    bar.state->setAdminPassword("opensesame");
    clickTab("STRING_STATUS");
    clickTab("STRING_ADMIN_SETTINGS");
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("adminSigninView"); }));
    EXPECT_EQ(menu()->currentAdminSubview()->height(), 0);
    shot(mainWindow(), "admin_sign_in");

    // A sign-in that fails: its toast, the sign-in page stays. Only the
    // device's refusal blames the password; a device that could not sign
    // in now (busy) says so, the right password though it was.
    const struct {
        const char *what;
        int status;   // 0: the device's own answer
        const char *password;
        const char *toast;
    } failures[] = {
        {"wrong password", 0, "wrong", "NOTIFICATION_TIP_LOGIN_FAILED"},
        {"device busy", 500, "opensesame", "NOTIFICATION_TIP_LOGIN_DEVICE_ERROR"},
    };
    for (const auto &c : failures) {
        SCOPED_TRACE(c.what);
        bar.state->clearRequestFailures();
        if (c.status)
            bar.state->failRequest("login", false, c.status, "busy");
        testsupport::ToastRecorder shown;
        signIn(c.password);
        ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
        if (c.status) {
            // The toast as it stands once faded in.
            for (QOVANotificationWindow *toast : QOVANotificationWindow::toasts()) {
                for (QAbstractAnimation *animation : toast->findChildren<QAbstractAnimation *>())
                    animation->setCurrentTime(animation->totalDuration());
            }
            shot(mainWindow(), "admin_sign_in_device_busy");
        }
        // Every answer of the sign-in heard: a second word would be up.
        ASSERT_TRUE(answeredSoFar(QStringLiteral("ORADMIN")));
        EXPECT_EQ(shown.all(), (QList<testsupport::ToastRecorder::Toast>{{false, qtTrId(c.toast)}}))
            << qPrintable(shown.describe());
        EXPECT_EQ(page()->currentGetter(), QStringLiteral("adminSigninView"));
        EXPECT_EQ(menu()->currentAdminSubview()->height(), 0);
    }
    bar.state->clearRequestFailures();

    // The right one: the entries open on the general page; the sign-in page
    // is dropped. The general page's read does not wait for the sign-in's
    // answer: it goes out with it, and once (not again as the page shows).
    const auto generalReads = [&] {
        int n = 0;
        for (const sim::SimReceivedRequest &r : bar.device->receivedRequests()) {
            const QJsonObject head = QJsonDocument::fromJson(r.head).object();
            n += head.value("url").toString() == QLatin1String("general") && head.value("type").toString() == "GET";
        }
        return n;
    };
    // The wrong password's own read went out with it and may still be on
    // its way when its failure shows (the device answers the sign-in
    // first). A read asked for meanwhile joins that one instead of asking
    // the device again, so the count starts once it has been answered.
    auto *general = qobject_cast<QOVAOrbrinGeneralView *>(page()->builtPage("orbrinGeneralView"));
    ASSERT_TRUE(general);
    ASSERT_TRUE(waitUntil([&] { return general->isDeviceValuesRead(); }));
    const int readsBefore = generalReads();
    sim::SimFaults held;
    held.holdMethod = QStringLiteral("PUT");
    held.holdUrl = QStringLiteral("login");
    bar.device->setFaults(held);
    signIn("opensesame");
    // Without it the test stops here: having waited out the limit, the
    // sign-in has outlived its own wait for an answer, and what follows
    // would fail only for that.
    ASSERT_TRUE(waitUntil([&] { return generalReads() > readsBefore; }))
        << "the general page's read waited for the sign-in's answer";
    EXPECT_EQ(page()->currentGetter(), QStringLiteral("adminSigninView"));
    bar.device->releaseDelayedReplies();
    bar.device->clearFaults();
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("orbrinGeneralView"); }));
    ASSERT_TRUE(answeredSoFar(QStringLiteral("ORADMIN")));
    EXPECT_EQ(generalReads(), readsBefore + 1);
    EXPECT_TRUE(waitUntil([&] { return !menu()->isAnimating() && menu()->currentAdminSubview()->height() > 0; }));
    EXPECT_FALSE(page()->builtPage("adminSigninView"));

    // Nothing remembers the sign-in: back again, a new empty page.
    clickTab("STRING_USER_SETTINGS");
    clickTab("STRING_ADMIN_SETTINGS");
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("adminSigninView"); }));
    auto *field = page()->currentView()->findChild<QLineEdit *>();
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(requestCount(bar, "login"), int(std::size(failures)) + 1);
    EXPECT_FALSE(logText().contains(QStringLiteral("opensesame")));
}

TEST_F(DevicePageFixture, NewDeviceNameReachesMenuAndDeviceList)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORNAME", "1.3.0.5", "Room 4");
    ASSERT_TRUE(openDevicePage("ORNAME"));
    EXPECT_EQ(menu()->deviceNameLabel()->stringValue(), QStringLiteral("Room 4"));
    bar.state->setDeviceInfoField("device_name", "Board Room");
    ASSERT_TRUE(waitUntil([&] { return menu()->deviceNameLabel()->stringValue() == QLatin1String("Board Room"); }));
    EXPECT_EQ(delegate()->deviceListController()->getDeviceList().at(0)->productDeviceName,
              QStringLiteral("Board Room"));
    EXPECT_EQ(page()->statusInfoView()->deviceNameLabel()->stringValue(), QStringLiteral("Board Room"));
}

TEST_F(DevicePageFixture, ResetMaskStaysThirtySecondsAfterTheDeviceAccepted)
{
    ASSERT_TRUE(plugDevice(sim::Family::Orbrin, "ORRESET", "1.3.0.5"));
    ASSERT_TRUE(openDevicePage("ORRESET"));
    page()->showMaskViewWithProgress(true);
    ASSERT_TRUE(page()->maskView()->isVisible());
    page()->startResetTimer();
    EXPECT_TRUE(page()->isResetTimerPending());
    // The mask's life is the timer's period, not what a busy machine's
    // clock happens to show between two checks.
    EXPECT_EQ(page()->resetTimerInterval(), platform::scaledMs(30000));
    EXPECT_TRUE(page()->maskView()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !page()->maskView()->isVisible(); }));
    EXPECT_FALSE(page()->isResetTimerPending());
}

TEST_F(DevicePageFixture, UniqueIdentityOfTheCamera)
{
    ASSERT_TRUE(plugDevice(sim::Family::Vasko, "VSUID.01", "V1.2.4"));
    ASSERT_TRUE(openDevicePage("VSUID"));
    page()->model()->locationID = QStringLiteral("0014100000");
    EXPECT_EQ(page()->getUniqueID(), QStringLiteral("0x14100000") + page()->model()->vendorId + "6e12");
    EXPECT_EQ(page()->model()->locationID, QStringLiteral("14100000"));
}
