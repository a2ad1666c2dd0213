// Toasts over the device pages: an end told just before the user opens
// another page stays its full time above that page, and toasts stack where
// the control with the keyboard focus is not, also when the focus moves.

#include "SettingsAppTestSupport.h"

#include "QOVAButton.h"
#include "QOVANotificationWindow.h"
#include "camera/QOVACameraTrackingView.h"
#include "device/QOVAUserRequestTable.h"
#include "platform/TimeScale.h"
#include "settings/QOVABluetoothPairMode.h"

#include <QAbstractAnimation>
#include <QPropertyAnimation>
#include <QTimer>

#include <functional>

using namespace settingsapptest;

namespace {

// Calls back as a toast of that text shows (its Show event).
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
        if (event->type() == QEvent::Show && toast && toast->contentString() == m_text && m_then) {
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

class ToastOverlay : public SettingsAppFixture {};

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
