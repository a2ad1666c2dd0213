// A device that answers late, refuses or does not answer at all, on the real
// application: a click on its tile or on Admin Settings says what happened
// and can be made again, the progress indicator turns while a page waits for
// its first answer, and the status page says when its values are old.

#include "DevicePageTestSupport.h"

#include "camera/QOVACameraTrackingView.h"
#include "device/QOVAOrbrinStatusView.h"
#include "device/QOVAStatusBaseView.h"
#include "settings/QOVAMiscellaneousView.h"
#include "settings/QOVAOrbrinGeneralView.h"

#include "QOVABaseUSBDevice.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"
#include "QOVANotificationWindow.h"
#include "QOVAProgressIndicator.h"
#include "QOVAReplyBounds.h"
#include "ToastRecorder.h"

#include "sim/SimCommands.h"

#include <optional>

using namespace devicetest;

namespace {

bool shownOnScreen(QWidget *widget)
{
    return widget && widget->isVisible();
}

} // namespace

class UnansweredDeviceTest : public DevicePageFixture {
protected:
    ScreenRecorder screen;

    bool fault(const QString &serial, const QStringList &words)
    {
        return sim::runSimCommand(*bus(), QStringList{QStringLiteral("fault"), serial} + words).ok;
    }

    // A left click at the widget's centre, made through its window as
    // click() makes it, after which the event loop is NOT turned: nothing
    // the click started (a reply, a request's time running out) is handled
    // before the test's next line.
    void clickHoldingTheLoop(QWidget *target)
    {
        ASSERT_TRUE(target);
        QWidget *window = target->window();
        QWindow *handle = window->windowHandle();
        ASSERT_TRUE(handle);
        const QPoint at = target->mapTo(window, target->rect().center());
        const QPointF global = handle->mapToGlobal(at);
        // Far enough from the last click not to be taken for a double click.
        QTest::lastMouseTimestamp += 2 * QTest::mouseDoubleClickInterval;
        qt_handleMouseEvent(handle, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, {},
                            QTest::lastMouseTimestamp);
        QTest::lastMouseTimestamp += 1;
        qt_handleMouseEvent(handle, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, {},
                            QTest::lastMouseTimestamp);
    }
};

// A click on a tile that does not go through says why, under the device (by
// its serial number beside a device of the same name), and the next click
// asks the device again. The set-up question and the clock are asked at once.
TEST_F(UnansweredDeviceTest, TileClickThatFailsSaysSoAndTheNextClickOpens)
{
    const struct {
        const char *name;
        sim::Family family;
        const char *serial;
        QStringList fault;
        const char *toast;   // none: nothing is said
        bool unplug;         // the device leaves while it is asked
    } cases[] = {
        // Silent: the device answers, but an hour late.
        {"silent video bar", sim::Family::Orbrin, "ORTILE1", {"delay", "3600000"}, "NOTIFICATION_TIP_DEVICE_NO_ANSWER",
         false},
        {"silent network camera", sim::Family::Vasko, "VATILE1", {"delay", "3600000"},
         "NOTIFICATION_TIP_DEVICE_NO_ANSWER", false},
        {"set-up question refused", sim::Family::Orbrin, "ORTILE2", {"request", "GET", "if_need_oob", "500", "x"},
         "NOTIFICATION_TIP_READ_FAILED", false},
        {"clock refused", sim::Family::Orbrin, "ORTILE3", {"request", "PUT", "time_sync", "500", "x"},
         "NOTIFICATION_TIP_READ_FAILED", false},
        {"device leaves while asked", sim::Family::Orbrin, "ORTILE4", {"no-reply"}, nullptr, true},
    };
    // A device of the same name beside each of the family.
    SimHandle twinBar = plugDevice(sim::Family::Orbrin, QStringLiteral("ORTWIN"), QStringLiteral("1.3.0.5"));
    SimHandle twinCamera = plugDevice(sim::Family::Vasko, QStringLiteral("VATWIN"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = QLatin1String(c.serial);
        SimHandle device = plugDevice(c.family, serial, c.family == sim::Family::Orbrin ? "1.3.0.5" : QString());
        // The device's arrival asks for its set-up state for the firmware
        // page; that is not the click's question.
        ASSERT_TRUE(waitUntil([&] { return bool(delegate()->firmwareController()->rowFor(serial)); }));
        // A silent device's questions give up after the ordinary wait. A
        // device that leaves while asked is waited for as long as the tests
        // wait for anything: it leaves before its questions could give up.
        const bool silent = c.fault.value(0) == QLatin1String("delay");
        std::optional<ScopedReplyWait> replyWait;
        if (c.unplug) {
            // Its arrival's questions (the set-up state, then its facts)
            // are answered and read: the device that leaves cuts no earlier
            // reply short, whose failure would fall on the click's question.
            ASSERT_TRUE(waitUntil([&] {
                return requestCount(device, "device_info") >= 1 && device.device->pendingReplyFrames() == 0;
            }));
            replyWait.emplace(100 * QOVAReplyBounds::kReadSeconds);
        } else if (silent) {
            replyWait.emplace(QOVAReplyBounds::kReadSeconds);
        }
        ASSERT_TRUE(fault(serial, c.fault));
        device.device->clearReceivedRequests();
        screen.events.clear();
        testsupport::ToastRecorder told;

        // Until the next wait below, the event loop stands still: no answer
        // is handled and no question runs out of time, so the checks in
        // between see the device being asked whatever the machine's load.
        QOVADeviceListViewController *list = delegate()->deviceListController();
        clickHoldingTheLoop(tileOf(serial));
        // Both questions are on their way before either is answered.
        EXPECT_EQ(requestCount(device, "if_need_oob"), 1);
        EXPECT_EQ(requestCount(device, "time_sync"), 1);
        EXPECT_EQ(list->openingSerialNumber(), serial);
        EXPECT_TRUE(shownOnScreen(list->openingIndicator()));
        if (QLatin1String(c.serial) == QLatin1String("ORTILE1"))
            shot(mainWindow(), "device_list_opening");
        if (c.unplug) {
            unplug(serial);
            ASSERT_TRUE(waitUntil([&] { return !shownOnScreen(list->openingIndicator()); }));
            // The device's channel has gone, and with it every question it
            // was asked: none of them says anything later.
            ASSERT_TRUE(waitUntil([&] {
                for (const auto &known : QOVAIOManager::usbManagerShared()->deviceMutableArray()) {
                    if (known && known->model() && known->model()->productseriaNumber() == serial)
                        return false;
                }
                return true;
            }));
            // Its questions were dropped with it, never to be answered; what
            // that posted has run.
            ASSERT_TRUE(waitUntil([&] { return logText().contains(QStringLiteral("The device has gone: ")); }));
            ASSERT_TRUE(runPostedEvents());
            EXPECT_TRUE(screen.toasts().isEmpty());
            EXPECT_TRUE(list->openingSerialNumber().isEmpty());
            continue;
        }
        // A second click while the device is asked sends nothing more.
        clickHoldingTheLoop(tileOf(serial));
        EXPECT_EQ(requestCount(device, "if_need_oob"), 1);
        EXPECT_EQ(requestCount(device, "time_sync"), 1);
        EXPECT_EQ(list->openingSerialNumber(), serial);

        ASSERT_TRUE(waitUntil([&] { return !screen.toasts().isEmpty(); }));
        EXPECT_EQ(screen.toasts(), QStringList{QStringLiteral("toast:") + qtTrId(c.toast)});
        EXPECT_EQ(told.subjectsOf(qtTrId(c.toast)).size(), 1) << qPrintable(told.describe());
        EXPECT_TRUE(told.subjectsOf(qtTrId(c.toast)).value(0).endsWith(QStringLiteral("(%1)").arg(serial)))
            << qPrintable(told.subjectsOf(qtTrId(c.toast)).join(QLatin1Char('|')));
        EXPECT_EQ(requestCount(device, "if_need_oob"), 1);
        EXPECT_EQ(requestCount(device, "time_sync"), 1);
        // The tile turned while the device was asked, and stopped.
        const int shown = screen.indexOf(QStringLiteral("show:openingIndicator"));
        EXPECT_GE(shown, 0);
        EXPECT_LT(shown, screen.indexOf(QStringLiteral("hide:openingIndicator")));
        EXPECT_FALSE(shownOnScreen(list->openingIndicator()));
        EXPECT_TRUE(list->openingSerialNumber().isEmpty());
        EXPECT_EQ(delegate()->currentController(), list);
        if (QLatin1String(c.serial) == QLatin1String("ORTILE1"))
            shot(mainWindow(), "device_list_no_answer");

        // Once the late replies to the unanswered questions have come (and
        // been dropped), the next click opens it. (Until then another
        // question under the same message is not sent: a reply under it
        // would be taken for the late one, never for its answer.)
        replyWait.reset();
        ASSERT_TRUE(fault(serial, {"clear"}));
        ASSERT_TRUE(fault(serial, {"release"}));
        ASSERT_TRUE(answeredSoFar(serial));
        ASSERT_TRUE(openDevicePage(serial));
        unplug(serial);
    }
}

// Admin Settings opens only once the device has said whether a password is
// set. When it does not say, the user is told, the menu shows the page that
// is still on screen, and a click on Admin Settings asks again.
TEST_F(UnansweredDeviceTest, AdminSettingsWithoutAnAnswerGivesTheMenuBack)
{
    const struct {
        const char *name;
        const char *serial;
        bool fromAudio;   // else from the status page
        QStringList fault;
        const char *toast;
    } cases[] = {
        {"silent, from the status page", "ORGATE1", false, {"no-reply"}, "NOTIFICATION_TIP_DEVICE_NO_ANSWER"},
        {"silent, from Audio Settings", "ORGATE2", true, {"no-reply"}, "NOTIFICATION_TIP_DEVICE_NO_ANSWER"},
        {"refused, from Audio Settings", "ORGATE3", true, {"request", "GET", "enable_password", "500", "x"},
         "NOTIFICATION_TIP_READ_FAILED"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = QLatin1String(c.serial);
        SimHandle device = plugDevice(sim::Family::Orbrin, serial, "1.3.0.5");
        ASSERT_TRUE(openDevicePage(serial));
        const char *getter = "statusInfoView";
        QOVATabCell *group = menu()->statusTabCell();
        if (c.fromAudio) {
            clickTab("STRING_USER_SETTINGS");
            clickEntry("STRING_AUDIO_SETTINGS");
            getter = "audioSettingsView";
            group = menu()->systemSettingsCell();
        }
        ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String(getter); }));
        ASSERT_TRUE(waitUntil([&] { return !shownOnScreen(page()->pageProgressIndicator()); }));

        // A silent device's question gives up after the ordinary wait; a
        // refusal is answered at once, however long the wait.
        std::optional<ScopedReplyWait> ordinaryWait;
        if (c.fault == QStringList{QStringLiteral("no-reply")})
            ordinaryWait.emplace(QOVAReplyBounds::kReadSeconds);
        ASSERT_TRUE(fault(serial, c.fault));
        screen.events.clear();
        clickTab("STRING_ADMIN_SETTINGS");
        ASSERT_TRUE(waitUntil([&] { return !screen.toasts().isEmpty(); }));
        EXPECT_EQ(screen.toasts(), QStringList{QStringLiteral("toast:") + qtTrId(c.toast)});
        // The page area turned while the device was asked, and stops.
        ASSERT_TRUE(waitUntil([&] { return screen.has(QStringLiteral("hide:pageProgressIndicator")); }));
        const int shown = screen.indexOf(QStringLiteral("show:pageProgressIndicator"));
        EXPECT_GE(shown, 0);
        EXPECT_LT(shown, screen.indexOf(QStringLiteral("hide:pageProgressIndicator")));
        // The page on screen and the group the menu marks agree.
        ASSERT_TRUE(waitUntil([&] { return !menu()->isAnimating(); }));
        EXPECT_EQ(page()->currentGetter(), QLatin1String(getter));
        EXPECT_EQ(menu()->selectedCell(), group);
        EXPECT_EQ(menu()->currentAdminSubview()->height(), 0);
        if (c.fromAudio) {
            SystemSettingsSubView *list = menu()->currentUserSettingSubview();
            EXPECT_GT(list->height(), 0);
            ASSERT_TRUE(list->selectedSubTabCell());
            EXPECT_EQ(list->selectedSubTabCell()->titleView()->text(), qtTrId("STRING_AUDIO_SETTINGS"));
        }
        if (QLatin1String(c.serial) == QLatin1String("ORGATE2"))
            shot(mainWindow(), "menu_after_unanswered_admin_settings");

        // Clicked again once the device answers: the group opens.
        ordinaryWait.reset();
        ASSERT_TRUE(fault(serial, {"clear"}));
        clickTab("STRING_ADMIN_SETTINGS");
        ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("orbrinGeneralView"); }));
        EXPECT_TRUE(waitUntil([&] { return !menu()->isAnimating() && menu()->currentAdminSubview()->height() > 0; }));
        EXPECT_EQ(menu()->selectedCell(), menu()->adminSettingsCell());
        unplug(serial);
    }
}

// A device that answers after 9 s (well within the wait for a reply): each
// wait shows a progress indicator, which goes once the answer is on screen.
TEST_F(UnansweredDeviceTest, ProgressIndicatorTurnsWhileTheFirstReadWaits)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORLATE", "1.3.0.5", "Room 7");
    ASSERT_TRUE(waitUntil([&] { return bool(delegate()->firmwareController()->rowFor(QStringLiteral("ORLATE"))); }));
    ASSERT_TRUE(fault(QStringLiteral("ORLATE"), {"delay", "9000"}));
    auto statusName = [this] {
        auto *status = page() ? qobject_cast<QOVAStatusBaseView *>(page()->builtPage("statusInfoView")) : nullptr;
        return status ? status->deviceNameLabel()->stringValue() : QString();
    };
    screen.probe = statusName;
    ASSERT_TRUE(openDevicePage("ORLATE"));
    EXPECT_TRUE(screen.has(QStringLiteral("show:openingIndicator")));
    EXPECT_TRUE(screen.has(QStringLiteral("hide:openingIndicator:")));
    // The status page's first facts: the indicator turns until they are shown.
    ASSERT_TRUE(waitUntil([&] { return screen.has(QStringLiteral("hide:pageProgressIndicator:Room 7")); }));
    const int shown = screen.indexOf(QStringLiteral("show:pageProgressIndicator"));
    EXPECT_GE(shown, 0);
    EXPECT_LT(shown, screen.indexOf(QStringLiteral("hide:pageProgressIndicator:Room 7")));
    EXPECT_FALSE(shownOnScreen(page()->pageProgressIndicator()));

    // Admin Settings: the password check, then the general page's first read.
    screen.events.clear();
    auto general = [this] { return page()->pageAs<QOVAOrbrinGeneralView>("orbrinGeneralView"); };
    screen.probe = [&] { return QLatin1String(page()->builtPage("orbrinGeneralView") && general()->isReadFromDevice() ? "read" : "unread"); };
    clickTab("STRING_ADMIN_SETTINGS");
    ASSERT_TRUE(waitUntil([&] { return screen.has(QStringLiteral("hide:pageProgressIndicator:read")); }));
    EXPECT_EQ(screen.events.first(), QStringLiteral("show:pageProgressIndicator"));
    EXPECT_EQ(page()->currentGetter(), QStringLiteral("orbrinGeneralView"));
    EXPECT_FALSE(shownOnScreen(page()->pageProgressIndicator()));
    screen.probe = nullptr;

    // A picture of a page waiting (the device silent, the tests' long wait).
    ASSERT_TRUE(fault(QStringLiteral("ORLATE"), {"no-reply"}));
    clickEntry("STRING_CAMERA_TRACKING");
    ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == QLatin1String("cameraTrackingView"); }));
    if (shownOnScreen(page()->pageProgressIndicator()))
        shot(mainWindow(), "page_waiting_for_the_device");
    bar.device->clearFaults();
}

// A page that spaces its reads (the tracking page's smooth tracking and
// maximum zoom, the Miscellaneous page's stereo read, each sent a moment
// after the one before): on a slow device the indicator turns until the
// last of them is answered, not only the first.
TEST_F(UnansweredDeviceTest, ProgressIndicatorTurnsUntilThePagesLastReadIsAnswered)
{
    const struct {
        const char *name;
        sim::Family family;
        const char *serial;
        const char *firmware;
        const char *entry;
        const char *getter;
        int lastRead;
    } cases[] = {
        {"tracking page", sim::Family::Orbrin, "ORSPACED", "1.3.0.5", "STRING_CAMERA_TRACKING", "cameraTrackingView",
         QOVACameraTrackingView::MaximumZoomRead},
        {"Miscellaneous page", sim::Family::Vasko, "VASPACED", "V1.3.0.2", "STRING_MISCELLANEOUS", "miscellaneousView",
         QOVAMiscellaneousView::StereoRead},
    };
    // Real time: the reads are spaced by the page's own milliseconds, not a
    // hundredth of them.
    const ScopedTimeScale realTime(1.0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = QLatin1String(c.serial);
        SimHandle device = plugDevice(c.family, serial, QLatin1String(c.firmware));
        ASSERT_TRUE(openDevicePage(serial));
        clickTab("STRING_ADMIN_SETTINGS");
        ASSERT_TRUE(waitUntil([&] { return entryCell(c.entry) != nullptr; }));
        ASSERT_TRUE(waitUntil([&] { return !shownOnScreen(page()->pageProgressIndicator()); }));

        ASSERT_TRUE(fault(serial, {"delay", "300"}));
        screen.events.clear();
        screen.probe = [&] {
            const auto *gate = dynamic_cast<QOVAReadGate *>(page()->builtPage(QLatin1String(c.getter)));
            return QLatin1String(!gate ? "none" : gate->isDeviceValuesRead(c.lastRead) ? "read" : "unread");
        };
        clickEntry(c.entry);
        ASSERT_TRUE(waitUntil([&] { return screen.indexOf(QStringLiteral("show:pageProgressIndicator")) >= 0; }));
        ASSERT_TRUE(waitUntil([&] { return !shownOnScreen(page()->pageProgressIndicator()); }));
        // It went once, when the last read had been answered.
        const QStringList seen = screen.events.filter(QStringLiteral("pageProgressIndicator"));
        EXPECT_EQ(seen.join(QLatin1Char(' ')).toStdString(), "show:pageProgressIndicator hide:pageProgressIndicator:read");
        screen.probe = nullptr;
        ASSERT_TRUE(fault(serial, {"clear"}));
        unplug(serial);
    }
}

// Polls that fail for a while: the status page says its values are not
// current and keeps showing them; the next answer takes the notice away.
TEST_F(UnansweredDeviceTest, StatusPageSaysWhenItsValuesAreNotCurrent)
{
    const struct {
        const char *name;
        const char *serial;
        QStringList fault;
        const char *notice;
    } cases[] = {
        {"silent", "ORSTALE1", {"no-reply"}, "STRING_STATUS_NOT_CURRENT_NO_ANSWER"},
        {"refusing", "ORSTALE2", {"request", "GET", "device_info", "500", "x"}, "STRING_STATUS_NOT_CURRENT_NOT_READ"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = QLatin1String(c.serial);
        SimHandle bar = plugDevice(sim::Family::Orbrin, serial, "1.3.0.5", "Room 9");
        ASSERT_TRUE(openDevicePage(serial));
        auto *status = qobject_cast<QOVAOrbrinStatusView *>(page()->statusInfoView());
        ASSERT_TRUE(status);
        ASSERT_TRUE(waitUntil([&] { return status->deviceNameLabel()->stringValue() == QLatin1String("Room 9"); }));
        EXPECT_FALSE(status->isShowingNotCurrent());

        // A silent device's polls give up after the ordinary wait; a
        // refusal is answered at once, however long the wait.
        std::optional<ScopedReplyWait> ordinaryWait;
        if (c.fault == QStringList{QStringLiteral("no-reply")})
            ordinaryWait.emplace(QOVAReplyBounds::kReadSeconds);
        ASSERT_TRUE(fault(serial, c.fault));
        ASSERT_TRUE(waitUntil([&] { return status->isShowingNotCurrent(); }));
        EXPECT_EQ(status->notCurrentLabel()->stringValue(), qtTrId(c.notice));
        // The last values stay; the notice and the title share the line.
        EXPECT_EQ(status->deviceNameLabel()->stringValue(), QStringLiteral("Room 9"));
        EXPECT_FALSE(status->detailViewName()->geometry().intersects(status->notCurrentLabel()->geometry()));
        EXPECT_FALSE(status->notCurrentLabel()->geometry().intersects(status->deviceWifiIcon()->geometry()));
        shot(mainWindow(), QStringLiteral("status_page_not_current_") + QLatin1String(c.serial));

        ordinaryWait.reset();
        ASSERT_TRUE(fault(serial, {"clear"}));
        bar.state->setDeviceInfoField("device_name", "Room 10");
        ASSERT_TRUE(waitUntil([&] { return !status->isShowingNotCurrent(); }));
        EXPECT_EQ(status->deviceNameLabel()->stringValue(), QStringLiteral("Room 10"));
        unplug(serial);
    }
}
