#include "AppDelegate.h"

#include "QOVADeviceNameChange.h"
#include "QOVADeviceNotifications.h"
#include "QOVAFocus.h"
#include "QOVATabOrder.h"
#include "QOVAScrollBarStyle.h"

#include "QOVAAboutWindow.h"

#include "QOVAMainViewController.h"
#include "QOVAMainWindow.h"
#include "TerminationSignals.h"
#include "WaylandFrameGuard.h"
#include "QOVANavigationView.h"
#include "QOVAAccessibility.h"
#include "QOVADialog.h"
#include "QOVANotificationWindow.h"
#include "setup/QOVAPageAccessible.h"
#include "sfb/QOVASFBStereoFile.h"
#include "sfb/QOVASFBWindow.h"

#include "device/QOVADeviceInfoViewController.h"
#include "device/QOVADeviceRequests.h"
#include "firmware/ui/QOVAFirmwareViewController.h"
#include "firmware/ui/QOVAManualUpdateWindow.h"
#include "setup/QOVAHalvexOOBViewController.h"
#include "setup/QOVAVaskoOOBViewController.h"

#include "QOVAIOManager.h"
#include "QOVAUpgradeManager.h"
#include "QOVANotificationCenter.h"
#include "log/log.h"
#include "log/log_qt.h"
#include "QOVALinkOpener.h"
#include "platform/ApplicationQuit.h"
#include "platform/TimeScale.h"

#include <QApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMenuBar>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimeZone>
#include <QTimer>

#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace {

AppDelegate *theDelegate = nullptr;
QString logCollectorOverride;

// The maker's help page for this application.
constexpr char kHelpUrl[] = "https://support.zentaro.example/orvalinde/help";

QString describe(const QVariantMap &userInfo)
{
    QStringList parts;
    for (auto it = userInfo.begin(); it != userInfo.end(); ++it)
        parts << QStringLiteral("%1 = %2").arg(it.key(), it.value().toString());
    return QStringLiteral("{%1}").arg(parts.join(QStringLiteral("; ")));
}

} // namespace

namespace {

// Qt 6.4's Wayland plugin asks the compositor to activate the focus window
// whenever the focus moves to another widget (it follows the application's
// focusObjectChanged): a request per key that moves the focus, and one for
// a drop-down's list each time its rows take the focus, which GNOME's
// compositor, asked about a list it has not put in its stack yet, answers
// with a critical. Where the keys go is the compositor's to say: the
// application asks for them itself when a window of its own should have
// them (QOVADialog::askKeysFor). The plugin's connection is its only one on
// that signal with the application as receiver.
void stopActivatingOnEveryFocusChange()
{
    if (qGuiApp && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        QObject::disconnect(qGuiApp, &QGuiApplication::focusObjectChanged, qGuiApp, nullptr);
}

} // namespace

// The images live in the UI library; a static library's resources are
// registered by hand.
static void initImageResources()
{
    Q_INIT_RESOURCE(images);
}

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
{
    initImageResources();
    // Before the first window: on Wayland, a window's hiding and Qt's frame
    // thread take turns.
    waylandframeguard::installOnApplication();
    stopActivatingOnEveryFocusChange();
    // Every scroll bar of the application, from here on.
    QOVAScrollBarStyle::installOnApplication();
    // Tab follows the screen in every page and dialog.
    QOVATabOrder::install();
    // Nothing was pressed yet: the first focus shows where keys go.
    QOVAFocus::startShowingFocus();
    Q_ASSERT(!theDelegate);
    theDelegate = this;
    // Pages and their windows reach the shell through its narrow side.
    QOVAShell::set(this);
    // A run of the application starts: nothing is quitting yet.
    platform::clearApplicationQuitting();
    QOVANotificationWindow::setSubjectResolver([this](QWidget *origin) { return toastSubject(origin); });
    QOVANotificationWindow::setSubjectNamer([](const QOVANotificationWindow::Subject &subject) {
        return theDelegate ? theDelegate->toastName(subject.deviceName, subject.serialNumber) : subject.deviceName;
    });
    // A failed read no longer matters once its page is left: the page reads
    // again when it is shown.
    QOVANotificationWindow::setDroppedWhenLeft({qtTrId("NOTIFICATION_TIP_READ_FAILED")});
    m_terminate = [] { quitApplication(); };
    m_updateTimer = new QTimer(this);
    m_updateTimer->setSingleShot(true);
    connect(m_updateTimer, &QTimer::timeout, this, [this] { autoCheckUpdate(); });

    // What the main interface resource holds: the window, its menus and the
    // empty page.
    m_mainWindow = new QOVAMainWindow;
    setupUI();
    auto *empty = new QOVAMainViewController(this);
    empty->view();   // registers itself as the main controller
    m_mainWindow->setContentPage(empty->view());
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        m_mainWindow->move(available.center() - QPoint(410, 300 + 12));
    }
}

AppDelegate::~AppDelegate()
{
    QOVANotificationCenter::defaultCenter().removeObserver(this);
    QOVANotificationWindow::setSubjectResolver(nullptr);
    QOVANotificationWindow::setSubjectNamer(nullptr);
    // Pages going down with the window may still close their windows; no
    // page is current any more, so their mask calls change nothing.
    m_currentController = nullptr;
    delete m_mainWindow;
    QOVAShell::leave(this);
    if (theDelegate == this)
        theDelegate = nullptr;
}

AppDelegate *AppDelegate::sharedDelegate()
{
    return theDelegate;
}

QWidget *AppDelegate::mainWindowWidget()
{
    return theDelegate ? theDelegate->m_mainWindow : nullptr;
}

QWidget *AppDelegate::mainContentView()
{
    return theDelegate ? theDelegate->m_mainWindow->contentView() : nullptr;
}

QString AppDelegate::shownDeviceSerial()
{
    if (!theDelegate)
        return QString();
    const QOVADeviceListItemRef device = deviceOfController(theDelegate->m_currentController);
    return device ? device->serialNumber : QString();
}

QRect AppDelegate::mainContentScreenRect()
{
    QWidget *content = mainContentView();
    if (!content)
        return QRect(0, 0, 820, 600);
    return QRect(content->mapToGlobal(QPoint(0, 0)), content->size());
}

// ---------------------------------------------------------------- launch

namespace {

// Calls its function once the first frame of the window is out: two turns
// of the event loop after the first paint of one of its widgets (the frame
// is flushed when that paint's turn ends), or when the fallback time has
// passed without a paint while the window is not shown. Then it goes.
//
// A shown window gets its paint; on a busy machine it may come after the
// fallback time, so while the window is shown the fallback waits longer,
// up to a few seconds of real time, rather than launch before the frame.
class FirstFrameWatcher : public QObject {
public:
    FirstFrameWatcher(QWidget *window, std::function<void()> then)
        : QObject(window), m_window(window), m_then(std::move(then))
    {
        qApp->installEventFilter(this);
        m_since.start();
        armFallback();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget == m_window || m_window->isAncestorOf(widget)) {
                qApp->removeEventFilter(this);
                QTimer::singleShot(0, this, [this] { QTimer::singleShot(0, this, [this] { finish(); }); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr qint64 kShownWindowWaitMs = 5000;

    void armFallback()
    {
        QTimer::singleShot(platform::scaledMs(1000), this, [this] {
            if (m_window->isVisible() && m_since.elapsed() < kShownWindowWaitMs)
                armFallback();
            else
                finish();
        });
    }

    void finish()
    {
        if (!m_then)
            return;
        qApp->removeEventFilter(this);
        const auto then = std::exchange(m_then, nullptr);
        deleteLater();
        then();
    }

    QWidget *m_window;
    std::function<void()> m_then;
    QElapsedTimer m_since;
};

} // namespace

void AppDelegate::showMainWindowAndFinishLaunching()
{
    new FirstFrameWatcher(m_mainWindow, [this] { applicationDidFinishLaunching(); });
    m_mainWindow->show();
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (std::exchange(m_launched, true))
        return;
    log_start();
    log_install_qt_message_handler();
    setupUIManager();
    setupHIDManager();
    checkLanguageAndRegion();
    checkAppVersion();
    checkSFBOpen();
    QOVA_LOG(INFO, UI, "did finish launching");
    scheduleAutoCheckUpdate();
    launchLogCollector(false, false);
}

void AppDelegate::setupUIManager()
{
    registerNotification();
    m_currentController = m_mainController;
    putNavigationView(m_mainController, 0);
}

void AppDelegate::setupUI()
{
    // The menus: the application menu with About, and Help with the log
    // collector and the help page.
    QMenuBar *bar = m_mainWindow->menuBar();
    QMenu *appMenu = bar->addMenu(qtTrId("STRING_MENU_APP"));
    QAction *about = appMenu->addAction(qtTrId("STRING_ABOUT_ORVALINDE"));
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, this, [this] {
        auto *window = new QOVAAboutWindow(m_mainWindow);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->open();
    });
    appMenu->addSeparator();
    QAction *quit = appMenu->addAction(qtTrId("STRING_MENU_QUIT"));
    quit->setMenuRole(QAction::QuitRole);
    // Ctrl+Q itself: the platform's standard Quit key is Ctrl+Q on X11,
    // but none where no desktop theme names one (Wayland, offscreen).
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, [this] { terminate(); });

    QMenu *helpMenu = bar->addMenu(qtTrId("STRING_MENU_HELP"));
    QAction *sendLog = helpMenu->addAction(qtTrId("STRING_SEND_LOG"));
    connect(sendLog, &QAction::triggered, this, [this] { onLaunchLogCollector(); });
    QAction *help = helpMenu->addAction(qtTrId("STRING_MENU_HELP_ITEM"));
    connect(help, &QAction::triggered, this, [this] { onMenuShowHelp(); });

    // F10 opens the first menu, as on the desktops; Alt alone and Alt with a
    // menu's underlined letter are the menu bar's own.
    auto *openMenus = new QAction(m_mainWindow);
    openMenus->setShortcut(QKeySequence(Qt::Key_F10));
    openMenus->setShortcutContext(Qt::WindowShortcut);
    m_mainWindow->addAction(openMenus);
    connect(openMenus, &QAction::triggered, bar, [bar] {
        if (!bar->actions().isEmpty())
            bar->setActiveAction(bar->actions().first());
    });
}

void AppDelegate::registerNotification()
{
    auto &center = QOVANotificationCenter::defaultCenter();
    // Arrivals and departures, each for the device it names.
    center.addEveryDeviceObserver(QLatin1String(qova::discovery::kMatchNotification), this,
                                  [this](const QString &, const QOVANotification &n) {
                                      receiveMatchNotification(n.userInfo.value_or(QVariantMap()));
                                  });
    center.addEveryDeviceObserver(QLatin1String(qova::discovery::kRemoveNotification), this,
                                  [this](const QString &, const QOVANotification &n) {
                                      receiveRemoveNotification(n.userInfo.value_or(QVariantMap()));
                                  });
    // The device page's spoken title follows its device's name.
    qova::devicename::observe(this, [this](const QString &serial, const QString &name) {
        const QOVADeviceListItemRef shown = deviceOfController(m_currentController);
        if (!shown || shown->serialNumber != serial || !qobject_cast<QOVADeviceInfoViewController *>(m_currentController))
            return;
        // (The page's facts are read again every few seconds, the name with
        // them: a title said again only when it changed.)
        const QString title = toastName(name, serial);
        if (m_currentController->view()->accessibleName() != title.trimmed())
            QOVAPageAccessible::setTitle(m_currentController->view(), title);
    });
}

void AppDelegate::setupHIDManager()
{
    QOVAIOManager::usbManagerShared();
}

void AppDelegate::checkLanguageAndRegion()
{
    const QString language = QLocale::system().uiLanguages().value(0);
    QOVA_LOG(INFO, UI, "Orvalinde use language and region is %s", qUtf8Printable(language));
}

void AppDelegate::checkAppVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    QOVA_LOG(INFO, UI, "APP Version is %s-%s", qUtf8Printable(version.section(QLatin1Char('.'), 0, 2)),
             qUtf8Printable(version));
}

// ---------------------------------------------------------------- update check

double AppDelegate::getCheckUpdateDelay()
{
    return getCheckUpdateDelay(QDateTime::currentDateTime(), getRandomNumber(0, 23));
}

double AppDelegate::getCheckUpdateDelay(const QDateTime &now, int hour)
{
    const QTime t = now.time();
    const QDateTime target(now.date(), QTime(hour, t.minute(), t.second(), t.msec()), now.timeZone());
    double delay = now.msecsTo(target) / 1000.0;
    if (delay < 300)
        delay += 86400;
    return delay;
}

int AppDelegate::getRandomNumber(int first, int last)
{
    return first + int(QRandomGenerator::global()->generate() % quint32(last - first + 1));
}

void AppDelegate::scheduleAutoCheckUpdate()
{
    m_scheduledUpdateDelay = getCheckUpdateDelay();
    m_updateTimer->start(platform::scaledMs(m_scheduledUpdateDelay * 1000.0));
}

void AppDelegate::autoCheckUpdate()
{
    QOVANotificationCenter::defaultCenter().postNotificationNameOnMainThread(
        QStringLiteral("QOVADeviceAutoCheckUpdate"), nullptr, std::nullopt);
    scheduleAutoCheckUpdate();
}

// ---------------------------------------------------------------- log collector

QString AppDelegate::logCollectorPath()
{
    if (!logCollectorOverride.isEmpty())
        return logCollectorOverride;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/LogCollector");
}

void AppDelegate::setLogCollectorPath(const QString &path)
{
    logCollectorOverride = path;
}

QStringList AppDelegate::logCollectorArguments(bool manual, bool capture, qulonglong windowCount)
{
    if (!manual)
        return {};
    return {QStringLiteral("-manually-launch"), QStringLiteral("YES"), QStringLiteral("-capture-window-id"),
            capture ? QString::number(windowCount) : QStringLiteral("0")};
}

AppDelegate::LogCollectorLaunch AppDelegate::launchLogCollector(bool manual, bool capture)
{
    qulonglong windows = 0;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isWindow() && w->isVisible())
            ++windows;
    }
    const QString program = logCollectorPath();
    const QStringList arguments = logCollectorArguments(manual, capture, windows);
    const QFileInfo info(program);
    if (!info.exists() || !info.isExecutable()) {
        QOVA_LOG(WARNING, UI, "Log collector not found at %s", qUtf8Printable(program));
        return LogCollectorLaunch::Missing;
    }
    if (!QProcess::startDetached(program, arguments)) {
        QOVA_LOG(WARNING, UI, "Log collector at %s could not be started", qUtf8Printable(program));
        return LogCollectorLaunch::Failed;
    }
    return LogCollectorLaunch::Started;
}

void AppDelegate::onLaunchLogCollector()
{
    qInfo("Log Collector Clicked!");
    const LogCollectorLaunch launch = launchLogCollector(true, true);
    // The user asked for it: the outcome is shown, not only logged.
    auto *toast = new QOVANotificationWindow;
    toast->setNotificationType(launch == LogCollectorLaunch::Started ? 0 : 1);
    switch (launch) {
    case LogCollectorLaunch::Started:
        toast->setContentString(qtTrId("STRING_LOG_COLLECTOR_STARTED"));
        break;
    case LogCollectorLaunch::Missing:
        toast->setContentString(qtTrId("STRING_LOG_COLLECTOR_MISSING"));
        break;
    case LogCollectorLaunch::Failed:
        toast->setContentString(qtTrId("STRING_LOG_COLLECTOR_FAILED"));
        break;
    }
    toast->show();
}

QUrl AppDelegate::getAppHelpUrl()
{
    return QUrl(QString::fromLatin1(kHelpUrl));
}

void AppDelegate::onMenuShowHelp()
{
    QOVALinkOpener::openURL(getAppHelpUrl());
}

// ---------------------------------------------------------------- pages

QOVADeviceListViewController *AppDelegate::deviceListController()
{
    if (!m_deviceListController) {
        m_deviceListController = new QOVADeviceListViewController(this);
        m_deviceListController->setDeviceListViewControllerDelegate(this);
    }
    return m_deviceListController;
}

QOVAFirmwareViewController *AppDelegate::firmwareController()
{
    if (!m_firmwareController)
        m_firmwareController = new QOVAFirmwareViewController(this);
    return m_firmwareController;
}

QOVADeviceListItemRef AppDelegate::deviceOfController(QOVABaseViewController *controller)
{
    if (auto *info = qobject_cast<QOVADeviceInfoViewController *>(controller))
        return info->model();
    if (auto *wizard = qobject_cast<QOVASetupWizardController *>(controller))
        return wizard->model();
    return nullptr;
}

namespace {

QString shownDeviceName(const QOVADeviceListItem &item)
{
    return !item.isPirok() && !item.productDeviceName.isEmpty() ? item.productDeviceName : item.productName;
}

int deviceFamily(const QOVADeviceListItem &item)
{
    return item.isOrbrin() ? 1 : item.isVasko() ? 2 : item.isPirok() ? 3 : 0;
}

} // namespace

QString AppDelegate::toastName(const QOVADeviceListItem &device) const
{
    return toastName(shownDeviceName(device), device.serialNumber);
}

QString AppDelegate::toastName(const QString &name, const QString &serialNumber) const
{
    if (!m_deviceListController)
        return name;
    const QList<QOVADeviceListItemRef> &devices = m_deviceListController->getDeviceList();
    // The family of the device named; a device that has left is compared
    // with every family.
    int family = 0;
    for (const QOVADeviceListItemRef &item : devices) {
        if (item && item->serialNumber == serialNumber)
            family = deviceFamily(*item);
    }
    for (const QOVADeviceListItemRef &other : devices) {
        if (other && other->serialNumber != serialNumber && (family == 0 || deviceFamily(*other) == family)
            && shownDeviceName(*other) == name)
            return qtTrId("STRING_TOAST_DEVICE_WITH_SERIAL").arg(name, serialNumber);
    }
    return name;
}

std::optional<QOVANotificationWindow::Subject> AppDelegate::toastSubject(QWidget *origin)
{
    // The controller whose page asks. A toast asked by no page is about the
    // subject its request captured, or about no device: never the device
    // page on screen when it comes.
    if (!origin)
        return std::nullopt;
    QOVABaseViewController *owner = nullptr;
    const QList<QOVABaseViewController *> controllers = {
        m_deviceInfoController, m_orbrinOobVC, m_vaskoOobVC, m_firmwareController, m_deviceListController};
    for (QOVABaseViewController *controller : controllers) {
        if (controller && controller->isViewLoaded()
            && (controller->view() == origin || controller->view()->isAncestorOf(origin)))
            owner = controller;
    }
    QOVADeviceListItemRef device = owner ? deviceOfController(owner) : nullptr;
    if (!device)
        return std::nullopt;
    QOVANotificationWindow::Subject subject;
    subject.deviceName = shownDeviceName(*device);
    subject.serialNumber = device->serialNumber;
    subject.pageLeft = owner != m_currentController || !origin->isVisible();
    return subject;
}

QOVADeviceInfoViewController *AppDelegate::deviceInfoController()
{
    if (!m_deviceInfoController)
        m_deviceInfoController = new QOVADeviceInfoViewController(this);
    return m_deviceInfoController;
}

void AppDelegate::setDeviceInfoController(QOVADeviceInfoViewController *controller)
{
    if (m_deviceInfoController == controller)
        return;
    releaseDeviceInfoController();
    m_deviceInfoController = controller;
    if (controller)
        controller->setParent(this);
}

void AppDelegate::releaseDeviceInfoController()
{
    QOVADeviceInfoViewController *old = m_deviceInfoController;
    m_deviceInfoController = nullptr;
    if (old && old != m_currentController) {
        if (old->isViewLoaded())
            old->view()->hide();
        old->deleteLater();
    }
}

void AppDelegate::setOrbrinOobVC(QOVAHalvexOOBViewController *controller)
{
    if (m_orbrinOobVC == controller)
        return;
    if (m_orbrinOobVC && m_orbrinOobVC != m_currentController)
        m_orbrinOobVC->deleteLater();
    m_orbrinOobVC = controller;
    if (controller)
        controller->setParent(this);
}

void AppDelegate::setVaskoOobVC(QOVAVaskoOOBViewController *controller)
{
    if (m_vaskoOobVC == controller)
        return;
    if (m_vaskoOobVC && m_vaskoOobVC != m_currentController)
        m_vaskoOobVC->deleteLater();
    m_vaskoOobVC = controller;
    if (controller)
        controller->setParent(this);
}

QOVANavigationView *AppDelegate::navigationView()
{
    if (!m_navigationView)
        m_navigationView = new QOVANavigationView;
    return m_navigationView;
}

void AppDelegate::putNavigationView(QOVABaseViewController *controller, int style)
{
    QOVANavigationView *bar = navigationView();
    QWidget *page = controller->view();
    if (bar->parentWidget() != page)
        bar->setParent(page);
    bar->setGeometry(0, 0, 820, 56);
    bar->show();
    bar->raise();
    bar->setNavigationStyle(style);
}

void AppDelegate::showDeviceController(QOVABaseViewController *controller)
{
    if (!controller)
        return;
    QOVABaseViewController *previous = m_currentController;
    m_currentController = controller;
    if (previous != controller)
        m_navigation.start();
    if (controller != m_deviceInfoController && m_deviceInfoController)
        releaseDeviceInfoController();

    controller->viewWillAppear();
    // A screen reader says whose page opened as the focus enters it (the
    // side menu's first row alone said nothing of the device).
    if (QOVADeviceListItemRef device = deviceOfController(controller);
        device && qobject_cast<QOVADeviceInfoViewController *>(controller))
        QOVAPageAccessible::setTitle(controller->view(), toastName(*device));
    m_mainWindow->setContentPage(controller->view());
    QOVADialog::askKeysFor(m_mainWindow);

    putNavigationView(controller, 1);
    if (controller == m_firmwareController) {
        m_navigationView->selectNavigateItem(1);
    } else {
        m_navigationView->selectNavigateItem(0);
        if (controller == m_deviceInfoController || qobject_cast<QOVAHalvexOOBViewController *>(controller)
            || qobject_cast<QOVAVaskoOOBViewController *>(controller))
            m_navigationView->setNavigationStyle(2);
    }
    controller->viewDidAppear();
    if (previous && previous != controller)
        previous->didLeaveMainWindow();

    // The conflict warning stays above any page.
    for (QWidget *child : m_mainWindow->childWindows()) {
        if (qobject_cast<QOVASFBWindow *>(child))
            child->raise();
    }
    // A device page or a set-up wizard left behind is released once another
    // page shows (what the user asked of the device there is the device's,
    // and goes on without it).
    releaseLeftPage(previous, controller);
}

void AppDelegate::releaseLeftPage(QOVABaseViewController *previous, QOVABaseViewController *shown)
{
    if (!previous || previous == shown || previous == m_deviceInfoController)
        return;
    if (qobject_cast<QOVADeviceInfoViewController *>(previous) || previous == m_orbrinOobVC
        || previous == m_vaskoOobVC)
        previous->deleteLater();
}

void AppDelegate::showMainController(QOVABaseViewController *controller)
{
    if (!controller)
        return;
    QOVABaseViewController *previous = m_currentController;
    m_currentController = controller;
    if (previous != controller)
        m_navigation.start();
    m_mainWindow->setContentPage(controller->view());
    putNavigationView(controller, 0);
    if (previous && previous != controller)
        previous->didLeaveMainWindow();
    releaseLeftPage(previous, controller);
}

void AppDelegate::switchNavigationView(qint64 index)
{
    if (index == 1) {
        if (m_currentController != m_firmwareController || !m_firmwareController) {
            showDeviceController(firmwareController());
            navigationView()->removeNotificationType(1);
        }
    } else if (index == 0) {
        if (m_currentController && m_currentController == m_firmwareController)
            showDeviceController(deviceListController());
    }
}

void AppDelegate::showWindowMask(bool show)
{
    if (m_currentController)
        m_currentController->showMaskView(show);
}

void AppDelegate::showInvisibleWindowMask(bool show)
{
    if (m_currentController)
        m_currentController->showInvisibleMaskView(show);
}

bool AppDelegate::isOnScreen(const QOVABaseViewController *page) const
{
    return page && m_currentController.data() == page;
}

void AppDelegate::markFirmwareUpdates(bool mark)
{
    if (mark)
        navigationView()->showNotificationType(1);
    else
        navigationView()->removeNotificationType(1);
}

void AppDelegate::setDeviceTileStatus(qint64 status, const QString &serialNumber)
{
    deviceListController()->updateDeviceStatus(status, serialNumber);
}

void AppDelegate::listOnFirmwarePage(const QVariantMap &device)
{
    firmwareController()->addObjectWithUserInfo(device);
}

void AppDelegate::openDevicePage(const QOVADeviceListItemRef &device)
{
    auto *controller = new QOVADeviceInfoViewController;
    setDeviceInfoController(controller);
    controller->setModel(device);
    // Its name changes reach the device list and the firmware page.
    controller->setDeviceInfoDelegate(deviceListController());
    if (device)
        device->storeCurrentDeviceVersion();
    showDeviceController(controller);
}

QList<QWidget *> AppDelegate::navigationTabStops()
{
    QList<QWidget *> stops;
    if (QOVANavigationView *navigation = navigationView()) {
        stops.append(navigation->backButton());
        for (QWidget *tab : navigation->findChildren<QWidget *>()) {
            if (tab->inherits("QOVASegmentItem") && (tab->focusPolicy() & Qt::TabFocus))
                stops.append(tab);
        }
    }
    return stops;
}

void AppDelegate::deviceNameUpdate(const QString &name, const QString &serialNumber)
{
    firmwareController()->updateFirmwareViewController(name, serialNumber);
}

// ---------------------------------------------------------------- devices

void AppDelegate::receiveMatchNotification(const QVariantMap &userInfo)
{
    qInfo("received device match notification:%s", qUtf8Printable(describe(userInfo)));
    if (m_currentController && m_currentController == m_mainController) {
        firmwareController()->initData();
        showDeviceController(deviceListController());
    }
    const QString serial = userInfo.value(QStringLiteral("productSeriaNumber")).toString();
    QOVADeviceRequests::forgetDeparture(serial);
    const auto listed = [this, &serial]() -> QOVADeviceListItemRef {
        for (const QOVADeviceListItemRef &item : deviceListController()->getDeviceList()) {
            if (item && item->serialNumber == serial)
                return item;
        }
        return nullptr;
    };
    // A device already listed (a second report of one arrival, a device in
    // the middle of its update) is not said to arrive again.
    const bool known = listed() != nullptr;
    deviceListController()->addObjectWithUserInfo(userInfo);
    firmwareController()->addObjectWithUserInfo(userInfo);
    if (const QOVADeviceListItemRef item = listed(); !known && item && item->status != 2)
        sayDeviceCameOrWent("STRING_DEVICE_CONNECTED", deviceListController()->tileName(serial));
}

void AppDelegate::sayDeviceCameOrWent(const char *key, const QString &name)
{
    // Only while the application has the keys: the devices found as it
    // starts are on the list the window opens with, and are not said over
    // it.
    QWidget *window = QApplication::activeWindow();
    if (!window || name.isEmpty())
        return;
    // A window closing with its device hands the keys on: said in the main
    // window then.
    if (!window->isVisible())
        window = m_mainWindow;
    if (window && window->isVisible())
        QOVAAccessibility::announce(window, qtTrId(key).arg(name));
}

void AppDelegate::receiveRemoveNotification(const QVariantMap &userInfo)
{
    qInfo("received device remove notification:%s", qUtf8Printable(describe(userInfo)));
    const QString serial = userInfo.value(QStringLiteral("productSeriaNumber")).toString();
    // A device flashed from a local file leaves run mode on purpose and
    // comes back: while its flash runs, its going is not a removal. Any
    // other device's going, and this one's before or after its flash, is.
    for (QWidget *child : m_mainWindow->childWindows()) {
        const auto *window = qobject_cast<QOVAManualUpdateWindow *>(child);
        if (window && window->isFlashing(serial)) {
            QOVA_LOG(INFO, UI, "%s is being flashed from a file; its leaving the bus is not a removal",
                     qUtf8Printable(serial));
            return;
        }
    }
    // Whether the user is on its page (its settings or its set-up wizard),
    // asked before the last device's departure shows the empty page; and
    // the name the user knows it by, taken while it is still listed.
    QOVABaseViewController *current = m_currentController;
    const QOVADeviceListItemRef shown = deviceOfController(current);
    const bool leave = shown && shown->serialNumber == serial;
    QString name = leave ? toastName(*shown) : QString();
    // A device in the middle of its update leaves on purpose: not said.
    bool updating = false;
    for (const QOVADeviceListItemRef &item : deviceListController()->getDeviceList()) {
        if (item && item->serialNumber == serial) {
            name = toastName(*item);
            updating = item->status == 2;
        }
    }
    const QString tileName = deviceListController()->tileName(serial);
    // Its windows go by their own close, which ends what they started (a
    // signing request's answer then reaches no window); other devices'
    // windows and what is typed in them stay.
    const bool closedWindows = closeWindowsOfDevice(serial);

    deviceListController()->removeObjectWithUserInfo(userInfo);
    firmwareController()->removeObjectWithUserInfo(userInfo);
    if (deviceListController()->getCurrentDeviceCount() == 0)
        showMainController(m_mainController);

    if (leave || closedWindows) {
        // The page or the windows the user was in go with their device:
        // said once, with the device's name, rather than in silence.
        // Named as it was while listed: the list no longer holds it.
        // One message for the device: its disconnection, and what it left
        // unanswered.
        QOVANotificationWindow::Subject subject;
        subject.deviceName = name;
        subject.serialNumber = serial;
        QOVADeviceRequests::tellDisconnected(subject);
    } else if (!updating) {
        // Any other device's going is said too, once, by its tile's name.
        sayDeviceCameOrWent("STRING_DEVICE_DISCONNECTED", tileName);
    }
    if (leave && m_currentController == current)
        showDeviceController(deviceListController());
}

bool AppDelegate::closeWindowsOfDevice(const QString &serial)
{
    if (serial.isEmpty())
        return false;
    bool closed = false;
    for (QWidget *child : m_mainWindow->childWindows()) {
        if (QOVADialog::deviceOf(child) != serial)
            continue;
        closed = true;
        if (auto *dialog = qobject_cast<QOVADialog *>(child))
            dialog->closeWindow();
        else if (auto *platformDialog = qobject_cast<QDialog *>(child))
            platformDialog->reject();
        else
            child->close();
    }
    // A dialog whose close left the page dimmed under no dialog would leave
    // a page that takes no clicks.
    if (closed && m_mainWindow->childWindows().isEmpty())
        showWindowMask(false);
    return closed;
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    if (hasVisibleWindows)
        return true;
    m_mainWindow->show();
    QOVADialog::askKeysFor(m_mainWindow, QOVADialog::KeysAsk::ForTheUser);
    return true;
}

void AppDelegate::terminate()
{
    QOVA_LOG(INFO, UI, "quitting");
    m_terminate();
}

void AppDelegate::terminateOnSignal(int signalNumber)
{
    QOVA_LOG(INFO, UI, "received signal %d (%s), quitting", signalNumber, strsignal(signalNumber));
    terminate();
}

void AppDelegate::bringToFront()
{
    QOVA_LOG(INFO, UI, "another start of the application: bringing the main window to the front");
    if (m_mainWindow->isMinimized())
        m_mainWindow->setWindowState(m_mainWindow->windowState() & ~Qt::WindowMinimized);
    m_mainWindow->show();
    QOVADialog::askKeysFor(m_mainWindow, QOVADialog::KeysAsk::ForTheUser);
}

void AppDelegate::applicationWillTerminate()
{
    // Also where the event loop was ended another way than quitApplication().
    platform::markApplicationQuitting();
    // Tests of the quit bound make the shut-down hang here, as a stuck
    // driver or file system would: the bound then ends the process.
    if (qEnvironmentVariable("ORVALINDE_TEST_HANG_AT_SHUTDOWN") == QLatin1String("1")) {
        QOVA_LOG(WARNING, UI, "the shut-down hangs (ORVALINDE_TEST_HANG_AT_SHUTDOWN)");
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
    // The firmware updates the quit cuts are logged first; a firmware job
    // still running ends here, its thread joined, while the device backend
    // it talks to is still there.
    if (m_firmwareController)
        m_firmwareController->endAtQuit();
    QOVAUpgradeManager::sharedUpgradeManager()->endRunningJobs();
    // The user's requests still out end with the quit (their devices are
    // not let go before the process ends): logged so while the log runs.
    QOVADeviceRequests::endAtQuit();
    log_stop();
    if (m_deviceInfoController) {
        m_deviceInfoController->stopCameraPreview();
        m_deviceInfoController->stopReportAudioMeters();
    }
}

// ---------------------------------------------------------------- conferencing client

void AppDelegate::checkSFBOpen()
{
    QOVAWorkspace *workspace = QOVAWorkspace::sharedWorkspace();
    const QString identifier = workspace->bundleIdentifierForApplication(QStringLiteral("Skype for Business"));
    QOVA_LOG(INFO, OTHERS, "The APP BudenIdentifier is %s", qUtf8Printable(identifier));
    if (identifier.isEmpty()) {
        QOVA_LOG(INFO, OTHERS, "Do not find SFB");
        return;
    }
    m_runningApp = workspace->runningApplicationsWithBundleIdentifier(identifier);
    if (m_runningApp.isEmpty())
        return;
    if (m_sfbWindow)
        m_sfbWindow->deleteLater();
    m_sfbWindow = new QOVASFBWindow(420, 280);
    QOVADialog::setDevice(m_sfbWindow, QString());   // about another program, not a device
    m_sfbWindow->setWindowDelegate(this);
    m_sfbWindow->show();
}

void AppDelegate::terminateWithButtonTag(QOVASFBWindow *window, qint64 tag)
{
    if (tag == 100) {
        QOVA_LOG(INFO, UI, "Because of Skype For Business ,User select to Tetminate Zentaro Orvalinde");
        m_terminate();
    } else if (tag == 101) {
        QOVA_LOG(INFO, UI, "Because of Skype For Business ,User select to Tetminate Skype For Business");
        QOVAWorkspace *workspace = QOVAWorkspace::sharedWorkspace();
        for (const QOVARunningApplication &app : m_runningApp)
            workspace->terminate(app);
        // Give the client a second to let go of the devices, without holding
        // up the interface, then open the devices anew.
        QTimer::singleShot(platform::scaledMs(1000), this, [] { QOVAIOManager::usbManagerShared()->reopen(); });
    }
    if (window)
        window->orderOut();
}

void AppDelegate::setSFBStereoEnable(bool enable)
{
    QOVASFBStereoFile::setStereoEnable(QOVASFBStereoFile::defaultPath(), enable);
}
