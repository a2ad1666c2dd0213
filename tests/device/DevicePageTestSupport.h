#pragma once
// Fixture for tests of the pages of an open device, usable from any tests
// folder. It runs the real application delegate, device manager and device
// list on a simulated bus of the test process, with simulated devices that
// answer the whole request catalogue from a state the test can read and set.
//
// In a tests folder's CMakeLists.txt:
//
//   orvalinde_add_gtest(settings_pages_test
//     SOURCES MyPageTest.cpp
//     LIBS qova_ui qova_sim Qt6::Test
//     MAIN gui)
//   target_include_directories(settings_pages_test PRIVATE ${PROJECT_SOURCE_DIR}/tests)
//
// and in a test:
//
//   #include "device/DevicePageTestSupport.h"
//   using namespace devicetest;
//
//   TEST_F(DevicePageFixture, GeneralPageSavesTheName)
//   {
//       SimHandle bar = plugDevice(sim::Family::Orbrin, "OR1", "1.3.0.5");
//       ASSERT_TRUE(openDevicePage("OR1"));
//       clickTab("STRING_ADMIN_SETTINGS");                  // runs the password gate
//       ASSERT_TRUE(waitUntil([&] { return page()->currentGetter() == "orbrinGeneralView"; }));
//       clickEntry("STRING_CAMERA_TRACKING");               // a row of the open list
//       EXPECT_TRUE(waitUntil([&] { return requestCount(bar, "auto_tracking") > 0; }));
//       bar.state->...;                                      // device state (catalogue handler)
//       bar.device->setFaults(...);                          // faults on demand
//       shot(mainWindow(), "general_page");                  // PNG under the shot folder
//   }
//
// Everything is driven from the main thread; waits turn the event loop until
// a condition holds (never a fixed time). Tests run with
// ORVALINDE_TIME_SCALE=0.01, so the 3 s status poll ticks every 30 ms.
//
// signIn() types into the administrator sign-in page's password field and
// presses Return there, as a user does.

#include "AppDelegate.h"
#include "HeldExchangeClock.h"
#include "HungTestBound.h"
#include "LogText.h"
#include "PostedEvents.h"
#include "settings/QOVAAudioCapture.h"
#include "QOVACollectionViewItem.h"
#include "QOVADeviceListViewController.h"
#include "QOVAIOManager.h"
#include "QOVAPendingRequests.h"
#include "QOVAReplyBounds.h"
#include "QOVAUSBDeviceHIDInterface.h"
#include "QOVAGeometry.h"
#include "QOVAMainWindow.h"
#include "QOVANavigationView.h"
#include "QOVASegmentItem.h"
#include "QOVAProgressIndicator.h"
#include "QOVANotificationWindow.h"
#include "QOVATranslations.h"
#include "QOVALabel.h"
#include "device/QOVADeviceInfoViewController.h"
#include "firmware/ui/QOVAFirmwareViewController.h"
#include "log/log.h"
#include "menu/QOVASubTabCell.h"
#include "menu/QOVATabCell.h"
#include "menu/QOVATabControlView.h"
#include "settings/QOVAAdminSignIn.h"
#include "setup/QOVASetupWizardController.h"
#include "platform/Backend.h"
#include "platform/TimeScale.h"
#include "sfb/QOVAWorkspace.h"

#include "sim/SimBackend.h"
#include "sim/SimBus.h"
#include "sim/SimDevice.h"
#include "sim/catalogue/SimCatalogueRequestHandler.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

// The application's images live in a static library: they are registered
// by hand (outside any namespace, as the resource's init function is).
inline void devicetestInitImages()
{
    Q_INIT_RESOURCE(images);
}

namespace devicetest {

// Lets an ordinary device request wait that many (unscaled) seconds for its
// reply for the life of the object: for a device made to answer slower than
// the default wait on purpose.
class ScopedReplyWait {
public:
    explicit ScopedReplyWait(double seconds) : m_saved(QOVAReplyBounds::ordinaryOverride().value_or(0))
    {
        QOVAReplyBounds::setOrdinaryOverride(seconds);
    }
    ~ScopedReplyWait() { QOVAReplyBounds::setOrdinaryOverride(m_saved); }
    ScopedReplyWait(const ScopedReplyWait &) = delete;
    ScopedReplyWait &operator=(const ScopedReplyWait &) = delete;

private:
    double m_saved;
};

// Runs the application's periods at another fraction of real time for the
// life of the object: for checks that must land between two ticks of a
// period, so that a pause of a loaded machine does not skip a tick.
class ScopedTimeScale {
public:
    explicit ScopedTimeScale(double factor) : m_saved(platform::timeScale()) { platform::setTimeScale(factor); }
    ~ScopedTimeScale() { platform::setTimeScale(m_saved); }
    ScopedTimeScale(const ScopedTimeScale &) = delete;
    ScopedTimeScale &operator=(const ScopedTimeScale &) = delete;

private:
    double m_saved;
};

// Turns the event loop until pred holds; false when it never did within the
// bound that only ends a hung test (HungTestBound.h).
inline bool waitUntil(const std::function<bool()> &pred, int limitMs = testsupport::hungTestBoundMs())
{
    QDeadlineTimer deadline(limitMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Objects released with deleteLater go too, as in the main loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

using testsupport::HeldExchangeClock;
using testsupport::runPostedEvents;
using testsupport::runTimersStartedBefore;

// Turns the event loop for at least this many scaled-down milliseconds. It
// decides nothing: a check that something did not happen waits first for
// the event that proves it would have by now (runPostedEvents(), a reply's
// end in the log, a later request answered).
inline void spin(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// The process's simulated bus, installed as the device backend on first use,
// with the application's texts (English) and images.
// The desktop's microphones stay out of the tests: a page that lists them
// finds none, and no sound server is asked (its threads outlive the test).
// Tests of the audio pages install microphones of their own.
class NoDesktopMicrophones : public QOVANoAudioCapture {
public:
    NoDesktopMicrophones() : QOVANoAudioCapture(QStringLiteral("no microphones in the tests")) {}
};

inline std::shared_ptr<sim::SimBus> bus()
{
    static std::shared_ptr<sim::SimBus> theBus = [] {
        devicetestInitImages();
        QOVAAudioCapture::setShared(std::make_shared<NoDesktopMicrophones>());
        auto b = sim::SimBus::create();
        platform::installBackend(std::make_shared<sim::SimBackend>(b));
        QOVATranslations::installAll(QLocale(QLocale::English));
        return b;
    }();
    return theBus;
}

// Where shot() saves pictures: $ORVALINDE_SHOT_DIR, else /tmp/orvalinde-shots.
inline QString shotFolder()
{
    const QString dir = qEnvironmentVariable("ORVALINDE_SHOT_DIR");
    return dir.isEmpty() ? QStringLiteral("/tmp/orvalinde-shots") : dir;
}

// Saves a picture of the widget (with its visible child windows drawn where
// they are) as <folder>/<name>.png; returns the path.
inline QString shot(QWidget *widget, const QString &name)
{
    if (!widget)
        return QString();
    QDir().mkpath(shotFolder());
    QPixmap picture = widget->grab();
    QPainter painter(&picture);
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() && child->isVisible())
            painter.drawPixmap(child->mapToGlobal(QPoint(0, 0)) - origin, child->grab());
    }
    painter.end();
    const QString path = shotFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
    picture.save(path);
    return path;
}

// A workspace without the conflicting conferencing client.
class QuietWorkspace : public QOVAWorkspace {
public:
    QString bundleIdentifierForApplication(const QString &) override { return QString(); }
    QList<QOVARunningApplication> runningApplicationsWithBundleIdentifier(const QString &) override { return {}; }
    bool terminate(const QOVARunningApplication &) override { return true; }
};

// A plugged simulated device and the state its catalogue handler keeps
// (none for the Pirok family, which has no request channel).
struct SimHandle {
    std::shared_ptr<sim::SimDevice> device;
    std::shared_ptr<sim::SimCatalogueRequestHandler> state;
    explicit operator bool() const { return bool(device); }
};

// The resource names (head "url") of the requests a device received, in order.
inline QStringList receivedUrls(const SimHandle &handle)
{
    QStringList urls;
    if (!handle.device)
        return urls;
    for (const sim::SimReceivedRequest &request : handle.device->receivedRequests())
        urls << QJsonDocument::fromJson(request.head).object().value(QStringLiteral("url")).toString();
    return urls;
}

inline int requestCount(const SimHandle &handle, const QString &url)
{
    return int(receivedUrls(handle).count(url));
}

// With the channels' clock held, and the request a test loses already seen
// by the device: once all the device did answer has reached the
// application, every request still out gives up as unanswered.
[[nodiscard]] inline bool loseWhatIsStillOut(HeldExchangeClock &clock, const SimHandle &handle)
{
    if (!waitUntil([&] { return handle.device->repliesOnTheirWay() == 0 && handle.device->pendingReplyFrames() == 0; }))
        return false;
    if (!runPostedEvents())
        return false;
    clock.runOutBounds();
    return true;
}

class DevicePageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        bus();
        ASSERT_TRUE(m_logDir.isValid());
        log_set_folder(QFile::encodeName(m_logDir.path()).constData());
        QOVAWorkspace::setSharedWorkspace(m_workspace);
        m_delegate = std::make_unique<AppDelegate>();
        m_delegate->setTerminateHandler([] {});
        m_delegate->mainWindow()->move(100, 80);
        m_delegate->mainWindow()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_delegate->mainWindow()));
        m_delegate->applicationDidFinishLaunching();
    }

    void TearDown() override
    {
        bus()->unplugAll();
        waitUntil([] { return QOVAIOManager::usbManagerShared()->deviceMutableArray().isEmpty(); });
        spin(20);
        m_delegate->applicationWillTerminate();
        m_delegate.reset();
        QOVAWorkspace::setSharedWorkspace(nullptr);
        log_set_folder(nullptr);
    }

    AppDelegate *delegate() const { return m_delegate.get(); }
    QWidget *mainWindow() const { return m_delegate->mainWindow(); }
    int listed() const { return int(m_delegate->deviceListController()->getCurrentDeviceCount()); }

    // Plugs a device answering the request catalogue and waits until the
    // device list shows it. firmware: the version the device reports (e.g.
    // "1.3.0.5" for the Orbrin family, "V1.2.4" for the Vasko family; empty:
    // the family's default); deviceName: the name it reports.
    // prepare, when given, sets the device's state before it can answer
    // the application's first questions.
    SimHandle plugDevice(sim::Family family, const QString &serial, const QString &firmware = QString(),
                         const QString &deviceName = QString(),
                         const std::function<void(sim::SimCatalogueRequestHandler &)> &prepare = {})
    {
        const int before = listed();
        sim::SimDeviceConfig config;
        config.family = family;
        config.serial = serial;
        config.firmwareVersion = firmware;
        config.deviceName = deviceName;
        SimHandle handle;
        QString error;
        handle.device = bus()->plug(config, &error);
        EXPECT_TRUE(handle.device) << qPrintable(error);
        if (!handle.device)
            return handle;
        if (auto handler = sim::makeCatalogueRequestHandler(family)) {
            handle.state = std::dynamic_pointer_cast<sim::SimCatalogueRequestHandler>(handler);
            if (prepare && handle.state)
                prepare(*handle.state);
            handle.device->setRequestHandler(handler);
        }
        EXPECT_TRUE(waitUntil([&] { return listed() > before; })) << qPrintable(serial);
        // The list shows a device as soon as it is announced; the device
        // manager holds it a moment later. A click in between opens nothing.
        EXPECT_TRUE(waitUntil([&] {
            return QOVAIOManager::usbManagerShared()->deviceMutableArray().size() >= qsizetype(listed());
        })) << qPrintable(serial);
        return handle;
    }

    void unplug(const QString &serial)
    {
        const int before = listed();
        EXPECT_TRUE(bus()->unplug(serial));
        EXPECT_TRUE(waitUntil([&] { return listed() < before; })) << qPrintable(serial);
    }

    // The device list's tile of a device (by the serial the list shows).
    QOVACollectionViewItem *tileOf(const QString &serial) const
    {
        const auto &items = m_delegate->deviceListController()->getDeviceList();
        const auto tiles = m_delegate->deviceListController()->tiles();
        for (int i = 0; i < items.size() && i < tiles.size(); ++i) {
            if (items[i]->serialNumber == serial)
                return tiles[i];
        }
        return nullptr;
    }

    // The name the device list's entry of that device holds, its tile's
    // line and the firmware page's row: where the application shows it
    // without its page.
    QString listedName(const QString &serial) const
    {
        for (const QOVADeviceListItemRef &item : m_delegate->deviceListController()->getDeviceList())
            if (item && item->serialNumber == serial)
                return item->productDeviceName;
        return QStringLiteral("(not listed)");
    }
    // The tile's line, less the serial number it adds while another device
    // of the family is listed.
    QString tileLine(const QString &serial) const
    {
        QOVACollectionViewItem *tile = tileOf(serial);
        if (!tile)
            return QStringLiteral("(no tile)");
        QString line = tile->userLabel()->stringValue();
        const QString suffix = QStringLiteral(" (%1)").arg(serial);
        if (line.endsWith(suffix))
            line.chop(suffix.size());
        return line;
    }
    QString firmwareRowName(const QString &serial) const
    {
        for (const QOVAFirmwareModelRef &row : m_delegate->firmwareController()->getDeviceModelList())
            if (row->serialNumber == serial && row->type != 3)
                return row->deviceName;
        return QStringLiteral("(no row)");
    }

    // What leaving the page on screen must end: a device page or a set-up
    // wizard, its view and the controllers of its pages (children of them).
    // None on the device list, the firmware page or the empty page, which
    // live as long as the application.
    QList<QPointer<QObject>> pageOnScreen() const
    {
        QList<QPointer<QObject>> held;
        QOVABaseViewController *current = m_delegate->currentController();
        if (!qobject_cast<QOVADeviceInfoViewController *>(current)
            && !qobject_cast<QOVASetupWizardController *>(current))
            return held;
        held << current;
        QList<QObject *> under = current->findChildren<QObject *>();
        if (current->isViewLoaded()) {
            held << current->view();
            under << current->view()->findChildren<QObject *>();
        }
        for (QObject *object : under) {
            if (object->inherits("QOVASettingsPageController") || object->inherits("QOVABaseViewController"))
                held << object;
        }
        return held;
    }

    // Fails the test unless every object of the page left (pageOnScreen())
    // has been destroyed once what the leave posted has run: a page the
    // application released goes with its deferred delete; one it kept is
    // still there, and an end of a request that reaches it is not an end
    // told after the user left. (The test goes on, so that what it checks
    // after the leave is seen too.)
    void expectLeftPageDestroyed(const QList<QPointer<QObject>> &held, const char *how)
    {
        const auto alive = [&held] {
            QStringList names;
            for (const QPointer<QObject> &object : held) {
                if (object)
                    names << QString::fromLatin1(object->metaObject()->className());
            }
            return names;
        };
        EXPECT_TRUE(runPostedEvents());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QStringList left = alive();
        EXPECT_TRUE(left.isEmpty()) << "left by " << how << ", still alive: "
                                    << qPrintable(left.join(QStringLiteral(", ")));
    }

    // Leaves the page on screen for the device list, as the navigation
    // bar's back button (or the device segment, from the firmware page)
    // does; returns whether the list shows, once the page left and its
    // controllers are destroyed (else the test has failed).
    bool showDeviceList()
    {
        const QList<QPointer<QObject>> held = pageOnScreen();
        if (m_delegate->currentController() != m_delegate->deviceListController())
            m_delegate->showDeviceController(m_delegate->deviceListController());
        const bool shown =
            waitUntil([&] { return m_delegate->currentController() == m_delegate->deviceListController(); });
        EXPECT_TRUE(shown) << "the device list did not show";
        expectLeftPageDestroyed(held, "going back to the device list");
        return shown;
    }

    // Leaves the page on screen by the navigation bar's Firmware Update
    // tab; returns whether the firmware page shows, once the page left and
    // its controllers are destroyed (else the test has failed).
    bool showFirmwareUpdate()
    {
        const QList<QPointer<QObject>> held = pageOnScreen();
        click(m_delegate->navigationView()->updateItem());
        const bool shown =
            waitUntil([&] { return m_delegate->currentController() == m_delegate->firmwareController(); });
        EXPECT_TRUE(shown) << "the firmware page did not show";
        expectLeftPageDestroyed(held, "the Firmware Update tab");
        return shown;
    }

    // Whether a click at the widget's centre reaches it: nothing of its
    // window (a toast of an earlier step, still on screen on a loaded
    // machine) lies over it.
    static bool uncovered(QWidget *target)
    {
        QWidget *window = target->window();
        QWidget *at = window->childAt(target->mapTo(window, target->rect().center()));
        return at && (at == target || target->isAncestorOf(at));
    }

    // Clicks the device's tile on the device list shown, as a user does once
    // nothing lies over it; false when the device has no tile.
    bool clickTile(const QString &serial)
    {
        QOVACollectionViewItem *tile = tileOf(serial);
        EXPECT_TRUE(tile) << "no tile for " << qPrintable(serial);
        if (!tile)
            return false;
        EXPECT_TRUE(waitUntil([&] { return uncovered(tile); }))
            << "something stays over the tile of " << qPrintable(serial);
        click(tile);
        return true;
    }

    // Goes back to the device list (the page on screen left for real, see
    // showDeviceList) and clicks the device's tile; returns the device page
    // once it is the page of the main window.
    QOVADeviceInfoViewController *openDevicePage(const QString &serial)
    {
        if (m_delegate->currentController() != m_delegate->deviceListController() && !showDeviceList())
            return nullptr;
        if (!clickTile(serial))
            return nullptr;
        const bool opened = waitUntil([&] {
            QOVADeviceInfoViewController *p = page();
            return p && m_delegate->currentController() == p && p->model()
                   && p->model()->serialNumber == serial;
        });
        EXPECT_TRUE(opened) << "device page of " << qPrintable(serial) << " did not open";
        return opened ? page() : nullptr;
    }

    // The device page held by the application (none when none is open).
    QOVADeviceInfoViewController *page() const { return m_delegate->heldDeviceInfoController(); }
    // The open page's device by the name its ends are told under.
    QString shownName() const { return page()->pageDeviceName(); }
    QOVATabControlView *menu() const { return page() ? page()->tabControlView() : nullptr; }
    // The reads of the page on show have all ended (its wait, deferred reads
    // included, is over and the spinner gone) and what their ends posted has
    // run: a read the page would make has been made.
    bool pageReadsEnded()
    {
        return waitUntil([&] { return page() && !page()->pageProgressIndicator()->isVisible(); })
               && runPostedEvents();
    }
    // Every request sent to the device before the call has been answered and
    // its end has run: a read of the device's facts asked now is answered
    // after them (the device answers in order, and the ends come in that
    // order). It is asked twice, the second once the first is heard, as the
    // first may have joined the same read sent earlier.
    bool answeredSoFar(const QString &serial)
    {
        for (int i = 0; i < 2; ++i) {
            auto heard = std::make_shared<int>(0);
            QOVAIOManager::usbManagerShared()->getDeviceInformation(
                QOVAActionTicket::unowned("test: answered so far"), serial,
                [heard](const QOVAReplyObject &) { *heard = 1; }, [heard](const QOVAFailure &) { *heard = -1; });
            if (!waitUntil([&] { return *heard != 0; }) || *heard < 0) {
                ADD_FAILURE() << "the read asked behind the others was not answered by " << qPrintable(serial);
                return false;
            }
        }
        return runPostedEvents();
    }
    // What was posted has run, the side menu is still and the open device
    // page's reads have ended (a control held for its read takes keys only
    // then); with no device page open, only the first.
    bool pageSettled()
    {
        if (!runPostedEvents())
            return false;
        if (QOVATabControlView *m = menu()) {
            if (!waitUntil([m] { return !m->isAnimating(); }))
                return false;
        }
        if (!page())
            return true;
        if (!pageReadsEnded())
            return false;
        // A read the page sent before it was put on screen is not its
        // wait's (the page's controls wait for it all the same): the device
        // has answered everything sent to it so far. A device without the
        // HID channel is asked from the main thread, which has run.
        const auto model = page()->model();
        if (!model || (model->productId != QLatin1String("6e17") && model->productId != QLatin1String("6e12")))
            return true;
        return answeredSoFar(model->serialNumber);
    }

    // A left click at a point of the widget (its centre by default), made
    // through the main window as a user makes it.
    void click(QWidget *target, QPoint at = QPoint(-1, -1))
    {
        ASSERT_TRUE(target);
        QWidget *window = target->window();
        if (at == QPoint(-1, -1))
            at = target->rect().center();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, target->mapTo(window, at));
        QCoreApplication::processEvents();
    }

    // Clicks a group header of the side menu by its title key
    // ("STRING_STATUS", "STRING_USER_SETTINGS", "STRING_ADMIN_SETTINGS",
    // "STRING_DIAGNOSTICS"); waits until the menu has stopped moving.
    void clickTab(const char *key)
    {
        QOVATabControlView *m = menu();
        ASSERT_TRUE(m);
        QOVATabCell *cell = nullptr;
        const QString k = QLatin1String(key);
        if (k == QLatin1String("STRING_STATUS"))
            cell = m->statusTabCell();
        else if (k == QLatin1String("STRING_USER_SETTINGS"))
            cell = m->systemSettingsCell();
        else if (k == QLatin1String("STRING_ADMIN_SETTINGS"))
            cell = m->adminSettingsCell();
        else if (k == QLatin1String("STRING_DIAGNOSTICS"))
            cell = m->diagnosticsCell();
        ASSERT_TRUE(cell && cell->isVisible()) << "no visible tab " << key;
        click(cell);
        ASSERT_TRUE(waitUntil([m] { return !m->isAnimating(); }));
    }

    // The row of an open menu list whose title is the English text of key.
    QOVASubTabCell *entryCell(const char *key) const
    {
        QOVATabControlView *m = menu();
        if (!m)
            return nullptr;
        const QString title = qtTrId(key);
        for (SystemSettingsSubView *list :
             {m->currentUserSettingSubview(), m->currentAdminSubview(), m->currentDiagnosticsSubview()}) {
            if (!list || list->height() == 0)
                continue;
            for (QOVASubTabCell *cell : list->cells()) {
                if (cell->titleView()->text() == title)
                    return cell;
            }
        }
        return nullptr;
    }

    // Clicks a row of the open list by its title key ("STRING_GENERAL_SETTINGS").
    void clickEntry(const char *key)
    {
        // A list that has just begun to open (Admin Settings opens once the
        // device has answered, which may not have happened yet) has no
        // height yet: wait until the row is there and the list is open.
        QOVASubTabCell *cell = nullptr;
        const bool open = waitUntil([&] {
            QOVATabControlView *m = menu();
            cell = m && !m->isAnimating() ? entryCell(key) : nullptr;
            return cell != nullptr;
        });
        ASSERT_TRUE(open && cell) << "no open menu row " << key;
        click(cell);
    }

    // Opens the entry of a tab and waits for its page (none when the entry
    // or the page does not come).
    QOVADisplayBaseView *openPage(const char *tab, const char *entry, const char *getter)
    {
        if (!entryCell(entry))
            clickTab(tab);
        if (!waitUntil([&] { return entryCell(entry) != nullptr; }))
            return nullptr;
        clickEntry(entry);
        QOVADisplayBaseView *found = nullptr;
        waitUntil([&] {
            found = page() ? page()->currentView() : nullptr;
            return found && page()->currentGetter() == QLatin1String(getter);
        });
        return found;
    }

    // Opens, with the pointer, each group of the open device page's side
    // menu and every row under it, and calls visit with the title of what
    // was opened once the menu has stopped moving.
    void openEverySideMenuRow(const std::function<void(const QString &title)> &visit)
    {
        QOVATabControlView *m = menu();
        ASSERT_TRUE(m);
        for (QOVATabCell *group : m->tabCells()) {
            if (!group->isVisible())
                continue;
            click(group);
            ASSERT_TRUE(waitUntil([m] { return !m->isAnimating(); }));
            visit(group->titleView()->text());
            for (SystemSettingsSubView *list :
                 {m->currentUserSettingSubview(), m->currentAdminSubview(), m->currentDiagnosticsSubview()}) {
                if (!list || list->height() == 0)
                    continue;
                const auto cells = list->cells();
                for (qsizetype i = 1; i < cells.size(); ++i) {
                    click(cells[i]);
                    visit(cells[i]->titleView()->text());
                }
            }
        }
    }

    // Types the password into the sign-in page on screen and submits it.
    void signIn(const QString &password)
    {
        ASSERT_TRUE(page() && page()->currentView());
        auto *signInPage = qobject_cast<QOVAAdminSignIn *>(page()->currentView());
        ASSERT_TRUE(signInPage) << "the sign-in page is not on screen";
        QLineEdit *field = nullptr;
        for (QLineEdit *edit : signInPage->passwordTextField()->findChildren<QLineEdit *>()) {
            if (edit->isVisible())
                field = edit;
        }
        ASSERT_TRUE(field) << "no password field on the sign-in page";
        // The user types into the main window (the offscreen platform hands
        // the activation to every toast it shows).
        mainWindow()->activateWindow();
        ASSERT_TRUE(waitUntil([this] { return QApplication::activeWindow() == mainWindow(); }));
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, password);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // The log written so far (the log writer is flushed first).
    QString logText() { return testsupport::logText(m_logDir.path()); }
    // The log as written, for a log that has stopped (the shut-down's end).
    QString loggedText() const { return testsupport::loggedText(m_logDir.path()); }

    QTemporaryDir m_logDir;
    std::unique_ptr<AppDelegate> m_delegate;
    std::shared_ptr<QuietWorkspace> m_workspace = std::make_shared<QuietWorkspace>();
};

// What the user saw, in order: the progress indicators appearing and going
// ("show:<name>", "hide:<name>", where a probe can add what the page showed
// at that moment) and the toasts ("toast:<text>"), whatever time they stay on
// screen.
class ScreenRecorder : public QObject {
public:
    ScreenRecorder() { qApp->installEventFilter(this); }
    ~ScreenRecorder() override { qApp->removeEventFilter(this); }

    QStringList events;
    std::function<QString()> probe;

    int indexOf(const QString &event, int from = 0) const { return int(events.indexOf(event, from)); }
    bool has(const QString &event) const { return events.contains(event); }
    QStringList toasts() const { return events.filter(QRegularExpression(QStringLiteral("^toast:"))); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
            return false;
        if (auto *toast = qobject_cast<QOVANotificationWindow *>(watched)) {
            if (event->type() == QEvent::Show)
                events << QStringLiteral("toast:") + toast->contentString();
        } else if (qobject_cast<QOVAProgressIndicator *>(watched) && !watched->objectName().isEmpty()) {
            QString line = (event->type() == QEvent::Show ? QStringLiteral("show:") : QStringLiteral("hide:"))
                           + watched->objectName();
            if (probe && event->type() == QEvent::Hide)
                line += QLatin1Char(':') + probe();
            events << line;
        }
        return false;
    }
};

} // namespace devicetest
