// Toasts over the device pages: an end told just before the user opens
// another page stays its full time above that page, also through two changes
// of the main window's page; toasts stack where the control with the
// keyboard focus is not, also when the focus moves; an end told while a
// window of the page is open shows in that window, whole, and goes on in the
// main window when that window closes.

#include "SettingsAppTestSupport.h"

#include "QOVAButton.h"
#include "QOVALabel.h"
#include "QOVANotificationWindow.h"
#include "camera/QOVACameraSettingWindow.h"
#include "camera/QOVACameraSettingsView.h"
#include "camera/QOVACameraTrackingView.h"
#include "device/QOVAUserRequestTable.h"
#include "network/QOVAWiFISettingsView.h"
#include "network/QOVAWifiManageWindow.h"
#include "platform/TimeScale.h"
#include "settings/QOVABluetoothPairMode.h"
#include "sim/uvc/SimUvcControlHandler.h"

#include <QAbstractAnimation>
#include <QDialog>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <optional>

using namespace settingsapptest;

namespace {

// Calls back as a toast of that text (any toast: none given) shows (its
// Show event).
class ToastShowing : public QObject {
public:
    ToastShowing(const QString &text, std::function<void(QOVANotificationWindow *)> then)
        : m_text(text)
        , m_then(std::move(then))
    {
        qApp->installEventFilter(this);
    }
    ~ToastShowing() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *toast = qobject_cast<QOVANotificationWindow *>(watched);
        if (event->type() == QEvent::Show && toast && (m_text.isEmpty() || toast->contentString() == m_text)
            && m_then) {
            auto then = std::exchange(m_then, nullptr);
            then(toast);
        }
        return false;
    }

private:
    QString m_text;
    std::function<void(QOVANotificationWindow *)> m_then;
};

// What the user sees at the toast's middle is the toast: nothing of the
// main window is drawn over it.
bool onTop(QOVANotificationWindow *toast)
{
    QWidget *window = toast->window();
    QWidget *at = window->childAt(toast->mapTo(window, toast->rect().center()));
    return at && (at == toast || toast->isAncestorOf(at));
}

bool fadingOut(QOVANotificationWindow *toast)
{
    for (auto *fade : toast->findChildren<QPropertyAnimation *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (fade->state() == QAbstractAnimation::Running && fade->propertyName() == "opacity"
            && fade->endValue().toDouble() == 0.0)
            return true;
    }
    return false;
}

// Runs a toast's slide and fade-in to their ends at once (where it rests).
void slideIn(QOVANotificationWindow *toast)
{
    for (auto *animation : toast->findChildren<QAbstractAnimation *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (animation->state() == QAbstractAnimation::Running)
            animation->setCurrentTime(animation->totalDuration());
    }
}

// A widget's rectangle in its window's coordinates.
QRect inWindow(const QWidget *widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// Gives the toast that shows next its four seconds and its slide in real
// time (ten thousand times longer than the tests' time): what a test does
// while it is on screen then takes no time of it. Only the toast: the time
// scale is back once it has shown.
class LongToast {
public:
    LongToast()
        : m_showing(QString(), [this](QOVANotificationWindow *toast) {
            this->toast = toast;
            m_scale.emplace(platform::timeScale() * 10000);
            QMetaObject::invokeMethod(qApp, [this] { m_scale.reset(); }, Qt::QueuedConnection);
        })
    {
    }
    QPointer<QOVANotificationWindow> toast;

private:
    std::optional<ScopedTimeScale> m_scale;
    ToastShowing m_showing;
};

class ToastOverlay : public SettingsAppFixture {
protected:
    void SetUp() override
    {
        // The bars' camera controls answer (the camera settings window).
        sim::registerUvcControls();
        SettingsAppFixture::SetUp();
    }
};

} // namespace

// Two bars; on the first one's Bluetooth Mode page Start Pair gets an
// answer that cannot be read, and 0.3 s after that end is told the user
// opens another row of the side menu. 3 s after the end (of the toast's 4)
// the toast is still shown, whole, above the page now shown, and it was
// shown once.
TEST_F(ToastOverlay, AnEndToldJustBeforeAnotherPageOpensStaysAboveThatPage)
{
    SimHandle first = plugDevice(sim::Family::Orbrin, "TOASTA1", "1.3.0.5");
    SimHandle second = plugDevice(sim::Family::Orbrin, "TOASTB1", "1.3.0.5");
    ASSERT_TRUE(openDevicePage("TOASTA1"));
    openUserEntry("STRING_BLUETOOTH_MODE");
    auto *pair = waitForPage<QOVABluetoothPairMode>("bluetoothPairModeView");
    ASSERT_TRUE(pair);
    ASSERT_TRUE(waitUntil([&] { return !pair->startPairButton()->disabled(); }));
    QOVASubTabCell *audioRow = entryCell("STRING_AUDIO_SETTINGS");
    ASSERT_TRUE(audioRow);

    const QString told = qtTrId(QOVAUserRequestTable::row(QOVAUserRequest::BluetoothPair).unreadText);
    struct Seen {
        bool taken = false;
        bool shown = false;
        bool fading = false;
        bool inMainWindow = false;
        bool above = false;
        QString page;
    } at3s;
    QPointer<QOVANotificationWindow> toast;
    // Both moments are timed from the end's own showing (its 4 s run from
    // there too, and a timer due sooner is served first).
    ToastShowing showing(told, [&](QOVANotificationWindow *shown) {
        toast = shown;
        QTimer::singleShot(platform::scaledMs(300), mainWindow(), [&] { click(audioRow); });
        QTimer::singleShot(platform::scaledMs(3000), mainWindow(), [&] {
            at3s.taken = true;
            if (!toast)
                return;
            at3s.shown = toast->isVisible();
            at3s.fading = fadingOut(toast);
            at3s.inMainWindow = toast->parentWidget() == mainWindow();
            at3s.above = onTop(toast);
            at3s.page = page() ? page()->currentGetter() : QString();
        });
    });
    toasts.clear();
    ASSERT_TRUE(fault("TOASTA1", {"writes-only"}));
    ASSERT_TRUE(fault("TOASTA1", {"raw-head", "{not a head"}));
    click(pair->startPairButton());
    ASSERT_TRUE(waitUntil([&] { return at3s.taken; }));
    ASSERT_TRUE(fault("TOASTA1", {"clear"}));
    EXPECT_EQ(at3s.page, QStringLiteral("audioSettingsView")) << "the other page was not opened";
    EXPECT_TRUE(at3s.shown) << "hidden or deleted";
    EXPECT_FALSE(at3s.fading) << "leaving before its time";
    EXPECT_TRUE(at3s.inMainWindow);
    EXPECT_TRUE(at3s.above) << "drawn under the page";
    // It leaves by itself, having been shown (and announced) once.
    EXPECT_TRUE(waitUntil([&] { return !toast || !QOVANotificationWindow::toasts().contains(toast.data()); }));
    EXPECT_EQ(toasts.count(told), 1) << qPrintable(toasts.describe());
}

// A toast told on a device page outlives two changes of the main window's
// page: back to the device list, then to the firmware page. It is still
// shown, opaque and not leaving, above each page, and it was shown once.
TEST_F(ToastOverlay, AToastOutlivesTwoChangesOfThePage)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "TOASTP1", "1.3.0.5");
    ASSERT_TRUE(openDevicePage("TOASTP1"));
    openUserEntry("STRING_BLUETOOTH_MODE");
    auto *pair = waitForPage<QOVABluetoothPairMode>("bluetoothPairModeView");
    ASSERT_TRUE(pair);
    ASSERT_TRUE(waitUntil([&] { return !pair->startPairButton()->disabled(); }));

    const QString told = qtTrId(QOVAUserRequestTable::row(QOVAUserRequest::BluetoothPair).unreadText);
    toasts.clear();
    LongToast shown;
    ASSERT_TRUE(fault("TOASTP1", {"writes-only"}));
    ASSERT_TRUE(fault("TOASTP1", {"raw-head", "{not a head"}));
    click(pair->startPairButton());
    ASSERT_TRUE(waitUntil([&] { return shown.toast != nullptr; })) << "the end was not told";
    ASSERT_TRUE(fault("TOASTP1", {"clear"}));
    QPointer<QOVANotificationWindow> toast = shown.toast;
    ASSERT_EQ(toast->contentString(), told);
    slideIn(toast);

    const auto expectShown = [&](const char *where) {
        SCOPED_TRACE(where);
        ASSERT_TRUE(toast) << "deleted";
        EXPECT_TRUE(toast->isVisible()) << "hidden";
        EXPECT_EQ(toast->opacity(), 1.0) << "not drawn opaque";
        EXPECT_FALSE(fadingOut(toast)) << "leaving before its time";
        EXPECT_EQ(toast->parentWidget(), mainWindow());
        EXPECT_TRUE(onTop(toast)) << "drawn under the page";
    };
    ASSERT_TRUE(runPostedEvents());
    expectShown("on the device page");
    ASSERT_TRUE(showDeviceList());
    ASSERT_TRUE(runPostedEvents());
    expectShown("on the device list");
    ASSERT_TRUE(showFirmwareUpdate());
    ASSERT_TRUE(runPostedEvents());
    expectShown("on the firmware page");
    shot(mainWindow(), "toast_over_the_firmware_page");
    EXPECT_EQ(toasts.count(told), 1) << qPrintable(toasts.describe());
    testsupport::closeToasts();
}

// The tracking page's drop-downs, reached with Tab, sit where toasts come:
// three ends told while Tracking Mode has the focus stack below it, none
// over another; Tab on to Tracking Speed, under them now, and they move off
// it. Moving shows (and announces) none of them again.
TEST_F(ToastOverlay, ToastsStackWhereTheFocusIsNot)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "TOASTF1", "1.3.0.5");
    ASSERT_TRUE(openDevicePage("TOASTF1"));
    openAdminEntry("STRING_CAMERA_TRACKING");
    auto *tracking = waitForPage<QOVACameraTrackingView>("cameraTrackingView");
    ASSERT_TRUE(tracking);
    QWidget *mode = tracking->trackingModeButton();
    QWidget *speed = tracking->trackingSpeedButton();
    ASSERT_TRUE(waitUntil([&] { return mode->isEnabled() && speed->isEnabled(); }));
    mainWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow()));
    const auto focusIn = [](QWidget *control) {
        QWidget *focus = QApplication::focusWidget();
        return focus && (focus == control || control->isAncestorOf(focus));
    };
    for (int i = 0; i < 80 && !focusIn(mode); ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : mainWindow(), Qt::Key_Tab);
    ASSERT_TRUE(focusIn(mode)) << "Tab never reached Tracking Mode";

    // Three ends at once, as after several changes made in a row (taken in
    // one turn of the event loop: in the tests a toast lasts a moment).
    const QOVAUserRequestRow &row = QOVAUserRequestTable::row(QOVAUserRequest::TrackingSave);
    const QStringList ends = {qtTrId(row.unreadText), qtTrId(row.notSentText), qtTrId(row.deviceFailedText)};
    toasts.clear();
    QList<QOVANotificationWindow *> shown;
    for (const QString &text : ends)
        shown << QOVANotificationWindow::showNew(false, text);
    for (QOVANotificationWindow *toast : shown) {
        ASSERT_TRUE(toast);
        slideIn(toast);
    }
    const auto expectClear = [&](QWidget *control, const char *when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(focusIn(control));
        const QRect focus = inWindow(QApplication::focusWidget());
        for (qsizetype i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(qPrintable(shown[i]->contentString()));
            EXPECT_TRUE(shown[i]->isVisible());
            EXPECT_TRUE(onTop(shown[i]));
            EXPECT_FALSE(inWindow(shown[i]).intersects(focus)) << "over the focused control";
            EXPECT_LT(inWindow(shown[i]).bottom(), mainWindow()->height()) << "past the window's edge";
            if (i > 0) {
                EXPECT_GT(inWindow(shown[i]).top(), inWindow(shown[i - 1]).bottom()) << "over the one before";
                EXPECT_EQ(shown[i]->x(), shown[i - 1]->x());
            }
        }
    };
    expectClear(mode, "told while Tracking Mode has the focus");
    shot(mainWindow(), "toasts_clear_of_the_focus");

    // Tracking Speed, under a toast now, takes the focus.
    ASSERT_TRUE(std::any_of(shown.cbegin(), shown.cend(), [&](QOVANotificationWindow *toast) {
        return inWindow(toast).intersects(inWindow(speed));
    })) << "nothing to move: Tracking Speed is under no toast";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    expectClear(speed, "after Tab to Tracking Speed");
    shot(mainWindow(), "toasts_clear_of_the_moved_focus");
    EXPECT_EQ(toasts.all().size(), ends.size()) << qPrintable(toasts.describe());
    testsupport::closeToasts();
}

// An end told while a window of the page is open (the camera settings'
// Reset, a Wi-Fi network forgotten in the saved networks window) shows in
// that window, the one the user is in: whole inside it all the way it
// slides, clear of the control that has the focus, which keeps the keys,
// and above the window's controls. When the window then closes, the toast
// goes on in the main window for the rest of its time, shown once.
TEST_F(ToastOverlay, AnEndToldWhileAWindowOfThePageIsOpenShowsInThatWindow)
{
    SimHandle bar = plugDevice(sim::Family::Orbrin, "TOASTW1", "1.3.0.5");
    std::shared_ptr<sim::SimUvcControlHandler> uvc;
    for (const auto &handler : bar.device->controlHandlers()) {
        if (auto found = std::dynamic_pointer_cast<sim::SimUvcControlHandler>(handler))
            uvc = found;
    }
    ASSERT_TRUE(uvc);

    struct Case {
        const char *name;
        // Opens the window; it is returned once it has the keys.
        std::function<QDialog *()> open;
        // What brings an end while the window stays open, and that end.
        std::function<void(QDialog *)> act;
        bool success;
        QString told;
        // Closes the window as the user does.
        std::function<void(QDialog *)> close;
    };
    const auto hasTheKeys = [](QDialog *window) {
        return waitUntil([&] { return window && window->isVisible() && QApplication::activeWindow() == window; })
                   ? window
                   : nullptr;
    };
    const Case cases[] = {
        {"camera settings, Reset",
         [&]() -> QDialog * {
             openUserEntry("STRING_CAMERA_CONTROL");
             auto *camera = waitForPage<QOVACameraSettingsView>("cameraSettingsView");
             if (!camera || !waitUntil([&] { return camera->advanceButton()->isEnabled(); }))
                 return nullptr;
             // Brightness away from its default: the Reset has something to do.
             uvc->setCurrent(sim::SimUvcUnit::ProcessingUnit, 0x02, 30);
             click(camera->advanceButton());
             QPointer<QOVACameraSettingWindow> window;
             if (!waitUntil([&] { return (window = camera->settingWindow()) && window->isVisible(); }))
                 return nullptr;
             return hasTheKeys(window);
         },
         [&](QDialog *window) { click(static_cast<QOVACameraSettingWindow *>(window)->resetButton()); }, true,
         qtTrId("STRING_CAMERA_SETTINGS_RESET"),
         [&](QDialog *window) { click(static_cast<QOVACameraSettingWindow *>(window)->okButton()); }},
        {"Wi-Fi saved networks, a network forgotten",
         [&]() -> QDialog * {
             openAdminEntry("STRING_WIFI_SETTINGS");
             auto *wifi = waitForPage<QOVAWiFISettingsView>("wifiSettignsView");
             if (!wifi || !waitUntil([&] { return wifi->joinWiFiButton()->isEnabled(); }))
                 return nullptr;
             bar.state->setSavedSsids({QStringLiteral("Home"), QStringLiteral("Office")});
             click(wifi->joinWiFiButton());
             QPointer<QOVAWifiManageWindow> window;
             if (!waitUntil([&] {
                     return (window = wifi->manageWindow()) && window->isVisible() && !window->cells().isEmpty();
                 }))
                 return nullptr;
             return hasTheKeys(window);
         },
         [&](QDialog *window) {
             auto *manage = static_cast<QOVAWifiManageWindow *>(window);
             bar.state->failRequest(QStringLiteral("wifi"), false, 500, QStringLiteral("busy"));
             // (Its delete button shows under the pointer.)
             manage->cells().first()->deleteButton()->click();
         },
         false, qtTrId(QOVAUserRequestTable::row(QOVAUserRequest::WifiForget).deviceFailedText),
         [&](QDialog *window) { click(static_cast<QOVAWifiManageWindow *>(window)->okButton()); }},
    };
    ASSERT_TRUE(openDevicePage("TOASTW1"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<QDialog> window = c.open();
        ASSERT_TRUE(window) << "the window did not open with the keys";
        QPointer<QWidget> focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && focus->window() == window);

        toasts.clear();
        QRect cameIn;   // where it came in, in its window
        ToastShowing cameInAt(c.told, [&](QOVANotificationWindow *toast) { cameIn = inWindow(toast); });
        LongToast shown;
        c.act(window);
        ASSERT_TRUE(waitUntil([&] { return shown.toast != nullptr; })) << "the end was not told";
        QPointer<QOVANotificationWindow> toast = shown.toast;
        EXPECT_EQ(toast->contentString(), c.told);
        EXPECT_EQ(toast->notificationType(), c.success ? 0 : 1);
        ASSERT_TRUE(runPostedEvents());
        slideIn(toast);

        EXPECT_EQ(toast->window(), window.data()) << "drawn in " << qPrintable(toast->window()->objectName());
        const QRect area = window->rect();
        EXPECT_TRUE(area.contains(cameIn)) << "came in past the window's edge";
        EXPECT_TRUE(area.contains(inWindow(toast))) << "rests past the window's edge";
        EXPECT_TRUE(onTop(toast)) << "drawn under the window's controls";
        // The message whole, inside the toast.
        QOVALabel *message = toast->contentLabel();
        EXPECT_TRUE(toast->rect().contains(message->geometry().translated(message->parentWidget()->pos())));
        EXPECT_LE(std::ceil(message->textSize(message->width()).height()), message->height());
        EXPECT_EQ(message->textString(), c.told) << "the message was cut";
        EXPECT_EQ(QApplication::activeWindow(), window.data()) << "the window lost the keys";
        if (QWidget *now = QApplication::focusWidget(); now && now->window() == window)
            EXPECT_FALSE(inWindow(toast).intersects(inWindow(now))) << "over the focused control";
        shot(window, QStringLiteral("toast_in_the_window_%1").arg(&c - cases));

        // The window closes under it: the rest of its time it is on the
        // main window.
        c.close(window);
        ASSERT_TRUE(waitUntil([&] { return !window || !window->isVisible(); }));
        ASSERT_TRUE(runPostedEvents());
        ASSERT_TRUE(toast) << "deleted with its window";
        EXPECT_EQ(toast->parentWidget(), mainWindow());
        EXPECT_TRUE(toast->isVisible()) << "hidden with its window";
        EXPECT_EQ(toast->opacity(), 1.0);
        EXPECT_FALSE(fadingOut(toast)) << "leaving before its time";
        EXPECT_TRUE(onTop(toast)) << "drawn under the page";
        EXPECT_TRUE(QRect(QPoint(0, 0), mainWindow()->size()).contains(inWindow(toast)));
        EXPECT_EQ(toasts.count(c.told), 1) << qPrintable(toasts.describe());
        shot(mainWindow(), QStringLiteral("toast_after_its_window_closed_%1").arg(&c - cases));
        testsupport::closeToasts();
    }
}
