#include "QOVADeviceInfoViewController.h"

#include "QOVADeviceRequests.h"

#include "QOVAPageFocus.h"

#include "QOVADeviceNameChange.h"
#include "QOVADevicePageFactory.h"
#include "QOVALogRedaction.h"
#include "QOVAPirokStatusView.h"
#include "QOVAPlaceholderPageView.h"
#include "QOVAStatusBaseView.h"
#include "camera/QOVACameraSettingsView.h"
#include "camera/QOVACameraTrackingView.h"
#include "camera/QOVAOSDView.h"
#include "certificates/QOVACertificatesView.h"
#include "network/QOVANetworkView.h"
#include "network/QOVAWiFISettingsView.h"
#include "settings/QOVAAudioDiagnosticsView.h"
#include "settings/QOVAAudioSettingsView.h"
#include "settings/QOVALogView.h"
#include "settings/QOVABLEFeatureView.h"
#include "settings/QOVABluetoothPairMode.h"
#include "settings/QOVAConfigurationView.h"
#include "settings/QOVAFactoryResetView.h"
#include "settings/QOVALabFeatureView.h"
#include "settings/QOVAMiscellaneousView.h"
#include "settings/QOVAOrbrinGeneralView.h"
#include "settings/QOVAPasswordSettingsView.h"
#include "settings/QOVASystemRestartView.h"
#include "setup/QOVAProvisionServerView.h"

#include "QOVAAccessibility.h"
#include "QOVAColor.h"
#include "QOVALabel.h"
#include "QOVADisplayBaseView.h"
#include "QOVAGeometry.h"
#include "QOVANotificationWindow.h"
#include "QOVAProgressIndicator.h"
#include "QOVARequestFailureText.h"

#include "QOVAIOManager.h"
#include "QOVARequestWatch.h"
#include "discovery/QOVACaptureIdentity.h"
#include "log/log.h"
#include "models/DeviceInfoModel.h"
#include "models/PasswordEnableModel.h"
#include "platform/TimeScale.h"

#include <QAccessible>
#include <QApplication>
#include <QScopeGuard>

#include <algorithm>
#include <iterator>
#include <QEvent>
#include <QTimer>

namespace {

constexpr char kStatusInfoView[] = "statusInfoView";
constexpr char kPirokStatusView[] = "pirokStatusView";
constexpr char kAdminSigninView[] = "adminSigninView";
// The Diagnostics group's first page depends on the family.
constexpr char kDiagnosticsFirstView[] = "(diagnostics first view)";

constexpr qint64 kStatusTab = 0;
constexpr qint64 kAdminTab = 2;
constexpr int kResetMaskMs = 30000;

// A menu choice by text: the tab, the title's key (none: only "FirstView")
// and whether "FirstView" also chooses it. The first matching row wins.
struct TextChoice {
    qint64 tab;
    const char *key;
    bool firstView;
    const char *getter;
};

const TextChoice kTextChoices[] = {
    {1, "STRING_CAMERA_CONTROL", true, "cameraSettingsView"},
    {1, "STRING_BLUETOOTH_MODE", false, "bluetoothPairModeView"},
    {1, "STRING_AUDIO_SETTINGS", false, "audioSettingsView"},
    {2, "STRING_GENERAL_SETTINGS", true, "orbrinGeneralView"},
    {2, "STRING_CAMERA_TRACKING", false, "cameraTrackingView"},
    {2, "STRING_WIFI_SETTINGS", false, "wifiSettignsView"},
    {2, "STRING_NETWORK_SETTINGS", false, "networkView"},
    {2, "STRING_BLUETOOTH", false, "bleFeatureView"},
    {2, "STRING_PASSWORD_SETTINGS", false, "passwordSettingsView"},
    {2, "STRING_PROVISIONING_SERVER", false, "provisionServerView"},
    {2, "STRING_SYSTEM_RESTART", false, "systemRestartView"},
    {2, "STRING_FACTORY_RESET", false, "factoryResetView"},
    {2, "STRING_CONFIGURATION", false, "configurationView"},
    {2, "STRING_MISCELLANEOUS", false, "miscellaneousView"},
    {2, "STRING_CERTIFICATES", false, "certificatesView"},
    {2, "STRING_LAB_FEATURE", false, "labFeatureView"},
    {3, "STRING_AUDIO_TEST", false, "audioDiagnosticsView"},
    {3, nullptr, true, kDiagnosticsFirstView},
    {3, "STRING_AUDIO_METERS", false, "audioMetersView"},
    {3, "STRING_OSD", false, "osdView"},
    {3, "STRING_LOGS", false, "logView"},
};

// A menu choice by index: the getters of entries 0, 1, ... of a tab, and the
// getter of any other entry (none: no page).
struct IndexChoice {
    qint64 tab;
    std::initializer_list<const char *> entries;
    const char *otherwise;
};

const IndexChoice kIndexChoices[] = {
    {1, {"cameraSettingsView", "cameraTrackingView", "bluetoothPairModeView"}, "audioSettingsView"},
    {2,
     {"orbrinGeneralView", "wifiSettignsView", "bleFeatureView", "passwordSettingsView", "provisionServerView",
      "systemRestartView", "factoryResetView", "configurationView"},
     nullptr},
    {3, {"audioDiagnosticsView", "osdView"}, "logView"},
};

QString placeholderGetter(const QOVADisplayBaseView *page)
{
    const auto *placeholder = qobject_cast<const QOVAPlaceholderPageView *>(page);
    return placeholder ? placeholder->getter() : QString();
}

} // namespace

QOVADeviceInfoViewController::QOVADeviceInfoViewController(QObject *parent)
    : QOVABaseViewController(parent)
{
    // The side menu names its own device as it is named now.
    qova::devicename::observe(this, [this](const QString &serial, const QString &name) {
        if (!serial.isEmpty() && serial == serialNumber() && isViewLoaded())
            tabControlView()->setDeviceName(name);
    });
}

QOVADeviceInfoViewController::~QOVADeviceInfoViewController()
{
    if (isViewLoaded())
        view()->removeEventFilter(this);
    viewDidDisappear();
}

void QOVADeviceInfoViewController::setDeviceInfoDelegate(QOVADeviceInfoViewControllerDelegate *delegate)
{
    m_delegate = delegate;
    m_delegateGuard = dynamic_cast<QObject *>(delegate);
    m_delegateGuarded = m_delegateGuard != nullptr;
}

QOVADeviceInfoViewControllerDelegate *QOVADeviceInfoViewController::deviceInfoDelegate() const
{
    if (m_delegateGuarded && m_delegateGuard.isNull())
        return nullptr;
    return m_delegate;
}

// ------------------------------------------------------------------ view

void QOVADeviceInfoViewController::viewDidAppear()
{
    QOVABaseViewController::viewDidAppear();
    QOVATabControlView *menu = tabControlView();
    QOVAPageFocus::arrive(menu, menu->selectedCell());
}

void QOVADeviceInfoViewController::viewDidLoad()
{
    QOVABaseViewController::viewDidLoad();
    view()->installEventFilter(this);
    qovaSetFrame(tabControlView(), 0, 0, 210, 544);
    qovaSetFrame(verticalLine(), 210, 0, 1, 544);

    QOVA_LOG(INFO, UI, "Device product ID is :%s", qUtf8Printable(productId()));
    if (productId() == QLatin1String("5c01")) {
        // The Pirok page is put on screen as it is built; no page is current.
        pirokStatusView();
        return;
    }
    // The status page asks for the device's facts as it is built.
    showProgressWhileWaiting([this] {
        if (QOVAStatusBaseView *status = statusInfoView()) {
            status->show();
            m_currentView = status;
        }
    });
}

bool QOVADeviceInfoViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (isViewLoaded() && watched == view() && !event->spontaneous()) {
        if (event->type() == QEvent::Hide && !m_disappeared) {
            m_disappeared = true;
            viewDidDisappear();
        } else if (event->type() == QEvent::Show && m_disappeared) {
            // Shown again (the main window came back): the page on screen
            // resumes what it stopped.
            m_disappeared = false;
            if (m_currentView)
                startShowing(m_currentView);
        }
    }
    return QOVABaseViewController::eventFilter(watched, event);
}

void QOVADeviceInfoViewController::viewDidDisappear()
{
    // The page's title is not told again once the device page is left.
    delete m_titleTold;
    if (auto *status = qobject_cast<QOVAStatusBaseView *>(builtPage(QLatin1String(kStatusInfoView))))
        status->cancelTimer();
    for (const char *getter : {"networkView", "wifiSettignsView", "cameraSettingsView"}) {
        if (QOVADisplayBaseView *page = builtPage(QLatin1String(getter)))
            page->cancelDisplayViewEvent();
    }
    // Off screen, no page is showing: what their requests answer now is
    // dropped; the page on screen reads again when it is shown again.
    for (const QPointer<QOVADisplayBaseView> &page : std::as_const(m_pages)) {
        if (page)
            page->endShowing();
    }
}

QOVATabControlView *QOVADeviceInfoViewController::tabControlView()
{
    if (!m_tabControlView) {
        const QString productID = productId();
        m_tabControlView = new QOVATabControlView(productID, view());
        m_tabControlView->setObjectName(QStringLiteral("tabControlView"));
        const StrategyRef strategy = createFactoryDevice(productID);
        m_tabControlView->setStategy(strategy);
        if (strategy)
            strategy->validateInput(m_tabControlView);
        m_tabControlView->setDeviceSerial(serialNumber());
        m_tabControlView->setDeviceName(m_model ? m_model->productDeviceName : QString());
        m_tabControlView->setTabControlDelegate(this);
        m_tabControlView->show();
    }
    return m_tabControlView;
}

QWidget *QOVADeviceInfoViewController::verticalLine()
{
    if (!m_verticalLine) {
        m_verticalLine = new QWidget(view());
        m_verticalLine->setObjectName(QStringLiteral("verticalLine"));
        m_verticalLine->setAutoFillBackground(true);
        QPalette palette = m_verticalLine->palette();
        palette.setColor(QPalette::Window, colorWithString(QStringLiteral("cbcbcb"), 1.0));
        m_verticalLine->setPalette(palette);
        m_verticalLine->show();
    }
    return m_verticalLine;
}

StrategyRef QOVADeviceInfoViewController::createFactoryDevice(const QString &productID)
{
    if (productID == QLatin1String("5c01"))
        return Strategy::strategyWithClassName(QStringLiteral("PirokStrategy"));
    if (productID == QLatin1String("6e17"))
        return Strategy::strategyWithClassName(QStringLiteral("OrbrinStrategy"));
    if (productID == QLatin1String("6e12"))
        return Strategy::strategyWithClassName(QStringLiteral("VaskoStrategy"));
    return nullptr;
}

// ------------------------------------------------------------------ pages

QOVADisplayBaseView *QOVADeviceInfoViewController::builtPage(const QString &getter) const
{
    return m_pages.value(getter);
}

QOVADisplayBaseView *QOVADeviceInfoViewController::pageForGetter(const QString &getter)
{
    if (QOVADisplayBaseView *page = m_pages.value(getter))
        return page;
    if (!QOVADevicePageFactory::rowForGetter(getter))
        return nullptr;
    // The page area must exist before a page is placed in it.
    QWidget *area = view();
    if (QOVADisplayBaseView *page = m_pages.value(getter))
        return page;   // built while the view loaded (the status page)
    QOVADisplayBaseView *page = QOVADevicePageFactory::build(getter, *this);
    if (!page)
        return nullptr;
    page->hide();
    page->setParent(area);
    qovaSetFrame(page, 211, 0, 619, 544);
    m_pages.insert(getter, page);
    makePageController(page);
    return page;
}

void QOVADeviceInfoViewController::makePageController(QOVADisplayBaseView *page)
{
    // Each controller is a child of its page and goes with it; it is the
    // page's delegate.
    if (auto *general = qobject_cast<QOVAOrbrinGeneralView *>(page)) {
        m_generalPage = new QOVAGeneralPageController(this, general, productId());
        general->setDelegate(m_generalPage);
    } else if (auto *bluetooth = qobject_cast<QOVABLEFeatureView *>(page)) {
        m_bluetoothPage = new QOVABluetoothPageController(this, bluetooth);
        bluetooth->setDelegate(m_bluetoothPage);
    } else if (auto *pairing = qobject_cast<QOVABluetoothPairMode *>(page)) {
        pairing->setAutoPairDelegate(new QOVABluetoothPairModePageController(this, pairing));
    } else if (auto *audio = qobject_cast<QOVAAudioSettingsView *>(page)) {
        m_audioPageController = new QOVAAudioSettingsPageController(this, audio, audioBeamForm());
        audio->setDelegate(m_audioPageController);
    } else if (auto *camera = qobject_cast<QOVACameraSettingsView *>(page)) {
        m_cameraSettingsPage = new QOVACameraSettingsPageController(this, camera, m_model);
        camera->setDelegate(m_cameraSettingsPage);
    } else if (auto *tracking = qobject_cast<QOVACameraTrackingView *>(page)) {
        m_trackingPage = new QOVACameraTrackingPageController(this, tracking);
        tracking->setDelegate(m_trackingPage);
    } else if (auto *osd = qobject_cast<QOVAOSDView *>(page)) {
        m_osdPage = new QOVAOSDPageController(this, osd);
        osd->setDelegate(m_osdPage);
    } else if (auto *miscellaneous = qobject_cast<QOVAMiscellaneousView *>(page)) {
        m_miscellaneousPage = new QOVAMiscellaneousPageController(this, miscellaneous);
        miscellaneous->setMiscellaneousDelegate(m_miscellaneousPage);
    } else if (auto *lab = qobject_cast<QOVALabFeatureView *>(page)) {
        lab->setDelegate(new QOVALabFeaturePageController(this, lab));
    } else if (auto *password = qobject_cast<QOVAPasswordSettingsView *>(page)) {
        m_passwordPage = new QOVAPasswordPageController(this, password);
        password->setPasswordSettingDelegate(m_passwordPage);
    } else if (auto *restart = qobject_cast<QOVASystemRestartView *>(page)) {
        restart->setDelegate(new QOVASystemRestartPageController(this, restart));
    } else if (auto *reset = qobject_cast<QOVAFactoryResetView *>(page)) {
        reset->setDelegate(new QOVAFactoryResetPageController(this, reset));
    } else if (auto *configuration = qobject_cast<QOVAConfigurationView *>(page)) {
        m_configurationPage = new QOVAConfigurationPageController(this, configuration);
        configuration->setConfigurationDelegate(m_configurationPage);
    } else if (auto *provision = qobject_cast<QOVAProvisionServerView *>(page)) {
        m_provisionPage = new QOVAProvisionPageController(this, provision);
        provision->setDelegate(m_provisionPage);
    } else if (auto *log = qobject_cast<QOVALogView *>(page)) {
        log->setLogDelegate(new QOVALogPageController(this, log));
    } else if (auto *diagnostics = qobject_cast<QOVAAudioDiagnosticsView *>(page)) {
        diagnostics->setDelegate(new QOVAAudioDiagnosticsPageController(this, diagnostics));
    } else if (auto *certificates = qobject_cast<QOVACertificatesView *>(page)) {
        m_certificatesPage = new QOVACertificatesPageController(this, certificates);
        certificates->setCertificatesViewDelegate(m_certificatesPage);
    } else if (auto *wifi = qobject_cast<QOVAWiFISettingsView *>(page)) {
        m_wifiPage = new QOVAWiFiSettingsPageController(this, wifi);
        wifi->setDelegate(m_wifiPage);
    } else if (auto *network = qobject_cast<QOVANetworkView *>(page)) {
        m_networkPage = new QOVANetworkPageController(this, this, network);
        network->setDelegate(m_networkPage);
    }
}

void QOVADeviceInfoViewController::dropPage(const QString &getter)
{
    QPointer<QOVADisplayBaseView> page = m_pages.take(getter);
    if (!page)
        return;
    if (page == m_currentView) {
        page->cancelDisplayViewEvent();
        m_currentView = nullptr;
    }
    page->endShowing();
    page->hide();
    page->setParent(nullptr);
    page->deleteLater();
}

QOVAStatusBaseView *QOVADeviceInfoViewController::statusInfoView()
{
    return qobject_cast<QOVAStatusBaseView *>(pageForGetter(QLatin1String(kStatusInfoView)));
}

QOVAPirokStatusView *QOVADeviceInfoViewController::pirokStatusView()
{
    const bool built = builtPage(QLatin1String(kPirokStatusView)) != nullptr;
    auto *page = qobject_cast<QOVAPirokStatusView *>(pageForGetter(QLatin1String(kPirokStatusView)));
    if (page && !built)
        page->show();
    return page;
}

QString QOVADeviceInfoViewController::currentGetter() const
{
    if (!m_currentView)
        return QString();
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
        if (it.value() == m_currentView)
            return it.key();
    }
    return QString();
}

QString QOVADeviceInfoViewController::getterForChoice(qint64 tab, const QString &text) const
{
    if (tab == kStatusTab)
        return QLatin1String(productId() == QLatin1String("5c01") ? kPirokStatusView : kStatusInfoView);
    const bool firstView = text == QLatin1String("FirstView");
    for (const TextChoice &choice : kTextChoices) {
        if (choice.tab != tab)
            continue;
        // Titles are compared as the menu shows them, in the user's language.
        const bool matches = (firstView && choice.firstView) || (choice.key && text == qtTrId(choice.key));
        if (!matches)
            continue;
        if (choice.getter == kDiagnosticsFirstView)
            return QLatin1String(productId() == QLatin1String("6e17") ? "audioDiagnosticsView" : "audioMetersView");
        return QLatin1String(choice.getter);
    }
    return QString();
}

QString QOVADeviceInfoViewController::getterForChoice(qint64 tab, qint64 subIndex) const
{
    if (tab == kStatusTab)
        return getterForChoice(tab, QString());
    for (const IndexChoice &choice : kIndexChoices) {
        if (choice.tab != tab)
            continue;
        if (subIndex >= 0 && subIndex < qint64(choice.entries.size()))
            return QLatin1String(choice.entries.begin()[subIndex]);
        return choice.otherwise ? QLatin1String(choice.otherwise) : QString();
    }
    return QString();
}

QOVADisplayBaseView *QOVADeviceInfoViewController::selectDisplayView(qint64 tab, const QString &subIndexString)
{
    const QString getter = getterForChoice(tab, subIndexString);
    return getter.isEmpty() ? nullptr : pageForGetter(getter);
}

QOVADisplayBaseView *QOVADeviceInfoViewController::selectDisplayView(qint64 tab, qint64 subIndex)
{
    const QString getter = getterForChoice(tab, subIndex);
    return getter.isEmpty() ? nullptr : pageForGetter(getter);
}

void QOVADeviceInfoViewController::putIntoPageArea(QOVADisplayBaseView *page)
{
    if (page->parentWidget() != view())
        page->setParent(view());
    qovaSetFrame(page, 211, 0, 619, 544);
    page->show();
    page->raise();
}

void QOVADeviceInfoViewController::addBaseView(QOVADisplayBaseView *page)
{
    if (!page || page == m_currentView)
        return;
    putIntoPageArea(page);
    if (QOVADisplayBaseView *old = m_currentView) {
        // A focus in the page going away goes to the side menu's row for the
        // new page (where a choice by keys leaves it), not to whatever Qt
        // hands it to next: the next control in the chain may be the new
        // page's Restart or Reset, or the menu's next group.
        QWidget *focus = QApplication::focusWidget();
        if (focus && (focus == old || old->isAncestorOf(focus))) {
            if (QWidget *row = tabControlView()->currentRow(); QOVAPageFocus::takesFocus(row))
                row->setFocus(Qt::OtherFocusReason);
        }
        old->cancelDisplayViewEvent();
        old->endShowing();
        old->hide();
    }
    // The Pirok page is on screen without being current; another page hides it.
    if (QOVADisplayBaseView *pirok = builtPage(QLatin1String(kPirokStatusView)); pirok && pirok != page)
        pirok->hide();
    m_currentView = page;
    startShowing(page);
    // The focus stays on the side menu's row that chose the page: a screen
    // reader is told which page arrived, by its title (or, without one, by
    // the row's name).
    QString title = page->detailViewName()->stringValue().trimmed();
    if (title.isEmpty()) {
        if (QAccessibleInterface *row = QAccessible::queryAccessibleInterface(tabControlView()->currentRow()))
            title = row->text(QAccessible::Name);
    }
    // Told once, for as long as the page is on show.
    delete m_titleTold;
    m_titleTold = new QObject(this);
    QOVAAccessibility::announceArrival(page, title, m_titleTold);
}

void QOVADeviceInfoViewController::startShowing(QOVADisplayBaseView *page)
{
    // Only the page on screen says a failed read, so a new showing of any
    // page starts with nothing said.
    m_readFailureSaid.clear();
    // A page whose read went out ahead of it (with the sign-in) reads once;
    // another page shown first makes that read an old one.
    const bool readAlready = page == m_readAhead;
    m_readAhead = nullptr;
    if (readAlready)
        return;
    // A showing begins unless one is under way: a read sent as the page was
    // put on screen (before this) belongs to it.
    page->showing();
    showProgressWhileWaiting([page] { page->handleDisplayViewEvent(); });
}

QOVAProgressIndicator *QOVADeviceInfoViewController::pageProgressIndicator()
{
    if (!m_pageProgressIndicator) {
        m_pageProgressIndicator = new QOVAProgressIndicator(view());
        m_pageProgressIndicator->setObjectName(QStringLiteral("pageProgressIndicator"));
        m_pageProgressIndicator->hide();
    }
    return m_pageProgressIndicator;
}

void QOVADeviceInfoViewController::showPageProgress(bool show)
{
    QOVADisplayBaseView *page = m_currentView;
    if (!m_pageProgressIndicator && (!show || !page))
        return;
    // It turns only while it is shown, in the middle of the page on screen.
    // It is the page's own child: the page stays the topmost page (a page
    // takes keys only then).
    QOVAProgressIndicator *spinner = pageProgressIndicator();
    if (show && page) {
        if (spinner->parentWidget() != page)
            spinner->setParent(page);
        constexpr int kSize = 44;
        spinner->setGeometry((page->width() - kSize) / 2, (page->height() - kSize) / 2, kSize, kSize);
        spinner->startAnimation();
        spinner->show();
        spinner->raise();
    } else {
        spinner->stopAnimation();
        spinner->hide();
        // Back out of the page: the page's own children are its own again.
        if (spinner->parentWidget() != view())
            spinner->setParent(view());
    }
}

void QOVADeviceInfoViewController::showProgressWhileWaiting(const std::function<void()> &work)
{
    const QOVAActionTicket wait = m_progressWait.start();
    QPointer<QOVADeviceInfoViewController> self(this);
    QOVARequestWatch::Token token = QOVARequestWatch::makeMainThreadToken(this, [self, wait] {
        if (self && wait.isCurrent())
            self->showPageProgress(false);
    });
    {
        const QOVARequestWatch::Scope scope(token);
        work();
    }
    if (!self || !wait.isCurrent())
        return;   // the work went on to another wait (or ended the page)
    // Only the token held here: nothing was sent, or all was answered.
    showPageProgress(token.use_count() > 1);
}

bool QOVADeviceInfoViewController::sameKind(QOVADisplayBaseView *page, QOVADisplayBaseView *current) const
{
    if (!page || !current)
        return false;
    if (page == current)
        return true;
    // Placeholder pages share one class; each stands for its own page.
    const QString pageGetter = placeholderGetter(page);
    const QString currentGetter = placeholderGetter(current);
    if (!pageGetter.isEmpty() || !currentGetter.isEmpty())
        return pageGetter == currentGetter;
    const QMetaObject *currentClass = current->metaObject();
    if (currentClass == &QOVADisplayBaseView::staticMetaObject)
        return false;
    return page->metaObject()->inherits(currentClass);
}

// ------------------------------------------------------------------ menu

void QOVADeviceInfoViewController::didSelectedIndexString(qint64 tab, const QString &text)
{
    if (tab == kAdminTab && text == QLatin1String("Password")) {
        checkAdminPassword();
        return;
    }
    // Another choice of the menu: the administrator gate's answer, should
    // it still come, moves nothing.
    m_adminGate.stop();
    QOVADisplayBaseView *page = selectDisplayView(tab, text);
    if (sameKind(page, m_currentView))
        return;
    addBaseView(page);
}

void QOVADeviceInfoViewController::didSelectedIndex(qint64 tab, qint64 subIndex)
{
    if (tab == kAdminTab && subIndex == -1) {
        checkAdminPassword();
        return;
    }
    m_adminGate.stop();
    QOVADisplayBaseView *page = selectDisplayView(tab, subIndex);
    if (sameKind(page, m_currentView))
        return;
    addBaseView(page);
}

// ------------------------------------------------------------------ administrator gate

void QOVADeviceInfoViewController::checkAdminPassword()
{
    QPointer<QOVADeviceInfoViewController> self(this);
    const QOVAActionTicket ticket = m_adminGate.start();
    showProgressWhileWaiting([&] {
        QOVAIOManager::usbManagerShared()->getOrbrinPasswordEnableModel(ticket,
            serialNumber(),
            [self, ticket](const QOVAReplyObject &reply) {
                // After another choice of the menu it opens nothing.
                if (!self || !ticket.isCurrentOrLog("the administrator password check"))
                    return;
                self->m_adminGate.stop();
                const auto *model = std::get_if<QOVAModelRef>(&reply);
                const auto enable = model ? qova_model_cast<PasswordEnableModel>(*model) : nullptr;
                if (!enable) {
                    // Without the answer the group stays closed, as on a failure.
                    QOVA_LOG(ERROR, UI, "Get Password Status Failure, the reason is %s",
                             "the reply holds no password state");
                    self->adminCheckFailed(QOVAFailure::unreadable(QStringLiteral("the reply holds no password state")));
                    return;
                }
                self->printLogForJsonModel(*enable);
                if (!self->isAdminGroupChosen())
                    return;
                if (enable->isEnable_password())
                    self->addBaseView(self->pageForGetter(QLatin1String(kAdminSigninView)));
                else
                    self->tabControlView()->expandAdminSettingView();
            },
            [self, ticket](const QOVAFailure &reason) {
                QOVA_LOG(ERROR, UI, "Get Password Status Failure, the reason is %s", qUtf8Printable(reason.text()));
                if (!self || !ticket.isCurrentOrLog("the administrator password check"))
                    return;
                self->m_adminGate.stop();
                self->adminCheckFailed(reason);
            });
    });
}

bool QOVADeviceInfoViewController::isAdminGroupChosen()
{
    QOVATabCell *selected = tabControlView()->selectedCell();
    return selected && selected->tag() == kAdminTab;
}

void QOVADeviceInfoViewController::adminCheckFailed(const QOVAFailure &reason)
{
    if (!isAdminGroupChosen())
        return;
    tabControlView()->cancelAdminSettingSelection();
    QOVANotificationWindow::showNew(false, requestFailureText(reason), deviceSubject());
}

void QOVADeviceInfoViewController::loginUsingPassword(const QString &password)
{
    // One sign-in at a time (its button is held meanwhile): Return again
    // while it is out neither sends nor takes the first one's answer away;
    // the user is told that one is under way.
    if (QOVADeviceRequests::isUnderWay(serialNumber(), QOVAUserRequest::SignIn)) {
        QOVADeviceRequests::tellUnderWay(
            {QOVAUserRequest::SignIn, deviceSubject(), {{QStringLiteral("password"), password}}});
        return;
    }
    QPointer<QOVADeviceInfoViewController> self(this);
    // The sign-in's answer opens the administrator entries only while the
    // user is still on the sign-in page: another choice of the menu
    // supersedes it.
    const QOVAActionTicket ticket = m_adminGate.start();
    // The admin list opens on its first page once the sign-in succeeds. That
    // page's read does not need the sign-in's answer, so it goes out with
    // the sign-in (the page stays hidden until then) rather than after it.
    const auto readAhead = qScopeGuard([self] {
        if (!self || self->m_readAhead)
            return;
        const auto admin = std::find_if(std::begin(kIndexChoices), std::end(kIndexChoices),
                                        [](const IndexChoice &c) { return c.tab == kAdminTab; });
        if (admin == std::end(kIndexChoices) || admin->entries.size() == 0)
            return;
        if (QOVADisplayBaseView *first = self->pageForGetter(QLatin1String(*admin->entries.begin()))) {
            self->m_readAhead = first;
            first->showing();
            first->handleDisplayViewEvent();
        }
    });
    const bool asked = QOVADeviceRequests::ask(
        {QOVAUserRequest::SignIn, deviceSubject(), {{QStringLiteral("password"), password}}}, {}, this,
        [self, ticket](const QOVADeviceRequests::Ended &end) {
            if (!ticket.isCurrentOrLog("an administrator sign-in"))
                return false;
            self->m_adminGate.stop();
            if (end.end == QOVADeviceRequests::End::Done) {
                self->tabControlView()->expandAdminSettingView();
                // The next visit asks again on a new, empty sign-in page.
                self->dropPage(QLatin1String(kAdminSigninView));
                return false;
            }
            // The next sign-in reads again.
            self->m_readAhead = nullptr;
            QOVADisplayBaseView *page = self->builtPage(QLatin1String(kAdminSigninView));
            if (!page)
                page = self->m_currentView;
            if (!page)
                return false;
            page->showNotificationWindow(false, signInFailureText(end.failure));
            return true;
        });
    if (!asked)
        m_adminGate.stop();
}

// ------------------------------------------------------------------ device facts

void QOVADeviceInfoViewController::getDeviceInformation(QOVAStatusBaseView *page)
{
    // Requests have no time-out: while one is unanswered the poll waits for
    // it instead of piling more onto the device (unless the showing it was
    // asked for is over: its answer is dropped).
    if (isDeviceInformationPending()) {
        QOVA_LOG(DEBUG, UI, "Device information still awaited, no new request.");
        return;
    }
    // The status page's poll belongs to its showing; a read after a change
    // of the device's settings to the device page.
    m_deviceInfoRequest = page ? page->showing() : m_deviceFacts.currentOrStart();
    QPointer<QOVADeviceInfoViewController> self(this);
    QOVAIOManager::usbManagerShared()->getDeviceInformation(m_deviceInfoRequest,
        serialNumber(),
        [self](const QOVAReplyObject &reply) {
            if (!self)
                return;
            self->m_deviceInfoRequest = QOVAActionTicket::none();
            const auto *model = std::get_if<QOVAModelRef>(&reply);
            const auto info = model ? qova_model_cast<DeviceInfoModel>(*model) : nullptr;
            if (!info) {
                QOVA_LOG(ERROR, UI, "Get Device Information Failure: %s", "the reply holds no device information");
                self->deviceInformationFailed(
                    QOVAFailure::unreadable(QStringLiteral("the reply holds no device information")));
                return;
            }
            QOVA_LOG(INFO, UI, "Get DeviceInformation Success!");
            if (QOVAStatusBaseView *status = self->statusInfoView())
                status->updateWithDeviceModel(*info);
            self->tabControlView()->setDeviceName(info->device_name);
            self->transferDeviceName(info->device_name);
        },
        [self](const QOVAFailure &reason) {
            QOVA_LOG(ERROR, UI, "Get Device Information Failure: %s", qUtf8Printable(reason.text()));
            if (!self)
                return;
            self->m_deviceInfoRequest = QOVAActionTicket::none();
            self->deviceInformationFailed(reason);
        });
}

void QOVADeviceInfoViewController::deviceInformationFailed(const QOVAFailure &reason)
{
    if (auto *status = qobject_cast<QOVAStatusBaseView *>(builtPage(QLatin1String(kStatusInfoView))))
        status->deviceInformationFailed(reason);
}

void QOVADeviceInfoViewController::transferDeviceName(const QString &name)
{
    qova::devicename::post(serialNumber(), name);
}

void QOVADeviceInfoViewController::printLogForJsonModel(const QOVAModelRef &model)
{
    if (model)
        printLogForJsonModel(*model);
}

void QOVADeviceInfoViewController::printLogForJsonModel(const QOVAJSONModel &model)
{
    // Secrets a reply may carry (passwords, credentials in addresses) never
    // reach the log.
    QOVA_LOG(INFO, UI, "%s : %s", qUtf8Printable(model.className()),
             redactedJsonText(model.toJSONObject()).constData());
}

QString QOVADeviceInfoViewController::getUniqueID()
{
    if (!m_model)
        return QString();
    m_model->locationID = qova::discovery::trimLocationText(m_model->locationID);
    return qova::discovery::captureUniqueID(m_model->locationID, m_model->vendorId, m_model->productId);
}

// ------------------------------------------------------------------ reset mask and shut-down

void QOVADeviceInfoViewController::startResetTimer()
{
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        showMaskViewWithProgress(false);
        timer->deleteLater();
    });
    m_resetTimer = timer;
    timer->start(platform::scaledMs(kResetMaskMs));
}

bool QOVADeviceInfoViewController::isResetTimerPending() const
{
    const auto *timer = qobject_cast<const QTimer *>(m_resetTimer.data());
    return timer && timer->isActive();
}

int QOVADeviceInfoViewController::resetTimerInterval() const
{
    const auto *timer = qobject_cast<const QTimer *>(m_resetTimer.data());
    return timer && timer->isActive() ? timer->interval() : -1;
}

void QOVADeviceInfoViewController::stopCameraPreview()
{
    // The camera page stops its capture when it is the page on screen.
    QOVADisplayBaseView *camera = builtPage(QStringLiteral("cameraSettingsView"));
    if (camera && camera == m_currentView)
        QMetaObject::invokeMethod(camera, "stopPreview", Qt::DirectConnection);
}

void QOVADeviceInfoViewController::stopReportAudioMeters()
{
    QOVADisplayBaseView *meters = builtPage(QStringLiteral("audioMetersView"));
    if (meters && meters == m_currentView)
        meters->cancelDisplayViewEvent();
}
