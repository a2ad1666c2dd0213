// What opens over the main window: dialogs (transient for it, centred over
// the dimmed page under X11, placed by the compositor under Wayland), toasts
// drawn inside it under the navigation bar, the page mask and spinner. The
// Wayland stage of scripts/test.sh runs these tests on Qt's Wayland platform
// too.

#include "ShellTestSupport.h"

#include "QOVADisplayBaseView.h"
#include "QOVAMaskView.h"
#include "QOVANotificationWindow.h"
#include "QOVAProgressIndicator.h"
#include "QOVAWindow.h"
#include "WaylandFrameGuard.h"
#include "QOVAAboutWindow.h"
#include "network/QOVAWifiBaseWindow.h"
#include "settings/QOVARestartWindow.h"
#include "sfb/QOVASFBWindow.h"

#include "QOVAButton.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"

#include "platform/TimeScale.h"

#include <QAbstractAnimation>
#include <QAccessible>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QWindow>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QFontMetricsF>
#include <QTest>

#include <optional>
#include <thread>

#include <dlfcn.h>

using namespace shelltest;

namespace {

class WindowsTest : public ShellFixture {
protected:
    // Toast periods a little longer than the other tests' so that the states
    // between fade-in and fade-out can be seen.
    void slowerToasts() { platform::setTimeScale(0.1); }
    void TearDown() override
    {
        ShellFixture::TearDown();
        platform::setTimeScale(0.01);
    }
    QRect content() const { return AppDelegate::mainContentScreenRect(); }
    // The content view's rectangle in the main window's coordinates.
    QRect contentInWindow() const
    {
        QWidget *view = AppDelegate::mainContentView();
        return QRect(view->mapTo(delegate()->mainWindow(), QPoint(0, 0)), view->size());
    }
    // Under Wayland the compositor places windows: a client neither places
    // them nor learns where they are.
    static bool compositorPlaces() { return QOVADialog::compositorPlacesWindows(); }
    QOVABaseViewController *page() const { return delegate()->currentController(); }
};

// Runs a window's running animations to their end at once: the states a
// toast passes through are checked where its animations end, not by catching
// them on the clock, which a busy machine does not keep.
bool fadingOut(QWidget *window)
{
    for (QPropertyAnimation *animation :
         window->findChildren<QPropertyAnimation *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (animation->state() == QAbstractAnimation::Running
            && animation->propertyName() == "opacity" && animation->endValue().toDouble() == 0.0)
            return true;
    }
    return false;
}

void finishAnimations(QWidget *window)
{
    for (QAbstractAnimation *animation :
         window->findChildren<QAbstractAnimation *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (animation->state() == QAbstractAnimation::Running)
            animation->setCurrentTime(animation->totalDuration());
    }
}

} // namespace

TEST_F(WindowsTest, DialogIsCentredOverTheDimmedPageUntilClosed)
{
    launch();
    ASSERT_EQ(content().size(), QSize(820, 600));
    QOVAWindow dialog(400, 200);
    dialog.show();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.isWindow());
    EXPECT_EQ(dialog.parentWidget(), delegate()->mainWindow());
    // Its lower-left corner 210 right of and 200 above the content's.
    if (!compositorPlaces()) {
        EXPECT_EQ(dialog.geometry(), QRect(content().x() + 210, content().y() + 200, 400, 200));
    }
    EXPECT_EQ(dialog.size(), QSize(400, 200));
    EXPECT_TRUE(page()->maskView()->isVisible());
    EXPECT_DOUBLE_EQ(page()->maskView()->alphaValue(), 0.3);
    shot(delegate()->mainWindow(), QStringLiteral("dialog_page_dimmed"));
    shot(&dialog, QStringLiteral("dialog"));

    dialog.adjustToSize(400, 300);
    if (!compositorPlaces()) {
        EXPECT_EQ(dialog.geometry(), QRect(content().x() + 210, content().y() + 150, 400, 300));
    }
    EXPECT_EQ(dialog.size(), QSize(400, 300));
    dialog.show();
    EXPECT_EQ(dialog.size(), QSize(400, 200));

    // A second dialog closing takes the mask away all the same.
    QOVAWindow other(300, 100);
    other.show();
    other.close();
    EXPECT_FALSE(page()->maskView()->isVisible());
    EXPECT_TRUE(dialog.isVisible());
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
}

// Each dialog base opens a QDialog, modal for the main window and transient
// for it (the desktop keeps it over the main window and, under Wayland,
// places it there), with no maximize button; Escape writes nothing and
// closes a dialog through its reject button.
TEST_F(WindowsTest, EveryDialogBaseIsAModalDialogTransientForTheMainWindow)
{
    launch();
    QWidget *main = delegate()->mainWindow();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    struct Case {
        const char *name;
        std::function<QDialog *()> open;
    };
    std::vector<std::unique_ptr<QWidget>> keep;
    const Case cases[] = {
        {"QOVAWindow", [&] { auto *d = new QOVAWindow(400, 200); keep.emplace_back(d); d->show(); return d; }},
        {"QOVAPlainWindow", [&] { auto *d = new QOVARestartWindow(420, 170); keep.emplace_back(d); d->showWindow(); return d; }},
        {"QOVAWifiBaseWindow", [&] { auto *d = new QOVAWifiBaseWindow(460, 300); keep.emplace_back(d); d->show(); return d; }},
        {"QOVASFBWindow", [&] { auto *d = new QOVASFBWindow(420, 280); keep.emplace_back(d); d->show(); return d; }},
        {"QOVAAboutWindow", [&] { auto *d = new QOVAAboutWindow(main); keep.emplace_back(d); d->open(); return d; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDialog *dialog = c.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_TRUE(dialog->isWindow());
        EXPECT_NE(dialog->windowModality(), Qt::NonModal);
        ASSERT_TRUE(dialog->windowHandle());
        EXPECT_EQ(dialog->windowHandle()->transientParent(), main->windowHandle());
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
        dialog->hide();
    }
}

// The compositor's own account of where it placed the windows mapped since
// offset bytes of its log (the Wayland stage runs it with its placement
// messages on and names the log in ORVALINDE_COMPOSITOR_LOG): for each
// window it placed, whether it centred it over its parent.
struct Placements {
    QStringList placed;
    QStringList overParent;
};

Placements compositorPlacementsSince(qint64 offset)
{
    Placements found;
    QFile log(qEnvironmentVariable("ORVALINDE_COMPOSITOR_LOG"));
    if (!log.open(QIODevice::ReadOnly) || !log.seek(offset))
        return found;
    static const QRegularExpression placing(QStringLiteral("Placing window (.+)$"));
    static const QRegularExpression centred(QStringLiteral("Centered window (.+) over transient parent"));
    for (const QString &line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'))) {
        if (const auto match = placing.match(line); match.hasMatch())
            found.placed.append(match.captured(1));
        if (const auto match = centred.match(line); match.hasMatch())
            found.overParent.append(match.captured(1));
    }
    return found;
}

qint64 compositorLogSize()
{
    return QFile(qEnvironmentVariable("ORVALINDE_COMPOSITOR_LOG")).size();
}

// The window has the keys, waited for.
static bool dialogsTestWindowHasKeys(QWidget *window)
{
    return QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == window->windowHandle(); },
                           testsupport::hungTestBoundMs());
}

// About, from its menu item, a dialog of the application and an alert of the
// platform's open over the main window as its modal children: centred over
// it by the toolkit under X11, and under Wayland by the compositor, which is
// told they are modal dialogs (its log says where it put them). Under
// Wayland About and the dialog carry no title bar of Qt's own drawing (the
// compositor draws none), whose minimise and maximise buttons a dialog must
// not have. About opens with the keys on Close, Escape closes it, and the
// keys come back to the main window.
TEST_F(WindowsTest, AboutAndEveryDialogOpenOverTheMainWindow)
{
    launch();
    QMainWindow *main = delegate()->mainWindow();
    main->activateWindow();
    // The main window is shown and placed first: then what the compositor
    // places next is the dialog.
    ASSERT_TRUE(dialogsTestWindowHasKeys(main));
    if (compositorPlaces())
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("ORVALINDE_COMPOSITOR_LOG"))
            << "the Wayland stage names the compositor's log";
    QAction *about = nullptr;
    for (QAction *action : main->menuBar()->findChildren<QAction *>()) {
        if (action->menuRole() == QAction::AboutRole)
            about = action;
    }
    ASSERT_TRUE(about);
    QOVAWindow dialog(400, 200);
    struct Case {
        const char *name;
        std::function<QWidget *()> open;
        // Leaves it as its user does; About by the key its Close button has.
        std::function<void(QWidget *)> leave;
        // Drawn by the application, without Qt's title bar under Wayland.
        bool ownFrame = true;
    };
    auto *alert = new QMessageBox(QMessageBox::Information, QStringLiteral("Alert"), QStringLiteral("Text"),
                                  QMessageBox::Ok, main);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    const Case cases[] = {
        {"About", [&]() -> QWidget * { about->trigger(); return main->findChild<QOVAAboutWindow *>(); },
         [](QWidget *window) {
             EXPECT_EQ(QApplication::focusWidget(), static_cast<QOVAAboutWindow *>(window)->closeButton());
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
         }},
        {"a dialog", [&]() -> QWidget * { dialog.show(); return &dialog; }, [](QWidget *window) { window->close(); }},
        {"an alert", [&]() -> QWidget * { QOVADialog::openModal(alert, QOVADialog::Frame::Titled); return alert; },
         [](QWidget *window) { window->close(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 logBefore = compositorPlaces() ? compositorLogSize() : 0;
        QWidget *window = c.open();
        ASSERT_TRUE(window);
        ASSERT_TRUE(window->windowHandle());
        // The compositor places a window before it shows it, and shows it
        // before it gives it the keys.
        ASSERT_TRUE(dialogsTestWindowHasKeys(window));
        EXPECT_EQ(window->windowHandle()->transientParent(), main->windowHandle());
        EXPECT_EQ(window->windowModality(), Qt::WindowModal);
        if (compositorPlaces()) {
            if (c.ownFrame)
                EXPECT_EQ(window->windowHandle()->frameMargins(), QMargins());
            const Placements placements = compositorPlacementsSince(logBefore);
            const std::string placed = placements.placed.join(QLatin1Char(' ')).toStdString();
            ASSERT_EQ(placements.placed.size(), 1) << placed;
            EXPECT_EQ(placements.overParent, placements.placed)
                << placed << " not centred over its parent by the compositor";
        } else {
            EXPECT_TRUE(main->frameGeometry().contains(window->frameGeometry().center()));
        }
        QPointer<QWidget> closing(window);
        c.leave(window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !closing || !closing->isVisible(); }, testsupport::hungTestBoundMs()));
        // The compositor gives the keys back to the main window (offscreen
        // no window system does, and the empty page has no control that
        // would take them).
        if (compositorPlaces())
            EXPECT_TRUE(dialogsTestWindowHasKeys(main));
    }
}

// A file chooser and an alert opened from a dialog stand on that dialog,
// whatever window their maker gave them: transient for it (the compositor
// centres them over it under Wayland), modal, without minimise and maximise
// buttons (under Wayland no title bar of Qt's drawing, which always has
// them: they draw their title themselves), with a title (an alert without
// one takes the application's name). Once answered, the dialog has the
// keys again, on the control that opened it; a dialog that goes takes its
// chooser with it.
TEST_F(WindowsTest, ChoosersAndAlertsOfADialogStandOnThatDialog)
{
    launch();
    QMainWindow *main = delegate()->mainWindow();
    main->activateWindow();
    ASSERT_TRUE(dialogsTestWindowHasKeys(main));
    QOVAWindow dialog(420, 240);
    auto *opener = new QOVAButton(&dialog);
    opener->setTextString(QStringLiteral("Choose File"));
    opener->setGeometry(20, 20, 120, 24);
    auto *close = new QOVAButton(&dialog);
    close->setTextString(QStringLiteral("Close"));
    close->setGeometry(300, 200, 100, 24);
    QOVADialog::setButtonRole(close, QOVADialog::ButtonRole::Reject);
    QObject::connect(close, &QOVAButton::clicked, &dialog, [&dialog] { dialog.close(); });
    dialog.show();
    ASSERT_TRUE(dialogsTestWindowHasKeys(&dialog));

    struct Case {
        const char *name;
        // Made as their makers make them: a child of the main window.
        std::function<QDialog *()> make;
        QString title;
    };
    const Case cases[] = {
        {"a chooser", [main] { return new QFileDialog(main); }, QString()},
        {"an alert",
         [main] {
             return new QMessageBox(QMessageBox::Critical, QString(), QStringLiteral("Text"), QMessageBox::Ok, main);
         },
         qtTrId("STRING_PRODUCT_NAME")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        opener->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), opener);
        const qint64 logBefore = compositorPlaces() ? compositorLogSize() : 0;
        QDialog *opened = c.make();
        opened->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QDialog> open(opened);
        QOVADialog::openModal(opened, QOVADialog::Frame::Titled);
        ASSERT_TRUE(dialogsTestWindowHasKeys(opened));
        EXPECT_EQ(opened->windowHandle()->transientParent(), dialog.windowHandle());
        EXPECT_EQ(opened->windowModality(), Qt::WindowModal);
        EXPECT_FALSE(opened->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(opened->windowTitle().isEmpty());
        if (!c.title.isEmpty())
            EXPECT_EQ(opened->windowTitle(), c.title);
        if (compositorPlaces()) {
            EXPECT_EQ(opened->windowHandle()->frameMargins(), QMargins()) << "a title bar of Qt's drawing";
            auto *title = opened->findChild<QLabel *>(QStringLiteral("qova_title_line"));
            ASSERT_TRUE(title) << "no title shown";
            EXPECT_TRUE(title->isVisible());
            EXPECT_EQ(title->text(), opened->windowTitle());
            const Placements placements = compositorPlacementsSince(logBefore);
            EXPECT_EQ(placements.overParent, placements.placed)
                << placements.placed.join(QLatin1Char(' ')).toStdString() << " not centred over its parent";
        }
        opened->reject();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !open || !open->isVisible(); }, testsupport::hungTestBoundMs()));
        EXPECT_TRUE(dialogsTestWindowHasKeys(&dialog));
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == opener; }, testsupport::hungTestBoundMs()))
            << "the focus is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    }

    // The dialog goes while its chooser is open: the chooser goes with it.
    opener->setFocus(Qt::TabFocusReason);
    auto *chooser = new QFileDialog(main);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QFileDialog> open(chooser);
    bool answered = false;
    QObject::connect(chooser, &QDialog::finished, [&answered](int) { answered = true; });
    QOVADialog::openModal(chooser, QOVADialog::Frame::Titled);
    ASSERT_TRUE(dialogsTestWindowHasKeys(chooser));
    dialog.closeWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered && (!open || !open->isVisible()); }, testsupport::hungTestBoundMs()))
        << "the chooser stays over a dialog that went";
}

TEST_F(WindowsTest, DialogFollowsAMovedMainWindow)
{
    if (compositorPlaces())
        GTEST_SKIP() << "the compositor places windows";
    delegate()->mainWindow()->move(300, 200);
    QOVAWindow dialog(420, 280);
    dialog.show();
    EXPECT_EQ(dialog.pos(), content().topLeft() + QPoint(200, 160));
    dialog.close();
}

TEST_F(WindowsTest, MaskBlocksClicksAndKeepsOneLook)
{
    launch();
    QOVABaseViewController *p = page();
    auto *button = new QPushButton(p->view());
    button->setGeometry(100, 100, 80, 30);
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

    p->showInvisibleMaskView(true);
    p->showMaskView(true);
    EXPECT_DOUBLE_EQ(p->maskView()->alphaValue(), 0.3);
    p->showMaskView(false);
    p->showMaskView(true);
    p->showInvisibleMaskView(true);
    EXPECT_DOUBLE_EQ(p->maskView()->alphaValue(), 0.0);
    QTest::mouseClick(p->view()->childAt(QPoint(140, 115)), Qt::LeftButton);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(p->view()->childAt(QPoint(140, 115)), p->maskView());

    p->showMaskView(false);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);

    // The spinner sits on the mask, centred, and turns from its creation on.
    p->showMaskViewWithProgress(true);
    EXPECT_TRUE(p->progressIndicator()->isVisible());
    EXPECT_TRUE(p->progressIndicator()->isAnimating());
    EXPECT_EQ(p->progressIndicator()->geometry(), QRect(388, 278, 44, 44));
    p->showMaskView(true);
    p->showMaskViewWithProgress(false);
    EXPECT_FALSE(p->progressIndicator()->isVisible());
    EXPECT_FALSE(p->maskView()->isVisible());
}

TEST_F(WindowsTest, ToastSlidesInUnderTheBarAndGoesAwayByItself)
{
    launch();
    slowerToasts();
    auto *toast = new QOVANotificationWindow;
    QPointer<QOVANotificationWindow> alive(toast);
    toast->setNotificationType(0);
    toast->setContentString(QStringLiteral("Saved."));
    toast->show();
    // Drawn inside the main window, not a window of its own.
    EXPECT_EQ(toast->parentWidget(), delegate()->mainWindow());
    EXPECT_FALSE(toast->isWindow());
    EXPECT_EQ(toast->geometry(), QRect(contentInWindow().x() + 494, contentInWindow().y() + 67, 300, 44));
    EXPECT_DOUBLE_EQ(toast->opacity(), 0.0);
    // It slides 30 to the left while it fades in.
    finishAnimations(toast);
    EXPECT_DOUBLE_EQ(toast->opacity(), 1.0);
    EXPECT_EQ(toast->pos(), contentInWindow().topLeft() + QPoint(464, 67));
    // On the screen where it was as a window of its own (X11).
    if (!compositorPlaces()) {
        EXPECT_EQ(toast->mapToGlobal(QPoint(0, 0)), content().topLeft() + QPoint(464, 67));
    }
    EXPECT_EQ(toast->leftColor(), QColor(0x14, 0x72, 0x17));
    EXPECT_EQ(toast->rightColor(), QColor(0xea, 0xfe, 0xe9));
    EXPECT_EQ(toast->imageView()->imageName(), QStringLiteral("icon_caution_success"));
    EXPECT_EQ(toast->contentLabel()->geometry().topLeft(), QPoint(8, 8));
    EXPECT_EQ(toast->contentLabel()->width(), 233);
    EXPECT_LE(toast->contentLabel()->height(), 30);
    shot(delegate()->mainWindow(), QStringLiteral("toast_page"));
    shot(toast, QStringLiteral("toast_success"));
    // (Its end at the tests' pace.)
    platform::setTimeScale(0.01);
    // Four seconds (scaled) after showing it fades and leaves the screen.
    const QAccessible::Id id = QAccessible::uniqueId(QAccessible::queryAccessibleInterface(toast));
    ASSERT_TRUE(waitUntil([&] { return !alive || !QOVANotificationWindow::toasts().contains(alive.data()); }));
    // A screen reader that comes to its showing only now (seconds behind,
    // on a busy machine) still reads it as a notification of its message.
    ASSERT_TRUE(alive) << "deleted before a screen reader that lags behind could read it";
    EXPECT_FALSE(toast->isVisible());
    QAccessibleInterface *iface = QAccessible::accessibleInterface(id);
    ASSERT_TRUE(iface && iface->isValid());
    EXPECT_EQ(iface->role(), QAccessible::Notification);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Saved."));
    // A minute (scaled) later it is deleted.
    EXPECT_TRUE(waitUntil([&] { return alive.isNull(); }));
}


// A toast told while a window is open is drawn in that window: in one too
// small for its 300, narrower, so that it lies whole inside the window all
// the way it slides, its message whole (cut short with an ellipsis only in
// a window too short for it, its tool tip whole); a window too small for a
// toast at all leaves it to the main window. Closed while the toast is on
// it (hidden and deleted later, or deleted at once), the window leaves the
// toast to the main window, 300 wide there, its message whole, where it
// goes on.
TEST_F(WindowsTest, AToastInASmallWindowLiesWholeInsideItAndOutlivesIt)
{
    launch();
    QWidget *main = delegate()->mainWindow();
    const QString text =
        QStringLiteral("The device reported an error of its own: the change may not have been made.");
    struct Case {
        QSize size;
        bool inWindow;       // drawn in the window (else in the main window)
        bool whole;          // its message shown whole in the window
        bool deletedAtOnce;  // the window deleted while on screen (else hidden)
    };
    const Case cases[] = {
        {{420, 300}, true, true, false},
        {{220, 200}, true, true, true},
        {{200, 80}, true, false, false},
        {{150, 90}, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height())));
        auto *window = new QOVAWindow(c.size.width(), c.size.height());
        window->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QOVAWindow> alive(window);
        window->show();
        ASSERT_TRUE(waitUntil([&] {
            return QApplication::activeWindow() == window || QApplication::activeModalWidget() == window;
        }));
        // (Its time runs slow: nothing of it passes while the test looks.)
        platform::setTimeScale(1000);
        QPointer<QOVANotificationWindow> toast = QOVANotificationWindow::showNew(false, text);
        platform::setTimeScale(0.01);
        ASSERT_TRUE(toast);
        QWidget *drawnIn = c.inWindow ? static_cast<QWidget *>(window) : main;
        EXPECT_EQ(toast->window(), drawnIn);
        const QRect cameIn(toast->mapTo(drawnIn, QPoint(0, 0)), toast->size());
        finishAnimations(toast);
        const QRect rests(toast->mapTo(drawnIn, QPoint(0, 0)), toast->size());
        EXPECT_TRUE(drawnIn->rect().contains(cameIn)) << "came in past the window's edge";
        EXPECT_TRUE(drawnIn->rect().contains(rests)) << "rests past the window's edge";
        QOVALabel *label = toast->contentLabel();
        EXPECT_TRUE(toast->rect().contains(QRect(label->mapTo(toast, QPoint(0, 0)), label->size())));
        EXPECT_LE(label->textSize(label->width()).height(), label->height());
        if (c.whole)
            EXPECT_EQ(label->textString(), text);
        else
            EXPECT_TRUE(label->textString().endsWith(QChar(0x2026))) << qPrintable(label->textString());
        EXPECT_EQ(label->toolTip(), text);
        shot(window, QStringLiteral("toast_in_a_%1x%2_window").arg(c.size.width()).arg(c.size.height()));

        if (c.deletedAtOnce) {
            delete window;
        } else {
            window->closeWindow();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_FALSE(alive) << "the window was not deleted";
        ASSERT_TRUE(toast) << "deleted with its window";
        EXPECT_EQ(toast->parentWidget(), main);
        EXPECT_TRUE(toast->isVisible());
        EXPECT_EQ(toast->width(), 300);
        EXPECT_EQ(label->textString(), text);
        EXPECT_TRUE(QRect(QPoint(0, 0), main->size()).contains(toast->geometry()));
        delete toast;
    }
}
TEST_F(WindowsTest, ToastCloseButtonFadesAtOnceAndASecondToastGoesBelowTheFirst)
{
    slowerToasts();
    auto *first = new QOVANotificationWindow;
    first->setNotificationType(1);
    first->setContentString(QStringLiteral("Failed."));
    first->show();
    auto *second = new QOVANotificationWindow;
    second->setNotificationType(1);
    second->show();
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    // Both on screen at once, neither drawn over the other.
    EXPECT_EQ(second->x(), first->x());
    EXPECT_GE(second->y(), first->y() + first->height());
    EXPECT_EQ(first->closeImageView()->imageName(), QStringLiteral("icon_close_red"));
    shot(first, QStringLiteral("toast_failure"));
    QPointer<QOVANotificationWindow> a(first), b(second);
    QTest::mouseClick(first->closeButton(), Qt::LeftButton, {}, QPoint(3, 3));
    // The button reports the click from the event loop; the click starts
    // the fade-out, at whose end the toast is hidden.
    ASSERT_TRUE(waitUntil([&] { return !a || fadingOut(a); }));
    finishAnimations(first);
    EXPECT_TRUE(a && !a->isVisible());
    // The other toast keeps its own schedule.
    if (sinceSecond.elapsed() < platform::scaledMs(4000)) {
        EXPECT_TRUE(b && b->isVisible());
    }
    const auto left = [](const QPointer<QOVANotificationWindow> &toast) {
        return !toast || (!toast->isVisible() && !QOVANotificationWindow::toasts().contains(toast.data()));
    };
    EXPECT_TRUE(waitUntil([&] { return left(a) && left(b); }));
    delete a.data();
    delete b.data();

    QOVANotificationWindow odd;
    odd.setNotificationType(2);
    EXPECT_EQ(odd.notificationType(), 2);
    EXPECT_EQ(odd.leftColor().alpha(), 0);
    EXPECT_FALSE(odd.imageView()->hasImage());
    // A message past ten lines is cut at the tenth: the toast keeps its
    // width and a bounded height, and the tool tip keeps the message whole.
    const QString endless(400, QLatin1Char('x'));
    odd.setContentString(endless);
    EXPECT_EQ(odd.width(), 300);
    const double line = QFontMetricsF(odd.contentLabel()->font()).lineSpacing();
    EXPECT_GE(odd.contentLabel()->height(), 10 * line);
    EXPECT_LT(odd.contentLabel()->height(), 11 * line);
    EXPECT_EQ(odd.height(), odd.contentLabel()->geometry().bottom() + 1 + 6);
    EXPECT_TRUE(odd.contentLabel()->textString().endsWith(QChar(0x2026)));
    EXPECT_EQ(odd.contentLabel()->toolTip(), endless);
}

// A toast never takes the keyboard: what is typed while it shows goes on
// into the field that had the focus (a key typed into the focused window, as
// the desktop delivers it). Assistive technology reads it inside the main
// window as a notification, which a screen reader speaks as it shows.
TEST_F(WindowsTest, TypingGoesOnWhileAToastShowsAndTheToastIsAnnounced)
{
    launch();
    QWidget *main = delegate()->mainWindow();
    auto *field = new QLineEdit(AppDelegate::mainContentView());
    field->setGeometry(100, 100, 200, 24);
    field->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));

    const auto type = [](const char *text) {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(QGuiApplication::focusWindow(), *c);
    };
    type("ad");
    // (With a screen reader listening, the keys reach the field from the
    // event loop.)
    ASSERT_TRUE(waitUntil([&] { return field->text() == QLatin1String("ad"); })) << qPrintable(field->text());
    QOVANotificationWindow *toast = QOVANotificationWindow::showNew(true, QStringLiteral("Logs saved."));
    ASSERT_TRUE(toast);
    QPointer<QOVANotificationWindow> alive(toast);
    EXPECT_FALSE(toast->isWindow()) << "the toast is a window of its own";
    EXPECT_TRUE(main->isAncestorOf(toast));
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->focusPolicy(), Qt::NoFocus);
    // Read where it is drawn, inside the main window, as a notification
    // (what a screen reader speaks as it shows) named by its message. (Read
    // before the event loop turns again: a turn may end its short life in
    // the tests.)
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(toast);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::Notification);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Logs saved."));
    QAccessibleInterface *window = iface;
    while (window->parent() && window->object() != main)
        window = window->parent();
    EXPECT_EQ(window->object(), main) << "the toast is not read inside the main window";
    // However long it stays, the keys go where they went.
    finishAnimations(toast);
    EXPECT_EQ(QGuiApplication::focusWindow(), main->windowHandle());
    type("min");
    EXPECT_TRUE(waitUntil([&] { return field->text() == QLatin1String("admin"); })) << qPrintable(field->text());
    EXPECT_TRUE(field->hasFocus());
    if (alive)
        delete toast;
}

TEST_F(WindowsTest, DialogButtonLooks)
{
    QOVAButton button;
    QOVAWindow::formatButton(&button, true, true);
    EXPECT_EQ(button.backgroundColor(), QColor(0x02, 0x77, 0xbd));
    EXPECT_EQ(button.textColor(), QColor(Qt::white));
    EXPECT_FALSE(button.disabled());
    QOVAWindow::formatButton(&button, true, false);
    EXPECT_EQ(button.backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(button.textColor(), QColor(Qt::black));
    for (bool highlighted : {true, false}) {
        QOVAWindow::formatButton(&button, false, highlighted);
        EXPECT_TRUE(button.disabled());
        EXPECT_DOUBLE_EQ(button.alphaValue(), 0.5);
        EXPECT_EQ(button.backgroundColor(), QColor(Qt::white));
        EXPECT_EQ(button.textColor(), QColor(0x25, 0x25, 0x25));
    }
}

TEST_F(WindowsTest, SettingsPageBase)
{
    QWidget holder;
    holder.resize(820, 544);
    QOVADisplayBaseView pageView(&holder);
    EXPECT_EQ(pageView.geometry(), QRect(211, 0, 619, 544));
    EXPECT_EQ(pageView.splitLine()->geometry(), QRect(36, 44, 538, 1));
    EXPECT_EQ(pageView.detailViewName()->geometry().topLeft(), QPoint(36, 13));
    const QString stamp = QOVADisplayBaseView::getSystemTimestamp();
    EXPECT_EQ(stamp.size(), 14);
    EXPECT_TRUE(QDateTime::fromString(stamp, QStringLiteral("yyyyMMddHHmmss")).isValid());
}

// Under Wayland, Qt takes the compositor's frame callbacks on a thread of its
// own. While a window hides (closed, or destroyed while shown) that thread
// cannot dispatch, so no frame callback runs against a surface being freed;
// once the window is hidden it can again. Built against a Qt before 6.5,
// the executable hands Qt's plugin the guarded dispatch on every platform.
TEST_F(WindowsTest, FrameCallbacksWaitWhileAWindowHides)
{
    // Only the Qt versions whose frame thread races with a hiding window.
    const std::pair<const char *, bool> versions[] = {{"6.3.2", true}, {"6.4.2", true}, {"6.4.3", true},
                                                      {"6.5.0", false}, {"6.8.2", false}, {"6.10.1", false},
                                                      {"5.15.8", false}};
    for (const auto &[version, needed] : versions)
        EXPECT_EQ(waylandframeguard::neededFor(version), needed) << version;
#ifdef ORVALINDE_WAYLAND_FRAME_GUARD
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "wl_display_dispatch_queue_pending"),
              reinterpret_cast<void *>(&wl_display_dispatch_queue_pending))
        << "Qt's Wayland plugin would not reach the guarded dispatch";
    // The rest needs a compositor's frame callbacks: the Wayland stage.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    launch();
    const auto fromOtherThread = [] {
        bool free = false;
        std::thread([&free] { free = waylandframeguard::dispatchFree(); }).join();
        return free;
    };
    // Whether a frame dispatch could start while the window was hiding.
    const auto freeWhileHiding = [&](QWidget *window, const std::function<void()> &hide) {
        std::optional<bool> free;
        QObject context;
        QObject::connect(window->windowHandle(), &QWindow::visibleChanged, &context, [&](bool visible) {
            if (!visible && !free)
                free = fromOtherThread();
        });
        hide();
        return free;
    };

    const unsigned long before = waylandframeguard::dispatchCount();
    QOVAWindow dialog(400, 200);
    dialog.show();
    EXPECT_TRUE(waitUntil([&] {
        dialog.update();
        return waylandframeguard::dispatchCount() > before;
    })) << "the compositor's frame callbacks do not come through the guard";
    EXPECT_EQ(freeWhileHiding(&dialog, [&] { dialog.close(); }), std::optional<bool>(false));
    EXPECT_TRUE(fromOtherThread()) << "the dispatch stays held after the dialog hid";

    auto *shown = new QOVAWindow(300, 100);
    shown->show();
    ASSERT_TRUE(waitUntil([&] { return shown->windowHandle()->isExposed(); }));
    EXPECT_EQ(freeWhileHiding(shown, [&] { delete shown; }), std::optional<bool>(false));
    EXPECT_TRUE(fromOtherThread()) << "the dispatch stays held after the dialog went";
#endif
}
