/*
 * Builds the Wi-Fi step of the set-up wizard and keeps it in line with the device. Status and list
 * replies handed in by the wizard redraw the switches, the status line and the network list, while
 * the device's five Wi-Fi events, observed for the given serial number, move the status line and
 * Next between connecting, connected and disconnected. An enable event starts a repeating timer
 * that asks the delegate for the list three times and then stops itself. User choices go out
 * through the delegate, directly or through a simple, enterprise or hand-typed join window that
 * answers through the window delegate methods.
 */
#include "QOVAHalvexWiFiView.h"

#include "QOVAAccessibility.h"

#include "QOVAHalvexPageControlView.h"
#include "QOVAHalvexPageIndicatorView.h"

#include "network/QOVAWifiJoinParameters.h"

#include "MWiFissid.h"
#include "WiFiStatusModel.h"
#include "WifiConnectionInfoModel.h"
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

#include <QTimer>
#include <QtMath>

namespace {

// Left edge, in pixels, shared by every label, the status icon, the list and the join link; the
// switches and reminders are placed relative to it.
constexpr int kWiFiLeft = 260;

// Makes a label in the page's style: a display font of the given size and weight, the colour given
// as a hex string at full opacity, and an empty tooltip.
QOVALabel *wifiSetupLabel(QWidget *parent, const QString &text, const char *colour, int type, int size)
{
    auto *label = new QOVALabel(parent);
    label->setFont(fontWithSFProDisplay(size, type));
    label->setTextColor(colorWithString(QLatin1String(colour), 1.0));
    label->setStringValue(text);
    label->setToolTip(QString());
    return label;
}

// Makes a switch in the page's blue tint that starts unchecked; each caller enables, disables or
// checks it afterwards.
ITSwitch *wifiSetupSwitch(QWidget *parent)
{
    auto *sw = new ITSwitch(parent);
    sw->setTintColor(colorWithString(QStringLiteral("0077bd"), 1.0));
    sw->setChecked(false);
    return sw;
}

int heightOfAtLeastALine(QOVALabel *label, int width)
{
    return qMax(14, qCeil(label->textSize(width).height()));
}

} // namespace

// The list model starts as an empty one so that selectWiFi can walk it before any list reply
// arrives; the timer is made before the events are observed, since an enable event starts it.
QOVAHalvexWiFiView::QOVAHalvexWiFiView(const QString &serialNumber, QWidget *parent)
    : QOVAHalvexOOBBaseView(parent)
    , m_wifiInfoModel(std::make_shared<WifiInfoModel>())
    , m_serialNumber(serialNumber)
{
    m_oobWiFiListTimer = new QTimer(this);
    connect(m_oobWiFiListTimer, &QTimer::timeout, this, [this] { handleWiFiListEvent(); });
    configOOBWiFiView();
    observeNotifications();
}

QOVAHalvexWiFiView::~QOVAHalvexWiFiView()
{
    // Removes the observers before the page is destroyed so that no device event reaches it
    // afterwards, and stops the timer and the icon cycle.
    stopEvents();
}

QWidget *QOVAHalvexWiFiView::firstField()
{
    // The network list: choosing a network is what the step is for (Return
    // there is still Next). Not the Wi-Fi switch, which the Return that was
    // Next on the step before would reach first.
    return m_oobWifiSelectButton;
}

void QOVAHalvexWiFiView::configOOBWiFiView()
{
    setSubTitleText(qtTrId("OOB_SELECT_WIFI"));
    pageControlView()->setHidden(false);
    pageIndicatorView()->setHidden(false);
    // Step 2 of the indicator; Next stays off until a status reply or a connected event reports a
    // connection.
    pageIndicatorView()->setCurrentStep(2);
    setNextEnabled(false);

    m_wifiSettingLabel = wifiSetupLabel(this, qtTrId("STRING_WIFI_STATUS"), "000000", QOVAFontItalic, 10);
    m_oobWiFiEnableSwitch = wifiSetupSwitch(this);
    connect(m_oobWiFiEnableSwitch, &ITSwitch::triggered, this, [this] { clickoobWifiEnable(); });
    m_oobWifiStatusReminderLabel = wifiSetupLabel(this, qtTrId("STRING_OFF"), "2e2e2e", QOVAFontRegular, 10);

    m_wifiPromptImageView = new QOVAImageView(this);
    m_wifiPromptImageView->setImageName(QStringLiteral("icon_wifi_disconnect"));
    m_wifiPromptLabel = wifiSetupLabel(this, qtTrId("STRING_DISCONNECTED"), "666668", QOVAFontItalic, 14);

    m_wifiListLabel = wifiSetupLabel(this, qtTrId("STRING_WIFI_NAME"), "000000", QOVAFontItalic, 10);
    m_oobWifiSelectButton = new QOVAPopUpButton(this);
    m_oobWifiSelectButton->addItemWithTitle(qtTrId("STRING_NONE"));
    m_oobWifiSelectButton->setFontWithString(QStringLiteral("616161"), 1.0, 13, QOVAFontRegular);
    // The list, the automatic-connection switch and the join link all start disabled and are
    // enabled together by setControlsEnabled once a status reply or the Wi-Fi switch turns Wi-Fi
    // on.
    m_oobWifiSelectButton->setEnabled(false);
    connect(m_oobWifiSelectButton, &QOVAPopUpButton::chosen, this, [this](int index) { selectWiFi(index); });

    m_autoConnectLabel =
        wifiSetupLabel(this, qtTrId("STRING_AUTOMATICALLY_CONNECT_NETWORK"), "000000", QOVAFontItalic, 10);
    m_autoConnectLabel->setMaximumNumberOfLines(0);
    m_autoConnectEnableSwitch = wifiSetupSwitch(this);
    m_autoConnectEnableSwitch->setEnabled(false);
    connect(m_autoConnectEnableSwitch, &ITSwitch::triggered, this, [this] { clickAutoConnectEnable(); });
    // Each control is announced by the label beside it.
    QOVAAccessibility::setLabel(m_oobWiFiEnableSwitch, m_wifiSettingLabel);
    QOVAAccessibility::setLabel(m_oobWifiSelectButton, m_wifiListLabel);
    QOVAAccessibility::setLabel(m_autoConnectEnableSwitch, m_autoConnectLabel);
    m_autoConnectReminderLabel = wifiSetupLabel(this, qtTrId("STRING_OFF"), "2e2e2e", QOVAFontRegular, 10);

    m_joinOtherNetWorkButton = QOVAButton::linkButton(this, qtTrId("STRING_JOIN_OTHER_NETWORK"),
                                                      fontWithSFProDisplay(14, QOVAFontItalic));
    m_joinOtherNetWorkButton->setDisabled(true);
    connect(m_joinOtherNetWorkButton, &QOVAButton::clicked, this, [this] { joinOtherNetWork(); });
    // Laid out once here and again by setReminder and showPrompt, whose texts change width.
    layoutWiFiView();
}

// Two rows of label, switch and On/Off reminder, with the status icon and line, the list and the
// join link between and below; each switch and reminder is centred on its label's first-line
// centre. With a 14-high setting label the centre is 133 + 7 = 140, the switch sits at x 260 + 150
// + 16 = 426, y 131, and the reminder at x 426 + 38 + 16 = 480.
void QOVAHalvexWiFiView::layoutWiFiView()
{
    const int settingHeight = heightOfAtLeastALine(m_wifiSettingLabel, 150);
    m_wifiSettingLabel->setGeometry(kWiFiLeft, 133, 150, settingHeight);
    const int settingCentre = 133 + settingHeight / 2;
    const int switchLeft = kWiFiLeft + 150 + 16;
    m_oobWiFiEnableSwitch->setGeometry(switchLeft, settingCentre - 9, 38, 18);
    // The reminder's width is its measured text plus 4, so a translated On or Off gets its own
    // width.
    const int reminderWidth = qCeil(m_oobWifiStatusReminderLabel->textSize(400).width()) + 4;
    const int reminderHeight = heightOfAtLeastALine(m_oobWifiStatusReminderLabel, 400);
    m_oobWifiStatusReminderLabel->setGeometry(switchLeft + 38 + 16, settingCentre - reminderHeight / 2,
                                              reminderWidth, reminderHeight);

    m_wifiPromptImageView->setGeometry(kWiFiLeft, 163, 24, 24);
    const int promptWidth = qCeil(m_wifiPromptLabel->textSize(1000).width()) + 4;
    const int promptHeight = heightOfAtLeastALine(m_wifiPromptLabel, 1000);
    // The status line starts 8 past the 24-pixel icon and is centred on the icon's middle at y
    // 175; its width is capped at 520, so a long connected line with an address cannot run wider.
    m_wifiPromptLabel->setGeometry(kWiFiLeft + 24 + 8, 163 + 12 - promptHeight / 2, qMin(promptWidth, 820 - 300),
                                   promptHeight);

    m_wifiListLabel->setGeometry(kWiFiLeft, 216, 280, heightOfAtLeastALine(m_wifiListLabel, 280));
    m_oobWifiSelectButton->setGeometry(kWiFiLeft, 238, 280, 20);

    // The automatic-connection row starts 15 below the list's bottom at 258, that is at 273; its
    // label may wrap within 150, and the join link follows 15 below it, at 302 for a one-line
    // label.
    const int autoTop = 238 + 20 + 15;
    const int autoHeight = heightOfAtLeastALine(m_autoConnectLabel, 150);
    m_autoConnectLabel->setGeometry(kWiFiLeft, autoTop, 150, autoHeight);
    const int autoCentre = autoTop + autoHeight / 2;
    m_autoConnectEnableSwitch->setGeometry(switchLeft, autoCentre - 9, 38, 18);
    const int autoReminderWidth = qCeil(m_autoConnectReminderLabel->textSize(400).width()) + 4;
    // The second reminder takes the wider of the two reminder widths and the first reminder's
    // height, so both On/Off texts get the same size.
    m_autoConnectReminderLabel->setGeometry(switchLeft + 38 + 16, autoCentre - reminderHeight / 2,
                                            qMax(reminderWidth, autoReminderWidth), reminderHeight);

    const int joinTop = autoTop + autoHeight + 15;
    m_joinOtherNetWorkButton->setGeometry(kWiFiLeft, joinTop, qCeil(m_joinOtherNetWorkButton->textLength()), 20);
}

// --- events ------------------------------------------------------------------

void QOVAHalvexWiFiView::observeNotifications()
{
    // Each of the five device events for this serial number calls its handler; the observer ids go
    // into m_observers, which stopEvents removes and isObservingNotifications tests for being
    // empty.
    QOVANotificationCenter::defaultCenter().addDeviceObservers(
        this, m_serialNumber,
        {{"QOVAWiFiConnectedInformation", &QOVAHalvexWiFiView::receiveWiFiConnectedNotification},
         {"QOVAWiFiConnectingInformation", &QOVAHalvexWiFiView::receiveWiFiConnectingNotification},
         {"QOVAWiFiDisconnectedInformation", &QOVAHalvexWiFiView::receiveWiFiDisconnectedNotification},
         {"QOVAWiFiEnableInformation", &QOVAHalvexWiFiView::receiveWiFiEnableNotification},
         {"QOVAWifiDisableInformation", &QOVAHalvexWiFiView::receiveWiFiDisableNotification}},
        m_observers);
}

void QOVAHalvexWiFiView::stopEvents()
{
    // Set before anything else so that a later startWiFiListTimer call, from an enable event or
    // from the wizard, returns without starting the timer again.
    m_stopped = true;
    cancelTimer();
    QOVANotificationCenter::defaultCenter().removeObservers(m_observers);
    if (m_wifiPromptImageView)
        m_wifiPromptImageView->stopAnimating();
}

void QOVAHalvexWiFiView::receiveWiFiConnectedNotification()
{
    QOVA_LOG(INFO, UI, "Receive WiFi Connected Information, Go to Get WiFi Status!");
    // Only Next and the icon change here; the name, address and signal are filled in by the status
    // reply the delegate is asked for next, through updateOOBWiFiStatus.
    setNextEnabled(true);
    m_wifiPromptImageView->stopAnimating();
    if (auto *d = delegate())
        d->wifiStatus();
}

void QOVAHalvexWiFiView::receiveWiFiConnectingNotification()
{
    // Blue connecting line while the icon cycles through weak, good and strong; the cycle runs
    // until a connected or disconnected event or stopEvents stops it.
    showPrompt(qtTrId("STRING_CONNECTING"), "0077bd");
    m_wifiPromptImageView->setAnimationImages(QStringList{
        QStringLiteral("icon_wifi_weak"), QStringLiteral("icon_wifi_good"), QStringLiteral("icon_wifi_strong")});
    m_wifiPromptImageView->startAnimating();
}

void QOVAHalvexWiFiView::receiveWiFiDisconnectedNotification()
{
    // Next goes off with the connection, and the status line returns to the grey disconnected text
    // and icon.
    m_wifiPromptImageView->stopAnimating();
    setNextEnabled(false);
    showDisconnected();
}

void QOVAHalvexWiFiView::receiveWiFiEnableNotification()
{
    QOVA_LOG(INFO, UI, "WiFi Setting View Receive WiFi Enable Notification!");
    // Starts the three-request list refresh at kRefreshInterval seconds, or restarts it with a
    // fresh count if one is running.
    startWiFiListTimer(kRefreshInterval);
}

void QOVAHalvexWiFiView::receiveWiFiDisableNotification()
{
    // The list falls back to its single None row, selected, as when the page was built; the
    // controls' enabled state is left as it is.
    showDisconnected();
    m_oobWifiSelectButton->removeAllItems();
    m_oobWifiSelectButton->addItemWithTitle(qtTrId("STRING_NONE"));
    m_oobWifiSelectButton->selectItemAtIndex(0);
}

// --- display -------------------------------------------------------------------

void QOVAHalvexWiFiView::setNextEnabled(bool enabled)
{
    // pageControlGoNext reads this same disabled state before moving on.
    pageControlView()->nextButton()->setDisabled(!enabled);
}

void QOVAHalvexWiFiView::setControlsEnabled(bool enabled)
{
    // The Wi-Fi switch itself is not among these, so it stays usable to turn Wi-Fi back on.
    m_joinOtherNetWorkButton->setDisabled(!enabled);
    m_oobWifiSelectButton->setEnabled(enabled);
    m_autoConnectEnableSwitch->setEnabled(enabled);
}

void QOVAHalvexWiFiView::setReminder(QOVALabel *label, bool on)
{
    // Laid out again afterwards because On and Off can differ in width.
    label->setStringValue(qtTrId(on ? "STRING_ON" : "STRING_OFF"));
    label->setToolTip(QString());
    layoutWiFiView();
}

void QOVAHalvexWiFiView::showPrompt(const QString &text, const char *colour)
{
    // Every status line change goes through here, so the label is re-measured and laid out with
    // its new text and colour.
    m_wifiPromptLabel->setStringValue(text);
    m_wifiPromptLabel->setToolTip(QString());
    m_wifiPromptLabel->setTextColor(colorWithString(QLatin1String(colour), 1.0));
    layoutWiFiView();
}

void QOVAHalvexWiFiView::showDisconnected()
{
    m_wifiPromptImageView->setImageName(QStringLiteral("icon_wifi_disconnect"));
    showPrompt(qtTrId("STRING_DISCONNECTED"), "666668");
}

// Chooses the icon from the reported strength: 80 and above strong, 31 to 79 good, 1 to 30 weak,
// zero or below disconnected; for example 45 gives good.
void QOVAHalvexWiFiView::wifiSignalDisplay(qint64 strength)
{
    QOVA_LOG(INFO, UI, "WiFi Signal Strength is %lld", static_cast<long long>(strength));
    const char *image = "icon_wifi_disconnect";
    if (strength >= 80)
        image = "icon_wifi_strong";
    else if (strength >= 31)
        image = "icon_wifi_good";
    else if (strength >= 1)
        image = "icon_wifi_weak";
    m_wifiPromptImageView->setImageName(QLatin1String(image));
}

void QOVAHalvexWiFiView::updateOOBWiFiStatus(const std::shared_ptr<const WiFiStatusModel> &model)
{
    // A missing reply changes nothing.
    if (!model)
        return;
    QOVA_LOG(INFO, UI, "WiFi Status: The WiFi is Enabled!");
    const bool enabled = model->isWifi_enable();
    // The list, the automatic switch and the join link follow the device's Wi-Fi setting, as do
    // the Wi-Fi switch and its reminder; the automatic-connection switch and its reminder follow
    // the automatic setting either way.
    setControlsEnabled(enabled);
    m_oobWiFiEnableSwitch->setChecked(enabled);
    m_autoConnectEnableSwitch->setChecked(model->isWifi_auto_connect());
    setReminder(m_autoConnectReminderLabel, model->isWifi_auto_connect());
    if (enabled) {
        setReminder(m_oobWifiStatusReminderLabel, true);
        const std::shared_ptr<const WifiConnectionInfoModel> info = model->wifi_connection_info;
        // Only the status text connected counts as a connection; any other status disables Next
        // and shows the disconnected line.
        if (model->wifi_status == QLatin1String("connected")) {
            setNextEnabled(true);
            QOVA_LOG(INFO, HID, "The Orbrin WiFi Have been Connected!");
            m_wifiPromptImageView->setImageName(QStringLiteral("icon_wifi_strong"));
            // The status line reads the translated connected word, two spaces, a bar, two spaces
            // and the device's main address.
            const QString connected =
                QStringLiteral("%1  |  %2").arg(qtTrId("STRING_CONNECTED"), model->main_ip_address);
            showPrompt(connected, "0077bd");
            if (info && info->mWifiSsid && info->mWifiSsid->octets) {
                // A name that cannot be read (an entry outside a byte, or
                // none at all) leaves the last known name in place.
                const std::optional<QString> name = qovanet::decodeSsid(*info->mWifiSsid->octets);
                if (name && !name->isEmpty()) {
                    QOVA_LOG(INFO, UI, "When Get WiFi Status is Connected, The SSID is %s, and the IP address is %s",
                             qUtf8Printable(*name), qUtf8Printable(model->main_ip_address));
                    m_ssid = *name;
                    // The connected name is put first in the list and selected; it is also kept in
                    // m_ssid, so later list refills and window cancels put it back at the top.
                    m_oobWifiSelectButton->insertItemWithTitle(*name, 0);
                    m_oobWifiSelectButton->selectItemAtIndex(0);
                }
            }
            // The join the device took has come to a connection: said once,
            // as the status line shows it.
            if (m_connectionToSay && m_ssid == m_connectionToSay) {
                // Cleared on the first connected status whose name matches the one set by
                // sayConnectionTo, so the announcement is made once; it is kept while the device
                // reports another name.
                m_connectionToSay.reset();
                QOVAAccessibility::announce(m_wifiPromptLabel, connected);
            }
        } else {
            setNextEnabled(false);
            QOVA_LOG(INFO, UI, "Orbrin do not Connect any NetWork!");
            showDisconnected();
        }
        // A missing info or strength counts as 0, which shows the disconnected icon in place of
        // the strong one set above; the strength is truncated, so 79.9 gives 79 and the good icon.
        const double strength = info && info->signalStrength ? *info->signalStrength : 0.0;
        wifiSignalDisplay(qint64(strength));
        // Each status with Wi-Fi on asks the delegate for the list, whose reply reaches
        // updateOOBWiFiList.
        if (auto *d = delegate())
            d->getWiFiList();
    } else {
        setReminder(m_oobWifiStatusReminderLabel, false);
        QOVA_LOG(INFO, HID, "WiFi Can Not Use!");
        setNextEnabled(false);
    }
    QOVA_LOG(INFO, HID, "When Get WiFi Status, WiFi Module is Enabled, Go to Get WiFi List!");
}

void QOVAHalvexWiFiView::updateOOBWiFiList(const std::shared_ptr<const WifiInfoModel> &model)
{
    // A missing reply is replaced by an empty model, so m_wifiInfoModel is never null when
    // selectWiFi walks it.
    m_wifiInfoModel = model ? model : std::make_shared<WifiInfoModel>();
    QOVAPopUpButton *popup = m_oobWifiSelectButton;
    // Inside the refill each scanned network is added by name, null entries skipped; then row 0
    // gets the connected name if the scan still lists it, otherwise None, and row 0 is selected. A
    // listed connected name thus appears both at the top and at its scan position.
    popup->refillKeepingTheRowOn([&] {
        for (const auto &entry : m_wifiInfoModel->ssid_info) {
            if (entry)
                popup->addItemWithTitle(entry->ssid);
        }
        if (m_ssid && popup->itemTitles().contains(*m_ssid))
            popup->insertItemWithTitle(*m_ssid, 0);
        else
            popup->insertItemWithTitle(qtTrId("STRING_NONE"), 0);
        popup->selectItemAtIndex(0);
    });
}

// --- list refresh -----------------------------------------------------------------

void QOVAHalvexWiFiView::startWiFiListTimer(double interval)
{
    // Any running refresh is stopped first, so a second enable event restarts the three requests
    // instead of running two timers; after stopEvents nothing starts.
    cancelTimer();
    if (m_stopped)
        return;
    m_timerCount = 0;
    // Seconds become milliseconds before scaling: 3.0 gives 3000. The QTimer repeats until
    // handleWiFiListEvent stops it.
    m_oobWiFiListTimer->start(platform::scaledMs(interval * 1000.0));
}

void QOVAHalvexWiFiView::cancelTimer()
{
    if (m_oobWiFiListTimer && m_oobWiFiListTimer->isActive()) {
        QOVA_LOG(INFO, HID, "Stop The _wifiListTimer!");
        m_oobWiFiListTimer->stop();
    }
}

bool QOVAHalvexWiFiView::isListRefreshRunning() const
{
    return m_oobWiFiListTimer->isActive();
}

void QOVAHalvexWiFiView::handleWiFiListEvent()
{
    QOVA_LOG(INFO, HID, "Orbrin HID Interface handleWiFiListEvent!");
    // The count is read before it grows: the ticks at counts 0, 1 and 2 each ask for the list,
    // logged as times 1, 2 and 3, and the tick at count 3 stops the timer and resets the count
    // without asking. With a 3 s interval the requests go at 3, 6 and 9 s and the refresh ends at
    // 12 s.
    const qint64 count = m_timerCount;
    ++m_timerCount;
    if (count == kRefreshRequests) {
        QOVA_LOG(INFO, UI, "Stop the WiFi Timer!");
        cancelTimer();
        m_timerCount = 0;
        return;
    }
    QOVA_LOG(INFO, UI, "This is the %lld time to get WiFi List", static_cast<long long>(m_timerCount));
    if (auto *d = delegate())
        d->getWiFiList();
}

// --- user actions -----------------------------------------------------------------

void QOVAHalvexWiFiView::clickoobWifiEnable()
{
    QOVA_LOG(INFO, UI, "clickWifiEnable!");
    // The page follows the switch at once, enabling the controls and setting the reminder before
    // the device answers; the next status reply sets the switch and controls to what the device
    // reports.
    const bool on = m_oobWiFiEnableSwitch->checked();
    setControlsEnabled(on);
    setReminder(m_oobWifiStatusReminderLabel, on);
    if (auto *d = delegate())
        d->wifiEnable(on);
}

void QOVAHalvexWiFiView::clickAutoConnectEnable()
{
    const bool on = m_autoConnectEnableSwitch->checked();
    setReminder(m_autoConnectReminderLabel, on);
    // The automatic setting goes through the same connect call as a join, as the record built for
    // the switch's new state.
    if (auto *d = delegate())
        d->connectOOBWifiWithNetWorkName(qovanet::autoConnectRecord(on));
}

void QOVAHalvexWiFiView::selectWiFi(int index)
{
    const QString title = m_oobWifiSelectButton->itemText(index);
    QOVA_LOG(INFO, UI, "Select The WifiSSID %s", qUtf8Printable(title));
    // Nothing opens while Wi-Fi is off or another join window is up; a title the current scan
    // lacks, such as the None row, matches no entry and opens nothing either.
    if (!m_oobWiFiEnableSwitch->checked() || windowShown())
        return;
    // A name the scan lists more than once (one entry per band) is one
    // network: one window, for the first entry.
    for (const auto &entry : m_wifiInfoModel->ssid_info) {
        if (!entry || entry->ssid != title)
            continue;
        // Enterprise networks get the 420 by 490 window; all others get the 440 by 280 one, given
        // the entry's security type in normalised form. Each window deletes itself on close, which
        // clears the QPointer that windowShown checks.
        if (qovanet::isEnterpriseNetwork(entry->encryptionType)) {
            auto *window = new QOVAWiFiEAPWindow(420, 490, title);
            window->setAttribute(Qt::WA_DeleteOnClose);
            m_eapWindow = window;
            window->setEapDelegate(this);
            window->show();
        } else {
            auto *window = new QOVAWiFiSimpleWindow(440, 280, title,
                                                    qovanet::normalisedSecurityType(entry->encryptionType));
            window->setAttribute(Qt::WA_DeleteOnClose);
            m_simpleWindow = window;
            window->setSimpleDelegate(this);
            window->show();
        }
        return;
    }
}

bool QOVAHalvexWiFiView::windowShown() const
{
    return qovanet::anyWindowShown({m_simpleWindow, m_eapWindow, m_advanceWindow});
}

void QOVAHalvexWiFiView::joinOtherNetWork()
{
    // One join window at a time, counting those opened from the list.
    if (windowShown())
        return;
    QOVA_LOG(INFO, UI, "Join Other NetWork!");
    auto *window = new QOVAWifiAdvancedConnectWindow(420, 310);
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_advanceWindow = window;
    window->setWindowDelegate(this);
    window->show();
}

// After a window is cancelled, the connected name, or None without one, is inserted at the top and
// selected, so the list no longer shows the network that was picked.
void QOVAHalvexWiFiView::cancelHandler()
{
    QOVAPopUpButton *popup = m_oobWifiSelectButton;
    popup->insertItemWithTitle(m_ssid ? *m_ssid : qtTrId("STRING_NONE"), 0);
    popup->selectItemAtIndex(0);
}

void QOVAHalvexWiFiView::pageControlGoNext(QOVAHalvexPageControlView *)
{
    // Guarded by the state setNextEnabled sets, so the step moves on only while a connection is
    // reported.
    if (pageControlView()->nextButton()->disabled())
        return;
    if (auto *d = delegate())
        d->gotoOOBProvisionView();
}

// --- join windows -------------------------------------------------------------------

void QOVAHalvexWiFiView::connectSimpleWifiWithUserpassword(const QJsonObject &params)
{
    // Each window's parameters go to the delegate unchanged, through the same call as the
    // automatic setting; the remember flag of the enterprise and hand-typed windows is not passed
    // on.
    if (auto *d = delegate())
        d->connectOOBWifiWithNetWorkName(params);
}

void QOVAHalvexWiFiView::cancelConnect()
{
    // The cancel of each of the three windows restores the list's top row through cancelHandler.
    cancelHandler();
}

void QOVAHalvexWiFiView::connectEAPWifiWithUserpassword(const QJsonObject &params, bool)
{
    if (auto *d = delegate())
        d->connectOOBWifiWithNetWorkName(params);
}

void QOVAHalvexWiFiView::cancel()
{
    cancelHandler();
}

void QOVAHalvexWiFiView::wifiAdvancedWindow(QOVAWifiAdvancedConnectWindow *, const QJsonObject &params, bool)
{
    if (auto *d = delegate())
        d->connectOOBWifiWithNetWorkName(params);
}

void QOVAHalvexWiFiView::cancelAdvanceConnect()
{
    cancelHandler();
}
