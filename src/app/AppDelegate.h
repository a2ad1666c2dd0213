#pragma once
// The application's one delegate: starts the log, the device manager and the
// conflict check; builds the menus; schedules the daily firmware-update
// check; starts the log collector; owns the page controllers of the main
// window and switches between them; follows devices arriving and leaving;
// and stops the log and the open device page's preview at exit. Everything
// runs on the main thread.
//
//   AppDelegate delegate;          // main window, menus, empty page
//   delegate.showMainWindowAndFinishLaunching();

#include "QOVADeviceListViewController.h"
#include "QOVAMainViewController.h"
#include "QOVANavigationView.h"
#include "QOVAShell.h"
#include "sfb/QOVASFBWindow.h"
#include "sfb/QOVASFBWindowDelegate.h"
#include "sfb/QOVAWorkspace.h"

#include "device/QOVADeviceInfoViewController.h"
#include "firmware/ui/QOVAFirmwareViewController.h"
#include "setup/QOVAHalvexOOBViewController.h"
#include "setup/QOVAVaskoOOBViewController.h"
#include "util/QOVAActionTicket.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>

class QOVABaseViewController;
class QOVAMainWindow;
class QTimer;

#include "QOVANotificationWindow.h"

#include <optional>

class AppDelegate : public QObject,
                    public QOVAShell,
                    public QOVADeviceListViewControllerDelegate,
                    public QOVASFBWindowDelegate {
    Q_OBJECT
public:
    // Builds the main window, its menus and the empty page. One at a time.
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    static AppDelegate *sharedDelegate();
    // The main window and its content area (none without a delegate), and the
    // content area's rectangle on the screen.
    static QWidget *mainWindowWidget();
    static QWidget *mainContentView();
    static QRect mainContentScreenRect();
    // The serial number of the device whose page is on screen (its settings
    // or its set-up wizard); empty on any other page.
    static QString shownDeviceSerial();

    QOVAMainWindow *mainWindow() const { return m_mainWindow; }

    // Life cycle.
    // Shows the main window; the launch follows once its first frame has
    // been drawn (or after a second when it is not drawn), so the window is
    // on the screen before devices are looked for.
    void showMainWindowAndFinishLaunching();
    void applicationDidFinishLaunching();
    bool hasFinishedLaunching() const { return m_launched; }
    void applicationWillTerminate();
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // Quits the application (the Quit menu item): the event loop ends and
    // applicationWillTerminate runs.
    void terminate();
    // SIGTERM or SIGINT: logged, then the same as Quit.
    void terminateOnSignal(int signalNumber);
    // Another start of the application asked for this one: the main window
    // is shown (restored if minimised), raised and activated.
    void bringToFront();

    // Menu actions.
    void onLaunchLogCollector();
    void onMenuShowHelp();
    static QUrl getAppHelpUrl();

    // Page switching.
    // The user's navigation is one line of actions: opening a device from
    // its tile, and every change of the page shown (a choice of the
    // navigation bar, Back, a device page that goes), each supersedes the
    // one before it. The end of a navigation (a device's answer to its
    // tile) acts only while its ticket is current.
    QOVAActionTicket startNavigation() { return m_navigation.start(); }
    void showDeviceController(QOVABaseViewController *controller);
    void showMainController(QOVABaseViewController *controller);
    void switchNavigationView(qint64 index);
    void showWindowMask(bool show);
    void showInvisibleWindowMask(bool show);

    // QOVAShell: what pages and their windows ask of the shell.
    void dimPage(bool dim) override { showWindowMask(dim); }
    void blockPageClicks(bool block) override { showInvisibleWindowMask(block); }
    bool isOnScreen(const QOVABaseViewController *page) const override;
    void markFirmwareUpdates(bool mark) override;
    void setDeviceTileStatus(qint64 status, const QString &serialNumber) override;
    void listOnFirmwarePage(const QVariantMap &device) override;
    void openDevicePage(const QOVADeviceListItemRef &device) override;
    QList<QWidget *> navigationTabStops() override;
    void setConferencingStereo(bool enable) override { setSFBStereoEnable(enable); }

    // QOVADeviceListViewControllerDelegate
    void deviceNameUpdate(const QString &name, const QString &serialNumber) override;

    // The conflicting conferencing client.
    void checkSFBOpen();
    void terminateWithButtonTag(QOVASFBWindow *window, qint64 tag) override;
    void setSFBStereoEnable(bool enable);
    QList<QOVARunningApplication> runningApp() const { return m_runningApp; }
    QOVASFBWindow *sfbWindow() const { return m_sfbWindow; }

    // Device notifications.
    void receiveMatchNotification(const QVariantMap &userInfo);
    void receiveRemoveNotification(const QVariantMap &userInfo);
    // Closes, each by its own close, the open dialogs of the device with that
    // serial number (QOVADialog::deviceOf); the others stay as they are.
    // True when one was open.
    bool closeWindowsOfDevice(const QString &serial);

    // Getters of the page controllers.
    QOVABaseViewController *currentController() const { return m_currentController; }
    QOVAMainViewController *mainController() const { return m_mainController; }
    void setMainController(QOVAMainViewController *controller) { m_mainController = controller; }
    QOVADeviceListViewController *deviceListController();
    QOVAFirmwareViewController *firmwareController();
    // The open device page; an empty one is made when none is held.
    QOVADeviceInfoViewController *deviceInfoController();
    // The one held, or none (nothing is made).
    QOVADeviceInfoViewController *heldDeviceInfoController() const { return m_deviceInfoController; }
    void setDeviceInfoController(QOVADeviceInfoViewController *controller);
    QOVANavigationView *navigationView();
    QOVAHalvexOOBViewController *orbrinOobVC() const { return m_orbrinOobVC; }
    void setOrbrinOobVC(QOVAHalvexOOBViewController *controller);
    QOVAVaskoOOBViewController *vaskoOobVC() const { return m_vaskoOobVC; }
    void setVaskoOobVC(QOVAVaskoOOBViewController *controller);

    // The daily update check: seconds until the same minute and second of a
    // random hour today, moved to tomorrow when that is less than five
    // minutes ahead.
    static double getCheckUpdateDelay();
    static double getCheckUpdateDelay(const QDateTime &now, int hour);
    static int getRandomNumber(int first, int last);
    void autoCheckUpdate();
    // Seconds the pending check waits (for tests); negative when none.
    double scheduledUpdateDelay() const { return m_scheduledUpdateDelay; }

    // The log collector, beside the executable. Whether it was started.
    enum class LogCollectorLaunch { Started, Missing, Failed };
    LogCollectorLaunch launchLogCollector(bool manual, bool capture);
    static QStringList logCollectorArguments(bool manual, bool capture, qulonglong windowCount);
    static QString logCollectorPath();
    // Tests start a program of their own instead.
    static void setLogCollectorPath(const QString &path);

    // What "terminate the application" does (by default quitting the event
    // loop); tests replace it.
    void setTerminateHandler(std::function<void()> handler) { m_terminate = std::move(handler); }

protected:
    // QOVAShell
    QWidget *shellWindow() const override { return mainWindowWidget(); }
    QWidget *shellPageArea() const override { return mainContentView(); }
    QString shellDeviceSerial() const override { return shownDeviceSerial(); }

private:
    // What a toast is about (see QOVANotificationWindow), and the name a
    // toast gives a device: its name, with its serial number when another
    // connected device of its family has the same name.
    std::optional<QOVANotificationWindow::Subject> toastSubject(QWidget *origin);
    QString toastName(const QOVADeviceListItem &device) const;
    QString toastName(const QString &name, const QString &serialNumber) const;
    // Says to a screen reader, in the window that has the keys (else the
    // main window), that a device came or went, named as its tile is read.
    void sayDeviceCameOrWent(const char *key, const QString &name);
    static QOVADeviceListItemRef deviceOfController(QOVABaseViewController *controller);
    void setupUIManager();
    void setupUI();
    void registerNotification();
    void setupHIDManager();
    void checkLanguageAndRegion();
    void checkAppVersion();
    void scheduleAutoCheckUpdate();
    void releaseDeviceInfoController();
    void putNavigationView(QOVABaseViewController *controller, int style);

    QOVAMainWindow *m_mainWindow = nullptr;
    QPointer<QOVABaseViewController> m_currentController;
    QPointer<QOVAMainViewController> m_mainController;
    QPointer<QOVADeviceListViewController> m_deviceListController;
    QPointer<QOVAFirmwareViewController> m_firmwareController;
    QPointer<QOVADeviceInfoViewController> m_deviceInfoController;
    QPointer<QOVANavigationView> m_navigationView;
    // Releases the page controller the user left (a device page, a set-up
    // wizard) once shown is on screen.
    void releaseLeftPage(QOVABaseViewController *previous, QOVABaseViewController *shown);
    QPointer<QOVAHalvexOOBViewController> m_orbrinOobVC;
    QPointer<QOVAVaskoOOBViewController> m_vaskoOobVC;
    QList<QOVARunningApplication> m_runningApp;
    QPointer<QOVASFBWindow> m_sfbWindow;
    QTimer *m_updateTimer = nullptr;
    double m_scheduledUpdateDelay = -1;
    std::function<void()> m_terminate;
    bool m_launched = false;
    QOVAActionLine m_navigation;
};
