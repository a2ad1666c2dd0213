// Start-up, page switching and device arrival and removal, with the real
// delegate and device manager on simulated devices.

#include "ShellTestSupport.h"

#include "HyperlinkTextField.h"
#include "QOVAAboutWindow.h"
#include "QOVAIOManager.h"
#include "QOVANotificationCenter.h"
#include "QOVANotificationWindow.h"
#include "QOVAWindow.h"
#include "ToastRecorder.h"
#include "firmware/ui/QOVAManualUpdateWindow.h"

#include "QOVAImageView.h"
#include "QOVALabel.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QDateTime>
#include <QFile>
#include <QEvent>
#include <QTimeZone>

#include <optional>

using namespace shelltest;

namespace {

// The fixture adds nothing to ShellFixture; tests that need a started delegate call launch()
// themselves, while those about launch order, reopening or static helpers work on the delegate as
// the fixture leaves it.
class AppDelegateTest : public ShellFixture {};

} // namespace

// Checks the state right after launch with no device: the main controller's page fills the 820 by
// 600 content view and carries the 56-pixel navigation bar in style 0 with its segments hidden.
TEST_F(AppDelegateTest, LaunchShowsTheEmptyPageUnderAPlainBar)
{
    launch();
    AppDelegate *d = delegate();
    ASSERT_TRUE(d->mainController());
    EXPECT_EQ(d->currentController(), d->mainController());
    EXPECT_EQ(d->mainWindow()->contentPage(), d->mainController()->view());
    EXPECT_EQ(d->mainWindow()->contentView()->size(), QSize(820, 600));
    EXPECT_EQ(d->navigationView()->navigationStyle(), 0);
    EXPECT_EQ(d->navigationView()->parentWidget(), d->mainController()->view());
    EXPECT_EQ(d->navigationView()->geometry(), QRect(0, 0, 820, 56));
    EXPECT_FALSE(d->navigationView()->segmentView()->isVisible());

    QOVAMainViewController *empty = d->mainController();
    EXPECT_EQ(empty->imageView()->imageName(), QStringLiteral("icon_USB"));
    EXPECT_EQ(empty->imageView()->geometry(), QRect(282, 132, 256, 256));
    // The title starts 65 pixels below the image: 132 + 256 + 65 = 453.
    EXPECT_EQ(empty->titleLabel()->geometry().top(), 132 + 256 + 65);
    // QRect::bottom() is top + height - 1, so the + 1 gives the first row under the title before
    // the 12-pixel gap.
    EXPECT_EQ(empty->descriptionLabel()->geometry().top(), empty->titleLabel()->geometry().bottom() + 1 + 12);
    // Compared with its key only to prove the title was translated rather than left as the raw id.
    EXPECT_NE(empty->titleLabel()->stringValue(), QStringLiteral("STRING_CONNECT_USB_DEVICES"));
    // The daily check is armed; no conferencing client here.
    EXPECT_GE(d->scheduledUpdateDelay(), 300);
    // The delay must lie between 300 seconds and one day plus 300; where in that range it falls is
    // not checked.
    EXPECT_LE(d->scheduledUpdateDelay(), 86400 + 300);
    EXPECT_TRUE(d->runningApp().isEmpty());
    EXPECT_FALSE(d->sfbWindow());
    shot(d->mainWindow(), QStringLiteral("empty_page"));
}

namespace {

// Whether the delegate had launched when a widget of its window was first
// painted.
class FirstPaintProbe : public QObject {
public:
    // Filters the events of every object in the application, so a paint of any widget is seen; the
    // destructor removes the filter so the probe is never called after its scope ends.
    explicit FirstPaintProbe(AppDelegate *delegate) : m_delegate(delegate) { qApp->installEventFilter(this); }
    ~FirstPaintProbe() override { qApp->removeEventFilter(this); }
    std::optional<bool> launchedAtFirstPaint;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the first paint of a widget inside the main window counts; once
        // launchedAtFirstPaint holds a value, later paints are ignored. The static_cast runs only
        // after isWidgetType() holds, since && stops at the first false.
        if (event->type() == QEvent::Paint && !launchedAtFirstPaint && watched->isWidgetType()
            && m_delegate->mainWindow()->isAncestorOf(static_cast<QWidget *>(watched)))
            launchedAtFirstPaint = m_delegate->hasFinishedLaunching();
        // Returning false passes every event on to its target, so the probe only watches.
        return false;
    }

private:
    // Not owned; the fixture's delegate must outlive the probe.
    AppDelegate *m_delegate;
};

} // namespace

TEST_F(AppDelegateTest, LaunchComesAfterTheWindowsFirstFrame)
{
    // The window is hidden first so that showing it again yields a fresh first paint for the probe
    // to see.
    AppDelegate *d = delegate();
    d->mainWindow()->hide();
    {
        FirstPaintProbe probe(d);
        d->showMainWindowAndFinishLaunching();
        // Right after the call the launch is still pending: it finishes later, on a turn of the
        // event loop.
        EXPECT_FALSE(d->hasFinishedLaunching());
        ASSERT_TRUE(waitUntil([d] { return d->hasFinishedLaunching(); }));
        ASSERT_TRUE(probe.launchedAtFirstPaint.has_value());
        // At the first paint the launch had not yet finished, so the window is drawn before
        // launching completes.
        EXPECT_FALSE(*probe.launchedAtFirstPaint);
    }
    // The probe has gone out of scope here, so its filter is already removed for these checks.
    EXPECT_EQ(d->currentController(), d->mainController());
    EXPECT_GE(d->scheduledUpdateDelay(), 300);
}

TEST_F(AppDelegateTest, LaunchComesWithoutAFrameWhenTheWindowIsNeverDrawn)
{
    // A window taken off the screen before its first frame: the launch
    // still comes, after the fallback time.
    AppDelegate *d = delegate();
    d->mainWindow()->hide();
    spin(20);
    d->showMainWindowAndFinishLaunching();
    // Hiding straight after the call means no frame is ever drawn; the launch must still finish
    // within the hung-test bound.
    d->mainWindow()->hide();
    EXPECT_FALSE(d->hasFinishedLaunching());
    EXPECT_TRUE(waitUntil([d] { return d->hasFinishedLaunching(); }));
}

TEST_F(AppDelegateTest, ArrivalsFillTheListAndTheLastRemovalShowsTheEmptyPage)
{
    launch();
    AppDelegate *d = delegate();
    QOVAFirmwareViewController *firmware = d->firmwareController();
    plug(sim::Family::Orbrin, QStringLiteral("OR100"), sim::Mode::Run, std::make_shared<DeviceAnswers>());
    // The first arrival moves from the empty page to the device list, in navigation style 1 with
    // the settings item selected.
    EXPECT_EQ(d->currentController(), d->deviceListController());
    EXPECT_EQ(d->navigationView()->navigationStyle(), 1);
    EXPECT_TRUE(d->navigationView()->settingItem()->isSelected());
    // The video bar's row comes once it says its set-up is done.
    EXPECT_TRUE(waitUntil([&] { return firmware->rowFor(QStringLiteral("OR100")) != nullptr; }));

    plug(sim::Family::Pirok, QStringLiteral("PK100"));
    EXPECT_TRUE(firmware->rowFor(QStringLiteral("PK100")));
    unplug(QStringLiteral("OR100"));
    EXPECT_EQ(d->currentController(), d->deviceListController());
    EXPECT_FALSE(firmware->rowFor(QStringLiteral("OR100")));
    // After OR100 leaves, PK100's section is the one left.
    EXPECT_EQ(firmware->sectionList().size(), 1);
    unplug(QStringLiteral("PK100"));
    // The last removal goes back to the empty page in style 0 and empties the firmware sections.
    EXPECT_EQ(d->currentController(), d->mainController());
    EXPECT_EQ(d->navigationView()->navigationStyle(), 0);
    EXPECT_TRUE(firmware->sectionList().isEmpty());
}

TEST_F(AppDelegateTest, SegmentsSwitchBetweenListAndFirmwarePageOnly)
{
    launch();
    AppDelegate *d = delegate();
    plug(sim::Family::Pirok, QStringLiteral("PK200"));
    // Raises a tip on the navigation bar; opening the firmware page with segment 1 must select the
    // update item and leave its tip hidden.
    d->navigationView()->showNotificationType(1);
    d->switchNavigationView(1);
    EXPECT_EQ(d->currentController(), d->firmwareController());
    EXPECT_TRUE(d->navigationView()->updateItem()->isSelected());
    EXPECT_FALSE(d->navigationView()->updateItem()->tipView()->isVisible());
    EXPECT_EQ(d->navigationView()->navigationStyle(), 1);
    d->switchNavigationView(0);
    EXPECT_EQ(d->currentController(), d->deviceListController());

    // From a device page segment 0 changes nothing.
    d->deviceListController()->didSelectItemAtIndex(0);
    // Opening tile 0 makes the held device page current; segment 0 and the out-of-range segment 7
    // must both leave it on screen.
    QOVABaseViewController *page = d->currentController();
    ASSERT_EQ(page, d->heldDeviceInfoController());
    d->switchNavigationView(0);
    EXPECT_EQ(d->currentController(), page);
    d->switchNavigationView(7);
    EXPECT_EQ(d->currentController(), page);
}

TEST_F(AppDelegateTest, RemovingTheOpenDeviceReturnsToTheListAndClosesItsWindows)
{
    launch();
    AppDelegate *d = delegate();
    plug(sim::Family::Pirok, QStringLiteral("PK300"));
    plug(sim::Family::Pirok, QStringLiteral("PK301"));
    d->deviceListController()->didSelectItemAtIndex(0);
    ASSERT_EQ(d->currentController(), d->heldDeviceInfoController());
    EXPECT_EQ(d->navigationView()->navigationStyle(), 2);

    // A separate window standing in for a dialog of the open page: it must survive another device
    // leaving and close when the page's own device leaves.
    QOVAWindow dialog(400, 200);
    dialog.show();
    ASSERT_TRUE(dialog.isVisible());

    // Another device leaving: the page and its window stay.
    plug(sim::Family::Pirok, QStringLiteral("PK302"));
    // An arrival while a device page is open shows a tip on the settings item and does not switch
    // page.
    EXPECT_TRUE(d->navigationView()->settingItem()->tipView()->isVisible());
    unplug(QStringLiteral("PK302"));
    EXPECT_EQ(d->currentController(), d->heldDeviceInfoController());
    EXPECT_TRUE(dialog.isVisible());

    // Its own device leaving closes it with the page.
    unplug(QStringLiteral("PK300"));
    EXPECT_EQ(d->currentController(), d->deviceListController());
    EXPECT_FALSE(d->heldDeviceInfoController());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(d->navigationView()->navigationStyle(), 1);
}

// With the open page's device the only one, its removal goes straight to the empty page, not to
// the device list.
TEST_F(AppDelegateTest, RemovingTheLastDeviceWithItsPageOpenShowsTheEmptyPage)
{
    launch();
    AppDelegate *d = delegate();
    plug(sim::Family::Pirok, QStringLiteral("PK400"));
    d->deviceListController()->didSelectItemAtIndex(0);
    ASSERT_EQ(d->currentController(), d->heldDeviceInfoController());
    unplug(QStringLiteral("PK400"));
    EXPECT_EQ(d->currentController(), d->mainController());
    EXPECT_EQ(d->navigationView()->navigationStyle(), 0);
}

// A local-file update window that is not flashing the device (here: still
// asking whether to) holds nothing back: the device's leaving is a removal.
TEST_F(AppDelegateTest, RemovalsGoOnWhileALocalUpdateWindowFlashesNothing)
{
    launch();
    AppDelegate *d = delegate();
    plug(sim::Family::Pirok, QStringLiteral("PK500"));
    d->deviceListController()->didSelectItemAtIndex(0);
    QOVAManualUpdateWindow window(QSizeF(420, 220), QString(), QString(), QString());
    // The window is set up for a local update of PK500 but never starts flashing, so the device's
    // leaving is handled as an ordinary removal.
    window.initForLocalDFU(QStringLiteral("PK500"));
    window.show();
    bus()->unplug(QStringLiteral("PK500"));
    // The removal is handled asynchronously, so the test waits until the list is empty.
    EXPECT_TRUE(waitUntil([&] { return listed() == 0; }));
    EXPECT_EQ(d->currentController(), d->mainController());
    window.close();
}

TEST_F(AppDelegateTest, DailyCheckDelayFollowsTheRandomHour)
{
    // A fixed instant, 14:03:20 UTC, so each delay below is exact.
    const QDateTime now(QDate(2024, 3, 2), QTime(14, 3, 20), QTimeZone::utc());
    const struct {
        int hour;
        double delay;
    } cases[] = {
        {14, 86400},          // now: moved to tomorrow
        {15, 3600},
        {13, 86400 - 3600},   // already past today
        {0, 86400 - 14 * 3600},
        {23, 9 * 3600},
    };
    // The delay counts whole hours from the start of the current hour, ignoring minutes and
    // seconds: hour 15 gives (15 - 14) * 3600 = 3600, not the 3400 seconds left until 15:00; the
    // current or an earlier hour wraps to the next day, so hour 0 gives 86400 - 14 * 3600 = 36000.
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(AppDelegate::getCheckUpdateDelay(now, c.hour), c.delay) << c.hour;
    // 200 draws must all fall within 0 to 23, both ends included.
    for (int i = 0; i < 200; ++i) {
        const int n = AppDelegate::getRandomNumber(0, 23);
        ASSERT_GE(n, 0);
        ASSERT_LE(n, 23);
    }
}

TEST_F(AppDelegateTest, DailyCheckPostsItsNotificationAndArmsAgain)
{
    int posted = 0;
    // A null object registers for every poster of this name; the notification must carry no
    // userInfo.
    auto id = QOVANotificationCenter::defaultCenter().addObserver(
        QStringLiteral("QOVADeviceAutoCheckUpdate"), nullptr,
        [&](const QOVANotification &n) {
            EXPECT_FALSE(n.userInfo.has_value());
            ++posted;
        });
    delegate()->autoCheckUpdate();
    // The post is synchronous: it is counted before autoCheckUpdate returns, and the next check is
    // armed at once.
    EXPECT_EQ(posted, 1);
    EXPECT_GE(delegate()->scheduledUpdateDelay(), 300);
    // Removing the observer keeps this lambda, which captures a local, from being called by later
    // posts.
    QOVANotificationCenter::defaultCenter().removeObserver(id);
}

TEST_F(AppDelegateTest, LogCollectorArguments)
{
    // Without the first flag the argument list is empty; with it, the window id is passed only
    // when the second flag is set, else "0": (true, false, 3) gives "0", (true, true, 3) gives
    // "3".
    EXPECT_TRUE(AppDelegate::logCollectorArguments(false, true, 3).isEmpty());
    EXPECT_EQ(AppDelegate::logCollectorArguments(true, false, 3),
              (QStringList{"-manually-launch", "YES", "-capture-window-id", "0"}));
    EXPECT_EQ(AppDelegate::logCollectorArguments(true, true, 3),
              (QStringList{"-manually-launch", "YES", "-capture-window-id", "3"}));
}

TEST_F(AppDelegateTest, LogCollectorStartsBesideTheProgramOrIsSkipped)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("args.txt"));
    const QString program = dir.filePath(QStringLiteral("LogCollector"));
    {
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script writes its argument count and arguments to a .tmp file and renames it, so the
        // test never reads a half-written result; closing the QFile at the end of this scope
        // flushes it before it is run.
        script.write(QStringLiteral("#!/bin/sh\necho \"$#:$*\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(out).toUtf8());
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    AppDelegate::setLogCollectorPath(program);
    using Toast = testsupport::ToastRecorder::Toast;
    testsupport::ToastRecorder shown;
    // The menu route: a success toast with the started text is shown as the collector starts.
    delegate()->onLaunchLogCollector();
    // The user who chose Send Logs is told that it opened, as it starts.
    EXPECT_EQ(shown.all(), (QList<Toast>{{true, qtTrId("STRING_LOG_COLLECTOR_STARTED")}}))
        << qPrintable(shown.describe());
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(out); }));
    QFile result(out);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    // "4:" is the count of the four arguments; the window id itself is left unchecked.
    EXPECT_TRUE(result.readAll().startsWith("4:-manually-launch YES -capture-window-id "));
    testsupport::closeToasts();
    shown.clear();

    // Missing: the application carries on; at start only the log says so,
    // from the menu the user is told.
    AppDelegate::setLogCollectorPath(dir.filePath(QStringLiteral("missing/LogCollector")));
    // The start-up route with a missing program only logs; no toast may appear.
    delegate()->launchLogCollector(false, false);
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.describe());
    delegate()->onLaunchLogCollector();
    ASSERT_EQ(shown.all().size(), 1) << qPrintable(shown.describe());
    EXPECT_FALSE(shown.all().first().success);
    EXPECT_EQ(shown.all().first().text, qtTrId("STRING_LOG_COLLECTOR_MISSING"));
    // Proves the failure text was translated, not the raw key.
    EXPECT_NE(shown.all().first().text, QStringLiteral("STRING_LOG_COLLECTOR_MISSING"));
    shot(delegate()->mainWindow(), QStringLiteral("send_logs_missing"));
    testsupport::closeToasts();
    AppDelegate::setLogCollectorPath(QString());
    // An empty path restores the default, whose last segment is LogCollector.
    EXPECT_EQ(AppDelegate::logCollectorPath().section(QLatin1Char('/'), -1), QStringLiteral("LogCollector"));
}

TEST_F(AppDelegateTest, ReopenBringsAHiddenMainWindowBack)
{
    delegate()->mainWindow()->hide();
    // With no visible windows, reopening shows the hidden main window and reports true.
    EXPECT_TRUE(delegate()->applicationShouldHandleReopen(false));
    EXPECT_TRUE(delegate()->mainWindow()->isVisible());
    // With windows visible it still reports true.
    EXPECT_TRUE(delegate()->applicationShouldHandleReopen(true));
}

TEST_F(AppDelegateTest, AboutShowsTheIconNameVersionCopyrightAndQtVersionUnderItsMenuItemsTitle)
{
    launch();
    QMainWindow *window = delegate()->mainWindow();
    QAction *about = nullptr;
    // The About item is found by its menu role rather than its text; if several matched, the last
    // would win.
    for (QAction *action : window->menuBar()->findChildren<QAction *>()) {
        if (action->menuRole() == QAction::AboutRole)
            about = action;
    }
    ASSERT_TRUE(about);
    about->trigger();
    auto *aboutWindow = window->findChild<QOVAAboutWindow *>();
    ASSERT_TRUE(aboutWindow);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(aboutWindow));
    // The item's text without the mark of its keyboard letter.
    EXPECT_EQ(aboutWindow->windowTitle(), QString(about->text()).remove(QLatin1Char('&')));
    EXPECT_EQ(aboutWindow->windowTitle(), QStringLiteral("About Zentaro Orvalinde"));
    EXPECT_EQ(aboutWindow->nameLabel()->stringValue(), QStringLiteral("Zentaro Orvalinde"));
    EXPECT_EQ(aboutWindow->versionLabel()->stringValue(), QStringLiteral("Version " ORVALINDE_VERSION));
    EXPECT_EQ(aboutWindow->copyrightLabel()->stringValue(),
              QStringLiteral("Copyright \u00a9 " ORVALINDE_RELEASE_YEAR " Zentaro. All rights reserved."));
    // The home page is a link that opens in the browser.
    ASSERT_TRUE(aboutWindow->homePageLink());
    const auto links = aboutWindow->homePageLink()->hyperlinkInfos();
    // Exactly one link is expected, pointing at the home page.
    ASSERT_TRUE(links && links->size() == 1);
    EXPECT_EQ(links->first().url, QUrl(QStringLiteral(ORVALINDE_HOME_PAGE)));
    EXPECT_TRUE(aboutWindow->rect().contains(aboutWindow->homePageLink()->geometry()));
    EXPECT_EQ(aboutWindow->qtVersionLabel()->stringValue(),
              QStringLiteral("Running on Qt %1").arg(QLatin1String(qVersion())));
    // The icon is drawn: not a blank square where the picture should be.
    const QImage icon = QOVAAboutWindow::applicationIcon().pixmap(64, 64).toImage();
    ASSERT_EQ(icon.size(), QSize(64, 64));
    EXPECT_EQ(icon.pixelColor(32, 4).alpha(), 255);
    EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0);
    shot(aboutWindow, QStringLiteral("about_window"));

    // Close ends it, and it goes.
    QPointer<QOVAAboutWindow> gone(aboutWindow);
    // The first QOVAButton child found is taken as the Close button.
    QOVAButton *close = aboutWindow->findChild<QOVAButton *>();
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, testsupport::hungTestBoundMs()));
}
