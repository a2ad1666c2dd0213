/*
 * Implements the Wi-Fi settings page. It builds the controls once, stacks them in 36-point rows
 * under the base view's split line, and turns clicks, pop-up choices and join-window callbacks
 * into calls on the delegate. The scan model (never null), the connected name m_ssid and the last
 * picked title feed the network pop-up. The pop-up's item tags mark open networks and the "None"
 * item, and they decide both the menu pictures and which choices open a join window.
 * handleDisplayViewEvent subscribes to the device's events and asks for status;
 * cancelDisplayViewEvent stops the refresh timer and unsubscribes. Each join window deletes itself
 * on close, which nulls its QPointer.
 */
#include "QOVAWiFISettingsView.h"

#include "QOVAAccessibility.h"

#include "QOVANetworkPopUp.h"
#include "QOVAWifiDelegate.h"
#include "QOVAWifiJoinParameters.h"

#include "CertInfo.h"
#include "SavedSSIDInfoModel.h"
#include "WifiInfoModel.h"
#include "log/log.h"
#include "platform/TimeScale.h"

#include "ITSwitch.h"
#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"
#include "QOVAPopUpButton.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QIcon>
#include <QSet>
#include <QTimer>
#include <QtMath>

namespace {

constexpr int kWifiPageLeft = 36;
constexpr int kWifiPageControlsLeft = 200;
constexpr int kWifiPageRowHeight = 36;

QOVALabel *wifiPageLabel(QWidget *parent, const QString &text, const char *colour = "000000")
{
    auto *label = new QOVALabel(parent);
    label->setFont(fontWithSFProDisplay(13, QOVAFontRegular));
    label->setTextColor(colorWithString(QLatin1String(colour), 1.0));
    label->setStringValue(text);
    return label;
}

ITSwitch *wifiPageSwitch(QWidget *parent)
{
    auto *sw = new ITSwitch(parent);
    sw->setTintColor(colorWithString(QStringLiteral("0077bd"), 1.0));
    sw->setChecked(false);
    return sw;
}

QOVAButton *wifiPageLink(QWidget *parent, const QString &text)
{
    return QOVAButton::linkButton(parent, text, fontWithSFProDisplay(13, QOVAFontRegular));
}

} // namespace

// Starts with an empty model, so readers of ssid_info need no null check.
QOVAWiFISettingsView::QOVAWiFISettingsView(const QString &serialNumber, QWidget *parent)
    : QOVADisplayBaseView(parent)
    , m_wifiInfoModel(std::make_shared<WifiInfoModel>())
    , m_serialNumber(serialNumber)
{
    detailViewName()->setStringValue(qtTrId("STRING_WIFI_SETTINGS"));
    // Made before layoutWifiView; it does nothing until startWiFiListTimer starts it.
    m_wifiListTimer = new QTimer(this);
    connect(m_wifiListTimer, &QTimer::timeout, this, [this] { handleWiFiListEvent(); });
    layoutWifiView();
}

QOVAWiFISettingsView::~QOVAWiFISettingsView()
{
    // Removes any observers still registered when the page is destroyed without
    // cancelDisplayViewEvent having run.
    stopObservingNotifications();
}

void QOVAWiFISettingsView::layoutWifiView()
{
    m_wifiStatusNameLabel = wifiPageLabel(this, qtTrId("STRING_WIFI_STATUS"));
    m_wifiEnableSwitch = wifiPageSwitch(this);
    connect(m_wifiEnableSwitch, &ITSwitch::triggered, this, [this] { clickWifiEnable(); });
    // Empty until the device's state is read.
    m_wifiStatusReminderLabel = wifiPageLabel(this, QString(), "2e2e2e");

    m_wifiPromptImageView = new QOVAImageView(this);
    m_wifiPromptImageView->setImageName(QStringLiteral("icon_wifi_disconnect"));
    m_wifiPromptLabel = wifiPageLabel(this, qtTrId("STRING_DISCONNECTED"), "666668");

    m_wifiNameLabel = wifiPageLabel(this, qtTrId("STRING_WIFI_NAME"));
    m_wifiSelectButton = new QOVAPopUpButton(this);
    // The pop-up starts with only the "None" item, tagged kNoNetworkTag, until a scan refills it.
    qovanet::addItem(m_wifiSelectButton, qtTrId("STRING_NONE"), kNoNetworkTag);
    m_wifiSelectButton->setFontWithString(QStringLiteral("616161"), 1.0, 13, QOVAFontRegular);
    connect(m_wifiSelectButton, &QOVAPopUpButton::chosen, this, [this](int index) { handlePopBtn(index); });
    // Watches the window of the pop-up's list, so eventFilter can add item pictures while the list
    // is open and clear them when it closes.
    m_wifiSelectButton->view()->window()->installEventFilter(this);

    m_autoConnectLabel = wifiPageLabel(this, qtTrId("STRING_AUTOMATICALLY_CONNECT_NETWORK"));
    m_autoConnectEnableSwitch = wifiPageSwitch(this);
    connect(m_autoConnectEnableSwitch, &ITSwitch::triggered, this, [this] { clickAutoConnectEnable(); });
    QOVAAccessibility::setLabel(m_wifiEnableSwitch, m_wifiStatusNameLabel);
    QOVAAccessibility::setLabel(m_wifiSelectButton, m_wifiNameLabel);
    QOVAAccessibility::setLabel(m_autoConnectEnableSwitch, m_autoConnectLabel);
    m_autoConnectReminderLabel = wifiPageLabel(this, QString(), "2e2e2e");

    m_joinOtherNetWorkButton = wifiPageLink(this, qtTrId("STRING_JOIN_OTHER_NETWORK"));
    connect(m_joinOtherNetWorkButton, &QOVAButton::clicked, this, [this] { joinOtherNetWork(); });
    m_joinWiFiButton = wifiPageLink(this, qtTrId("STRING_MANAGE_KNOWN_NETWORKS"));
    connect(m_joinWiFiButton, &QOVAButton::clicked, this, [this] { clickManageWiFiButton(); });
    // Hands the five interactive controls to the read gate; the labels and the prompt picture are
    // not included.
    holdUntilRead({m_wifiEnableSwitch, m_wifiSelectButton, m_autoConnectEnableSwitch, m_joinOtherNetWorkButton,
                   m_joinWiFiButton});
}

void QOVAWiFISettingsView::resizeEvent(QResizeEvent *event)
{
    QOVADisplayBaseView::resizeEvent(event);
    // The first row starts 16 below the split line. For example, a split-line bottom of 59 gives
    // rows at 76, 112, 148, 184 and 220, and the manage link one row lower at 256.
    const int statusTop = splitLine()->geometry().bottom() + 1 + 16;
    // Labels are one line high, centred in their 36-point rows.
    m_wifiStatusNameLabel->setGeometry(kWifiPageLeft, statusTop + 9, 150, 18);
    // Controls are centred on their row: the 18-high switch sits at centre - 9.
    const int centre = statusTop + kWifiPageRowHeight / 2;
    m_wifiEnableSwitch->setGeometry(kWifiPageControlsLeft, centre - 9, 38, 18);
    placeReminder(m_wifiStatusReminderLabel, m_wifiEnableSwitch);

    const int promptTop = statusTop + kWifiPageRowHeight;
    m_wifiPromptImageView->setGeometry(kWifiPageControlsLeft, promptTop, 36, 36);
    // The label fits its text plus 4, capped at width() - 250; starting at x 244, it therefore
    // stops 6 short of the right edge.
    const int promptWidth = qCeil(m_wifiPromptLabel->textSize(1000).width()) + 4;
    m_wifiPromptLabel->setGeometry(kWifiPageControlsLeft + 36 + 8, promptTop + 9, qMin(promptWidth, width() - 250), 18);

    const int nameTop = promptTop + kWifiPageRowHeight;
    m_wifiNameLabel->setGeometry(kWifiPageLeft, nameTop + 9, 150, 18);
    m_wifiSelectButton->setGeometry(kWifiPageControlsLeft, nameTop + kWifiPageRowHeight / 2 - 10, 198, 20);

    const int autoTop = nameTop + kWifiPageRowHeight;
    m_autoConnectLabel->setGeometry(kWifiPageLeft, autoTop + 9, 150, 18);
    m_autoConnectEnableSwitch->setGeometry(kWifiPageControlsLeft, autoTop + kWifiPageRowHeight / 2 - 9, 38, 18);
    placeReminder(m_autoConnectReminderLabel, m_autoConnectEnableSwitch);

    // Links are 20 high at row top + 8, which centres them in the 36-point row; their width
    // follows the text.
    const int joinTop = autoTop + kWifiPageRowHeight;
    const int joinWidth = qCeil(m_joinOtherNetWorkButton->textLength());
    m_joinOtherNetWorkButton->setGeometry(kWifiPageControlsLeft, joinTop + 8, joinWidth, 20);
    const int manageWidth = qCeil(m_joinWiFiButton->textLength());
    m_joinWiFiButton->setGeometry(kWifiPageControlsLeft, joinTop + kWifiPageRowHeight + 8, manageWidth, 20);
}

void QOVAWiFISettingsView::placeReminder(QOVALabel *label, ITSwitch *nextTo)
{
    const QRect sw = nextTo->geometry();
    // The width is the text measured against a 400 limit, plus 4. The label starts 8 past the
    // switch's right edge and is centred on the switch vertically.
    const int w = qCeil(label->textSize(400).width()) + 4;
    label->setGeometry(sw.right() + 1 + 8, sw.center().y() - 9, w, 18);
}

void QOVAWiFISettingsView::showUnread(int)
{
    // What the switches hold is not the device's: no value is shown.
    m_wifiEnableSwitch->showNoValue();
    m_autoConnectEnableSwitch->showNoValue();
    m_wifiStatusReminderLabel->setStringValue(QString());
    m_autoConnectReminderLabel->setStringValue(QString());
}

void QOVAWiFISettingsView::setReminder(QOVALabel *label, bool on)
{
    label->setStringValue(qtTrId(on ? "STRING_ON" : "STRING_OFF"));
    // Any label other than the auto-connect reminder is placed next to the Wi-Fi switch.
    placeReminder(label, label == m_autoConnectReminderLabel ? m_autoConnectEnableSwitch : m_wifiEnableSwitch);
}

// --- showing and leaving ---------------------------------------------------

void QOVAWiFISettingsView::handleDisplayViewEvent()
{
    // Every showing subscribes (a no-op when already subscribed) and asks the delegate for a fresh
    // status.
    QOVADisplayBaseView::handleDisplayViewEvent();
    observeNotifications();
    if (QOVAWifiDelegate *d = delegate())
        d->wifiStatus(this);
}

void QOVAWiFISettingsView::cancelDisplayViewEvent()
{
    QOVADisplayBaseView::cancelDisplayViewEvent();
    // Stops a refresh run and the connecting animation, so nothing ticks while the page is not
    // shown.
    cancelTimer();
    stopObservingNotifications();
    m_wifiPromptImageView->stopAnimating();
}

void QOVAWiFISettingsView::observeNotifications()
{
    // Already subscribed: a repeated showing must not register the handlers twice.
    if (!m_observers.empty())
        return;
    // Only events for m_serialNumber reach these five handlers; the ids are kept in m_observers so
    // they can be removed.
    QOVANotificationCenter::defaultCenter().addDeviceObservers(
        this, m_serialNumber,
        {{"QOVAWiFiConnectedInformation", &QOVAWiFISettingsView::receiveWiFiConnectedNotification},
         {"QOVAWiFiDisconnectedInformation", &QOVAWiFISettingsView::receiveWiFiDisconnectedNotification},
         {"QOVAWiFiConnectingInformation", &QOVAWiFISettingsView::receiveWiFiConnectingNotification},
         {"QOVAWiFiEnableInformation", &QOVAWiFISettingsView::receiveWiFiEnableNotification},
         {"QOVAWifiDisableInformation", &QOVAWiFISettingsView::receiveWiFiDisableNotification}},
        m_observers);
}

void QOVAWiFISettingsView::stopObservingNotifications()
{
    QOVANotificationCenter::defaultCenter().removeObservers(m_observers);
}

// --- updates from the owner -------------------------------------------------

void QOVAWiFISettingsView::setWifiInfoModel(std::shared_ptr<const WifiInfoModel> model)
{
    // A null model is replaced by an empty one, which keeps m_wifiInfoModel non-null.
    m_wifiInfoModel = model ? std::move(model) : std::make_shared<WifiInfoModel>();
}

void QOVAWiFISettingsView::getOrbrinWiFiList()
{
    QOVA_LOG(INFO, UI, "Get Wi-Fi List!");
    // Starts, or restarts, a refresh run; the first list request comes one interval later, not
    // now.
    startWiFiListTimer(kRefreshInterval);
}

void QOVAWiFISettingsView::wifiSignalDisplay(qint64 strength)
{
    QOVA_LOG(INFO, UI, "WiFi Signal Strength is %lld", static_cast<long long>(strength));
    const char *image = "icon_wifi_disconnect";
    // Strength bands are: 80 and up strong, 31 to 79 good, 1 to 30 weak, and 0 or less
    // disconnected. For example, 50 shows the good picture. The prompt text is not touched.
    if (strength >= 80)
        image = "icon_wifi_strong";
    else if (strength >= 31)
        image = "icon_wifi_good";
    else if (strength >= 1)
        image = "icon_wifi_weak";
    m_wifiPromptImageView->setImageName(QLatin1String(image));
}

void QOVAWiFISettingsView::showDisconnected()
{
    // The animation stops first, so the static picture set next is the one that stays.
    m_wifiPromptImageView->stopAnimating();
    m_wifiPromptImageView->setImageName(QStringLiteral("icon_wifi_disconnect"));
    m_wifiPromptImageView->show();
    m_wifiPromptLabel->setStringValue(qtTrId("STRING_DISCONNECTED"));
    m_wifiPromptLabel->setTextColor(colorWithString(QStringLiteral("666668"), 1.0));
    // Re-runs the layout so the prompt label's width follows the new text.
    resizeEvent(nullptr);
}

void QOVAWiFISettingsView::showConnected(const QString &address)
{
    m_wifiPromptImageView->stopAnimating();
    m_wifiPromptImageView->setImageName(QStringLiteral("icon_wifi_strong"));
    const QString connected = qtTrId("STRING_CONNECTED");
    // An empty address shows only the connected text; otherwise the address follows a spaced bar.
    m_wifiPromptLabel->setStringValue(address.isEmpty() ? connected
                                                        : QStringLiteral("%1  |  %2").arg(connected, address));
    m_wifiPromptLabel->setTextColor(colorWithString(QStringLiteral("0077bd"), 1.0));
    resizeEvent(nullptr);
}

void QOVAWiFISettingsView::setWifiControlsEnabled(bool enabled)
{
    // The Wi-Fi switch is not among these.
    for (QWidget *control : std::initializer_list<QWidget *>{m_wifiSelectButton, m_autoConnectEnableSwitch,
                                                             m_joinWiFiButton, m_joinOtherNetWorkButton})
        allow(control, enabled);
}

namespace {

// Drawn open exactly when its join window asks for no key.
bool isOpenEntry(const SSIDInfoModel &entry)
{
    return !qovanet::isEnterpriseNetwork(entry.encryptionType)
           && qovanet::normalisedSecurityType(entry.encryptionType) == QLatin1String("None");
}

} // namespace

void QOVAWiFISettingsView::reloadNetworkMenu()
{
    QOVAPopUpButton *popup = m_wifiSelectButton;
    // Adds one item per non-null scan entry, in scan order. Open entries are tagged
    // kOpenNetworkTag and all others 0. restoreNetworkMenu then puts the connected name or "None"
    // on top within the same refill.
    popup->refillKeepingTheRowOn([&] {
        for (const auto &entry : m_wifiInfoModel->ssid_info) {
            if (!entry)
                continue;
            qovanet::addItem(popup, entry->ssid, isOpenEntry(*entry) ? kOpenNetworkTag : 0);
        }
        restoreNetworkMenu();
    });
}

QSet<QString> QOVAWiFISettingsView::openNetworkNames() const
{
    // A name listed on several bands is open only when every band is.
    QSet<QString> open;
    QSet<QString> keyed;
    // Each entry files its name under open or keyed. The subtraction then drops any name that has
    // a keyed entry, such as a name open on one band and keyed on another.
    for (const auto &entry : m_wifiInfoModel->ssid_info) {
        if (entry)
            (isOpenEntry(*entry) ? open : keyed).insert(entry->ssid);
    }
    return open.subtract(keyed);
}

void QOVAWiFISettingsView::restoreNetworkMenu()
{
    QOVAPopUpButton *popup = m_wifiSelectButton;
    // When the connected name is found, a copy goes to index 0 with the tag of the first match, so
    // its picture and join window match that scanned entry. The original stays, one place lower.
    if (m_ssid && popup->findText(*m_ssid, Qt::MatchExactly) >= 0) {
        // The connected network moves to the top; it keeps its own tag.
        const int at = popup->findText(*m_ssid, Qt::MatchExactly);
        const int tag = qovanet::tagAt(popup, at);
        popup->insertItemWithTitle(*m_ssid, 0);
        qovanet::setTag(popup, 0, tag);
    } else {
        // With no connected name in the list, any old "None" item is removed before a new one goes
        // to index 0, so this call leaves a single "None" item.
        const int existing = qovanet::indexOfTag(popup, kNoNetworkTag);
        if (existing >= 0)
            popup->removeItem(existing);
        popup->insertItem(0, qtTrId("STRING_NONE"));
        qovanet::setTag(popup, 0, kNoNetworkTag);
    }
    popup->selectItemAtIndex(0);
    // Items made while the list is open get their pictures too (the list
    // is refreshed a few times after the page opens, often while open).
    setMenuPictures(popup->view()->isVisible());
}

void QOVAWiFISettingsView::connectedWiFiInformation(const SavedSSIDInfoModel &model)
{
    // The QPointer is null once the manage window has closed, since it deletes itself on close.
    if (!m_manageWindow)
        return;
    // The saved list holds names only: the lock follows the security the
    // device reports for that name in its scan.
    m_manageWindow->setOpenNetworks(openNetworkNames());
    m_manageWindow->connectedWiFiInformation(model);
}

void QOVAWiFISettingsView::wifiCertificateInfo(const CertInfo &info)
{
    // Each of the two certificate-using windows that is still open gets the info.
    if (m_wifiWindow)
        m_wifiWindow->wifiCertificateInfo(info);
    if (m_advanceWindow)
        m_advanceWindow->wifiCertificateInfo(info);
}

// --- list refresh -------------------------------------------------------------

void QOVAWiFISettingsView::startWiFiListTimer(double interval)
{
    // One run at a time: a new start ends the running run first.
    cancelTimer();
    m_timerCount = 0;
    // Seconds become milliseconds and then pass through the platform time scale; 4.0 s is 4000
    // before scaling.
    m_wifiListTimer->start(platform::scaledMs(interval * 1000.0));
}

bool QOVAWiFISettingsView::isListRefreshRunning() const
{
    return m_wifiListTimer->isActive();
}

void QOVAWiFISettingsView::cancelTimer()
{
    // The count is reset even when no run was active.
    if (m_wifiListTimer->isActive()) {
        QOVA_LOG(INFO, HID, "Stop The _wifiListTimer!");
        m_wifiListTimer->stop();
    }
    m_timerCount = 0;
}

void QOVAWiFISettingsView::handleWiFiListEvent()
{
    QOVA_LOG(INFO, HID, "Orbrin HID Interface handleWiFiListEvent!");
    // Ticks that find the count at 0 to 3 each send one list request (the 1st to 4th). The tick
    // that finds 4 ends the run. With 4 s ticks, that means requests at 4, 8, 12 and 16 s and the
    // stop at 20 s.
    const qint64 old = m_timerCount;
    m_timerCount = old + 1;
    if (old < kRefreshRequests) {
        QOVA_LOG(INFO, UI, "This is the %lld time to get WiFi List", static_cast<long long>(old + 1));
        if (QOVAWifiDelegate *d = delegate())
            d->wifiList(this);
        return;
    }
    QOVA_LOG(INFO, UI, "Stop the WiFi Timer!");
    cancelTimer();
}

// --- user actions ---------------------------------------------------------------

void QOVAWiFISettingsView::clickWifiEnable()
{
    QOVA_LOG(INFO, UI, "clickWifiEnable!");
    // The switch has already toggled. The On/Off text changes at once, before the device answers.
    const bool on = m_wifiEnableSwitch->checked();
    setReminder(m_wifiStatusReminderLabel, on);
    if (QOVAWifiDelegate *d = delegate())
        d->wifiEnable(on);
}

void QOVAWiFISettingsView::clickAutoConnectEnable()
{
    const bool on = m_autoConnectEnableSwitch->checked();
    setReminder(m_autoConnectReminderLabel, on);
    // Automatic connection goes through the same join call, as a record built from the switch
    // state.
    if (QOVAWifiDelegate *d = delegate())
        d->connectWifiWithNetWorkName(qovanet::autoConnectRecord(on));
}

bool QOVAWiFISettingsView::hasListedNetwork(const QString &title) const
{
    for (const auto &entry : m_wifiInfoModel->ssid_info) {
        if (entry && entry->ssid == title)
            return true;
    }
    return false;
}

void QOVAWiFISettingsView::handlePopBtn(int index)
{
    const QString title = m_wifiSelectButton->itemText(index);
    QOVA_LOG(INFO, UI, "Select The WifiSSID %s", qUtf8Printable(title));
    // With Wi-Fi off, a choice is neither recorded nor acted on.
    if (!m_wifiEnableSwitch->checked())
        return;
    // Recorded before the checks below, so even the "None" item, or a choice made while a window
    // is up, replaces the title that the join check uses.
    m_selectedTitleString = title;
    // The "None" item opens nothing, and neither does any choice while another page window is up.
    if (qovanet::tagAt(m_wifiSelectButton, index) == kNoNetworkTag || windowShown())
        return;
    // A name listed more than once (one entry per band) is one network: one
    // window, one join.
    for (const auto &entry : m_wifiInfoModel->ssid_info) {
        if (!entry || entry->ssid != title)
            continue;
        // The first entry with this name decides the window. An enterprise network gets the EAP
        // window, which requests certificate info at once; any other network gets the simple
        // window with its normalised security type. A name not in the scan opens nothing.
        if (qovanet::isEnterpriseNetwork(entry->encryptionType)) {
            auto *window = new QOVAWiFiEAPWindow(420, 490, title);
            window->setAttribute(Qt::WA_DeleteOnClose);
            m_wifiWindow = window;
            window->setEapDelegate(this);
            window->getCertificateInfo();
            window->show();
        } else {
            auto *window = new QOVAWiFiSimpleWindow(QOVAWiFiSimpleWindow::kWidth, QOVAWiFiSimpleWindow::kHeight, title,
                                                    qovanet::normalisedSecurityType(entry->encryptionType));
            window->setAttribute(Qt::WA_DeleteOnClose);
            m_simpleWindow = window;
            window->setSimpleDelegate(this);
            window->show();
        }
        return;
    }
}

bool QOVAWiFISettingsView::windowShown() const
{
    return qovanet::anyWindowShown({m_simpleWindow, m_wifiWindow, m_advanceWindow, m_manageWindow});
}

void QOVAWiFISettingsView::joinOtherNetWork()
{
    if (!m_wifiEnableSwitch->checked())
        return;
    if (windowShown())
        return;
    QOVA_LOG(INFO, UI, "Join Other NetWork!");
    auto *window = new QOVAWifiAdvancedConnectWindow(QOVAWifiAdvancedConnectWindow::kWidth,
                                                     QOVAWifiAdvancedConnectWindow::kPskHeight);
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_advanceWindow = window;
    window->setWindowDelegate(this);
    window->getWiFiCertificate();
    window->show();
}

void QOVAWiFISettingsView::clickManageWiFiButton()
{
    if (!m_wifiEnableSwitch->checked() || windowShown())
        return;
    auto *window = new QOVAWifiManageWindow(420, 300);
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_manageWindow = window;
    window->setWifiManageDelegate(this);
    // The saved list arrives later through connectedWiFiInformation, which fills this window only
    // while it is still open.
    window->requestWiFiConnectedList();
    window->show();
}

// --- Wi-Fi events -------------------------------------------------------------------

void QOVAWiFISettingsView::receiveWiFiConnectedNotification()
{
    QOVA_LOG(INFO, UI, "Receive WiFi Connected Information, Go to Get WiFi Status!");
    // The event carries no details, so status is requested afresh.
    if (QOVAWifiDelegate *d = delegate())
        d->wifiStatus(this);
}

void QOVAWiFISettingsView::receiveWiFiDisconnectedNotification()
{
    // Cleared before the menu is restored, so "None" goes back on top.
    m_ssid.reset();
    showDisconnected();
    restoreNetworkMenu();
}

void QOVAWiFISettingsView::receiveWiFiConnectingNotification()
{
    m_wifiPromptLabel->setStringValue(qtTrId("STRING_CONNECTING"));
    m_wifiPromptLabel->setTextColor(colorWithString(QStringLiteral("0077bd"), 1.0));
    // Cycles weak, good and strong until showConnected, showDisconnected or leaving the page stops
    // it; wifiSignalDisplay does not stop it.
    m_wifiPromptImageView->setAnimationImages(
        QStringList{QStringLiteral("icon_wifi_weak"), QStringLiteral("icon_wifi_good"), QStringLiteral("icon_wifi_strong")});
    m_wifiPromptImageView->startAnimating();
    resizeEvent(nullptr);
}

void QOVAWiFISettingsView::receiveWiFiEnableNotification()
{
    QOVA_LOG(INFO, UI, "WiFi Setting View Receive WiFi Enable Notification!");
    // Wi-Fi was turned on: a new refresh run starts, ending any run in progress.
    startWiFiListTimer(kRefreshInterval);
}

void QOVAWiFISettingsView::receiveWiFiDisableNotification()
{
    // Only logged; nothing on the page changes.
    QOVA_LOG(INFO, UI, "WiFi Setting View Receive WiFi Disable Notification!");
}

// --- window delegates ---------------------------------------------------------------

void QOVAWiFISettingsView::connectSimpleWifiWithUserpassword(const QJsonObject &params)
{
    // One join for the picked network, however many bands list it; none when
    // a refresh has dropped it meanwhile.
    if (!hasListedNetwork(m_selectedTitleString))
        return;
    if (QOVAWifiDelegate *d = delegate())
        d->connectWifiWithNetWorkName(params);
}

void QOVAWiFISettingsView::connectEAPWifiWithUserpassword(const QJsonObject &params, bool)
{
    // The remember flag is ignored; the join goes through the same listed-name check.
    connectSimpleWifiWithUserpassword(params);
}

void QOVAWiFISettingsView::cancelConnect()
{
    // Leaving a join window without joining puts the pop-up back on the connected network or
    // "None".
    restoreNetworkMenu();
}

void QOVAWiFISettingsView::cancel()
{
    restoreNetworkMenu();
}

void QOVAWiFISettingsView::cancelAdvanceConnect()
{
    restoreNetworkMenu();
}

void QOVAWiFISettingsView::fetchCertificateInfo()
{
    // The answer comes back through wifiCertificateInfo, which passes it to the open windows.
    if (QOVAWifiDelegate *d = delegate())
        d->getWiFiCetificateInfo();
}

void QOVAWiFISettingsView::fetchWindowCertificateInfo()
{
    fetchCertificateInfo();
}

void QOVAWiFISettingsView::wifiAdvancedWindow(QOVAWifiAdvancedConnectWindow *, const QJsonObject &params, bool)
{
    // No check against the scan list here: the advanced window's params go straight to the
    // delegate.
    if (QOVAWifiDelegate *d = delegate())
        d->connectWifiWithNetWorkName(params);
}

void QOVAWiFISettingsView::setWifiSecurityTypeWindow(QOVAWifiAdvancedConnectWindow *, const QJsonObject &params)
{
    if (QOVAWifiDelegate *d = delegate())
        d->setWifiSecurityType(params);
}

void QOVAWiFISettingsView::wifiManageWindow(QOVAWifiManageWindow *)
{
    if (QOVAWifiDelegate *d = delegate())
        d->requestWiFiConnectedList();
}

void QOVAWiFISettingsView::wifiManageDeleteWindow(QOVAWifiManageWindow *, const QJsonObject &params)
{
    if (QOVAWifiDelegate *d = delegate())
        d->disconnectWifiWithParam(params);
    // The network is forgotten first. Then, if the forgotten name is the selected item, a single
    // new "None" item goes on top and is selected.
    const QString name = params.value(QStringLiteral("ssid")).toString();
    QOVA_LOG(INFO, UI, "Forget WiFi about SSID is %s", qUtf8Printable(name));
    if (m_wifiSelectButton->titleOfSelectedItem() == name) {
        const int existing = qovanet::indexOfTag(m_wifiSelectButton, kNoNetworkTag);
        if (existing >= 0)
            m_wifiSelectButton->removeItem(existing);
        m_wifiSelectButton->insertItem(0, qtTrId("STRING_NONE"));
        qovanet::setTag(m_wifiSelectButton, 0, kNoNetworkTag);
        m_wifiSelectButton->selectItemAtIndex(0);
        setMenuPictures(m_wifiSelectButton->view()->isVisible());
    }
}

// --- menu pictures ------------------------------------------------------------------

void QOVAWiFISettingsView::setMenuPictures(bool shown)
{
    // With the list closed, every item's picture is cleared. With it open, each network item gets
    // a picture chosen by its tag.
    for (int i = 0; i < m_wifiSelectButton->count(); ++i) {
        // "None" is no network: no picture, and no lock.
        if (!shown || qovanet::tagAt(m_wifiSelectButton, i) == kNoNetworkTag) {
            m_wifiSelectButton->setItemIcon(i, QIcon());
            continue;
        }
        // Only kOpenNetworkTag counts as open; tag 0, which keyed items carry, gets the lock
        // picture.
        const bool open = qovanet::tagAt(m_wifiSelectButton, i) == kOpenNetworkTag;
        const QString path = QOVAImageView::imagePath(open ? QStringLiteral("icon-wifi-trans-security")
                                                           : QStringLiteral("icon-wifi-security"));
        m_wifiSelectButton->setItemIcon(i, QIcon(path));
    }
}

bool QOVAWiFISettingsView::eventFilter(QObject *watched, QEvent *event)
{
    // Only the pop-up list's window is handled. The event is always passed on to the base and
    // never consumed here.
    if (watched == m_wifiSelectButton->view()->window()) {
        if (event->type() == QEvent::Show)
            setMenuPictures(true);
        else if (event->type() == QEvent::Hide)
            setMenuPictures(false);
    }
    return QOVADisplayBaseView::eventFilter(watched, event);
}
