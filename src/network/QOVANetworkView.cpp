/*
 * Builds the network page's controls, lays them out by hand from the split line down, and turns
 * the three records of its read gate into what the page shows. A showing marks all three reads
 * started, asks the delegate for the status and starts the poll, and each poll tick asks again.
 * networkModel confirms each record from a reply, and showRecord, for any read, redraws everything
 * from the records through showRecords. User actions stop the poll and send only what changed,
 * after keepFocusOffHeldControls moves the focus off the controls.
 */
#include "QOVANetworkView.h"

#include "QOVAAccessibility.h"

#include "QOVANetworkDelegate.h"
#include "QOVANetworkPopUp.h"

#include "Ethernet802_1_xModel.h"
#include "IPV4SettingModel.h"
#include "NetworkInfoModel.h"
#include "log/log.h"
#include "platform/TimeScale.h"

#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVALabel.h"
#include "QOVAPopUpButton.h"

#include <QPropertyAnimation>
#include <QTimer>
#include <QtMath>

namespace {

// Left edge of the label column; every control, the status light and both links start at
// kNetworkPageControlsLeft, 164 further right.
constexpr int kNetworkPageLeft = 36;
constexpr int kNetworkPageControlsLeft = 200;

QOVALabel *networkPageLabel(QWidget *parent, const QString &text, int size)
{
    auto *label = new QOVALabel(parent);
    label->setFont(fontWithSFProDisplay(size, QOVAFontRegular));
    label->setTextColor(Qt::black);
    label->setStringValue(text);
    return label;
}

// Links start hidden and appear only once switchNetworkToEthernet shows them; nothing in this page
// hides them again, so None mode only disables them.
QOVAButton *networkPageLink(QWidget *parent, const QString &text)
{
    auto *button = QOVAButton::linkButton(parent, text, fontWithSFProDisplay(14, QOVAFontRegular));
    button->hide();
    return button;
}

// The keys of a window's settings whose value differs from what the window
// was opened on: the user's change. (Numbers compare as numbers.)
QJsonObject changedFrom(const QJsonObject &opened, const QJsonObject &settings)
{
    QJsonObject change;
    // Only keys present in settings are looked at, so a key the window dropped is never reported.
    // Example: opened {dhcp: true, mtu: 1500}, settings {dhcp: false, mtu: 1500.0} gives {dhcp:
    // false}; a key absent from opened reads as undefined and always counts as changed.
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        const QJsonValue before = opened.value(it.key());
        const bool same = before.isDouble() && it.value().isDouble() ? before.toDouble() == it.value().toDouble()
                                                                     : before == it.value();
        if (!same)
            change.insert(it.key(), it.value());
    }
    return change;
}

// A settings object of the records, or none for an empty record.
template <typename Model>
std::shared_ptr<const Model> recordModel(const QJsonObject &record)
{
    // An empty record, as for a reply without that part, leaves the page's model null, and the
    // window then opens on that null model.
    if (record.isEmpty())
        return nullptr;
    return qova_model_cast<Model>(QOVAModelRegistry::modelFromJSONObject(Model::staticClassName(), record));
}

} // namespace

QOVANetworkView::QOVANetworkView(QWidget *parent)
    : QOVADisplayBaseView(parent)
{
    detailViewName()->setStringValue(qtTrId("STRING_NETWORK_SETTINGS"));
    layoutNetworkView();
}

void QOVANetworkView::layoutNetworkView()
{
    m_networkStatusNameLabel = networkPageLabel(this, qtTrId("STRING_STATUS_COLON"), 13);
    m_networkConnectStatusIcon = new QWidget(this);
    // setLight styles m_networkConnectStatusIcon, so the icon must exist first; the light starts
    // in the colour showRecords uses for disconnected.
    setLight("9b9b9b");
    m_networkPromptLabel = networkPageLabel(this, qtTrId("STRING_DISCONNECTED"), 14);
    m_networkPromptLabel->setTextColor(colorWithString(QStringLiteral("666668"), 1.0));
    m_networkModeLabel = networkPageLabel(this, qtTrId("STRING_NETWORK_MODE"), 13);
    m_networkModeSelectedButton = new QOVAPopUpButton(this);
    // Each item carries its Mode as a tag; showMode and selectNerworkMode find items by tag, not
    // by position, because showMode reorders them.
    qovanet::addItem(m_networkModeSelectedButton, qtTrId("STRING_NONE"), ModeNone);
    qovanet::addItem(m_networkModeSelectedButton, qtTrId("STRING_ETHERNET"), ModeEthernet);
    m_networkModeSelectedButton->selectItemAtIndex(0);
    connect(m_networkModeSelectedButton, &QOVAPopUpButton::chosen, this, [this](int index) { selectNerworkMode(index); });
    QOVAAccessibility::setLabel(m_networkModeSelectedButton, m_networkModeLabel);
    m_ethernetIPV4SettingButton = networkPageLink(this, qtTrId("STRING_ETHERNET_IPV4_SETTINGS"));
    connect(m_ethernetIPV4SettingButton, &QOVAButton::clicked, this, [this] { clickIPV4Button(); });
    m_ethernetSecuritySettingButton = networkPageLink(this, qtTrId("STRING_ETHERNET_SECURITY_SETTINGS"));
    connect(m_ethernetSecuritySettingButton, &QOVAButton::clicked, this, [this] { clickEthernetSecuritySetting(); });
    // Each control waits for every record, and while any of them is being
    // written.
    for (int read : {RecordStatus, RecordIPv4, Record8021X})
        holdUntilRead({m_networkModeSelectedButton, m_ethernetIPV4SettingButton, m_ethernetSecuritySettingButton},
                      read);
    // Links start disabled until a confirmed status reports Ethernet or Wi-Fi.
    enableNetworkView(false);
}

void QOVANetworkView::resizeEvent(QResizeEvent *event)
{
    QOVADisplayBaseView::resizeEvent(event);
    // All rows hang from the split line. With its bottom at 59, statusTop is qRound(86.4) = 86,
    // the light sits at 92 (centred on 98), the mode row at 125, the IPv4 link at 174 and the
    // security link at 219.
    const int statusTop = qRound(splitLine()->geometry().bottom() + 1 + 26.4);
    m_networkStatusNameLabel->setGeometry(kNetworkPageLeft, statusTop, 150, 24);
    const int centre = statusTop + 12;
    m_networkConnectStatusIcon->setGeometry(kNetworkPageControlsLeft, centre - 6, 12, 12);
    // The prompt is as wide as its text plus 4, but at most the page's width less 240; showRecords
    // lays out again after changing the text.
    const int promptWidth = qCeil(m_networkPromptLabel->textSize(1000).width()) + 4;
    m_networkPromptLabel->setGeometry(kNetworkPageControlsLeft + 12 + 8, centre - 12, qMin(promptWidth, width() - 240), 24);
    const int modeTop = statusTop + 24 + 15;
    m_networkModeLabel->setGeometry(kNetworkPageLeft, modeTop, 150, 24);
    m_networkModeSelectedButton->setGeometry(kNetworkPageControlsLeft, modeTop, 198, 24);
    const int ipv4Top = modeTop + 24 + 25;
    m_ethernetIPV4SettingButton->setGeometry(kNetworkPageControlsLeft, ipv4Top,
                                             qCeil(m_ethernetIPV4SettingButton->textLength()), 20);
    m_ethernetSecuritySettingButton->setGeometry(kNetworkPageControlsLeft, ipv4Top + 20 + 25,
                                                 qCeil(m_ethernetSecuritySettingButton->textLength()), 20);
}

void QOVANetworkView::setLight(const char *colour)
{
    // The colour is kept as a QColor for statusLightColour and painted with the same hex through a
    // style sheet; a radius of 6 makes the 12 px square round.
    m_lightColour = colorWithString(QLatin1String(colour), 1.0);
    m_networkConnectStatusIcon->setStyleSheet(
        QStringLiteral("background-color: #%1; border-radius: 6px;").arg(QLatin1String(colour)));
}

// --- showing and leaving ------------------------------------------------------

void QOVANetworkView::handleDisplayViewEvent()
{
    QOVADisplayBaseView::handleDisplayViewEvent();
    // m_shown is set before any request goes out, since restartNetworkTimer refuses to start the
    // poll while it is false.
    m_shown = true;
    // What the page shows is the last showing's until this read answers.
    keepFocusOffHeldControls();
    for (int read : {RecordStatus, RecordIPv4, Record8021X})
        readStarted(read);
    if (QOVANetworkDelegate *d = delegate())
        d->networkStatus();
    // A poll that is already running keeps its phase rather than restarting.
    if (!isPolling())
        startNetworkTimer(kPollInterval);
}

void QOVANetworkView::cancelDisplayViewEvent()
{
    QOVADisplayBaseView::cancelDisplayViewEvent();
    // With m_shown false, a reply arriving later cannot restart the poll.
    m_shown = false;
    QOVA_LOG(INFO, UI, "Network View: Cancel Event!");
    cancelNetworkTimer();
}

// --- poll -----------------------------------------------------------------------

void QOVANetworkView::startNetworkTimer(double interval)
{
    // The timer is made once and reused; connecting only on creation keeps a single timeout
    // handler however often the poll restarts.
    if (!m_networkTimer) {
        m_networkTimer = new QTimer(this);
        connect(m_networkTimer, &QTimer::timeout, this, [this] { handleNetworkStatusEvent(); });
    }
    // Seconds become milliseconds before scaling: kPollInterval 3.0 gives 3000 ms ahead of
    // platform::scaledMs. start() on a running timer restarts its countdown.
    m_networkTimer->start(platform::scaledMs(interval * 1000.0));
}

bool QOVANetworkView::isPolling() const
{
    return m_networkTimer && m_networkTimer->isActive();
}

void QOVANetworkView::handleNetworkStatusEvent()
{
    // A tick only asks; the answer comes back through networkModel. Without a delegate the tick
    // does nothing, but the timer keeps running.
    if (QOVANetworkDelegate *d = delegate())
        d->networkStatus();
}

void QOVANetworkView::cancelNetworkTimer()
{
    // An idle timer is not stopped again, so the log line marks only real stops; the timer object
    // stays for the next start.
    if (!isPolling())
        return;
    m_networkTimer->stop();
    QOVA_LOG(INFO, UI, "-------------------------------timer is nil");
}

void QOVANetworkView::restartNetworkTimer()
{
    // A reply that arrives after the user has left the page leaves the poll
    // stopped; the next showing starts it again.
    if (!m_shown || isPolling())
        return;
    startNetworkTimer(kPollInterval);
}

void QOVANetworkView::restartTimer()
{
    // Window delegate entry; it goes through restartNetworkTimer, so the m_shown check applies.
    restartNetworkTimer();
}

void QOVANetworkView::restartNetworkViewTimer()
{
    // The other window's entry to the same restart.
    restartNetworkTimer();
}

// --- status display ---------------------------------------------------------------

void QOVANetworkView::enableNetworkView(bool enabled)
{
    // A link that does nothing looks it.
    allow(m_ethernetIPV4SettingButton, enabled);
    // Only the two links change; the mode drop-down stays usable in None mode so Ethernet can be
    // picked.
    allow(m_ethernetSecuritySettingButton, enabled);
}

void QOVANetworkView::switchNetworkToEthernet()
{
    m_ethernetIPV4SettingButton->show();
    m_ethernetSecuritySettingButton->show();
}

void QOVANetworkView::showMode(int mode)
{
    QOVAPopUpButton *popup = m_networkModeSelectedButton;
    // Example: items [None, Ethernet]; showMode(ModeEthernet) finds the tag at 1 and moves that
    // item to the top, giving [Ethernet, None], then selects 0. The tag is set again because the
    // inserted item is new. A mode already at 0 only gets selected.
    const int at = qovanet::indexOfTag(popup, mode);
    if (at > 0) {
        const QString title = popup->itemText(at);
        popup->removeItem(at);
        popup->insertItem(0, title);
        qovanet::setTag(popup, 0, mode);
    }
    popup->selectItemAtIndex(0);
}

void QOVANetworkView::networkModel(const std::shared_ptr<const NetworkInfoModel> &model)
{
    // A null reply confirms nothing, so held controls stay held until a later reply.
    if (!model) {
        QOVA_LOG(INFO, UI, "Network Model is nil");
        return;
    }
    confirmRecord(QJsonObject{{QStringLiteral("network_mode"), model->network_mode},
                              {QStringLiteral("network_status"), model->network_status}},
                  RecordStatus);
    // A reply without the IPv4 or 802.1X part confirms an empty record, which recordModel turns
    // into a null model.
    confirmRecord(model->IPV4setting ? model->IPV4setting->toJSONObject() : QJsonObject(), RecordIPv4);
    confirmRecord(model->Security_802_1_x ? model->Security_802_1_x->toJSONObject() : QJsonObject(), Record8021X);
}

void QOVANetworkView::showRecord(int)
{
    // Any confirmed record redraws the whole page, because the prompt needs both the status and
    // the IPv4 address.
    showRecords();
}

void QOVANetworkView::showUnread(int read)
{
    keepFocusOffHeldControls();
    // The mode is not known: none is shown.
    if (read == RecordStatus)
        m_networkModeSelectedButton->setCurrentIndex(-1);
}

void QOVANetworkView::showRecords()
{
    // The models are rebuilt on every call, even while the status is unread, so a window opens on
    // the latest records.
    const QJsonObject ipv4 = record(RecordIPv4);
    m_ipv4SettingModel = recordModel<IPV4SettingModel>(ipv4);
    m_eth802_1_xModel = recordModel<Ethernet802_1_xModel>(record(Record8021X));
    // Without a confirmed status, the mode, the light and the prompt keep what they showed before.
    if (!isDeviceValuesRead(RecordStatus))
        return;
    const QJsonObject status = record(RecordStatus);
    const QString mode = status.value(QStringLiteral("network_mode")).toString();
    QString address;
    // Wi-Fi also shows as the Ethernet item, because the drop-down holds only None and Ethernet;
    // only these two modes read the address.
    if (mode == QLatin1String("Ethernet") || mode == QLatin1String("Wi-Fi")) {
        address = ipv4.value(QStringLiteral("main_ip_address")).toString();
        switchNetworkToEthernet();
        enableNetworkView(true);
        showMode(ModeEthernet);
    } else {
        enableNetworkView(false);
        showMode(ModeNone);
    }
    // A missing network_status reads as false and shows Disconnected. When connected with an
    // address, the prompt is the connected text, two spaces, a bar, two spaces, then
    // main_ip_address.
    if (status.value(QStringLiteral("network_status")).toBool()) {
        const QString connected = qtTrId("STRING_CONNECTED");
        m_networkPromptLabel->setStringValue(address.isEmpty() ? connected
                                                               : QStringLiteral("%1  |  %2").arg(connected, address));
        m_networkPromptLabel->setTextColor(colorWithString(QStringLiteral("0077bd"), 1.0));
        setLight("39d73c");
    } else {
        m_networkPromptLabel->setStringValue(qtTrId("STRING_DISCONNECTED"));
        m_networkPromptLabel->setTextColor(colorWithString(QStringLiteral("666668"), 1.0));
        setLight("9b9b9b");
    }
    // The page lays out again because the prompt's width follows its new text.
    resizeEvent(nullptr);
}

// --- user actions -------------------------------------------------------------------

void QOVANetworkView::keepFocusOffHeldControls()
{
    // A control that is held while it has the focus would hand it on to
    // whatever comes next (the side menu, which then scrolls): the page
    // keeps it meanwhile, also for when the main window is active again
    // after a window closes.
    QWidget *focused = window()->focusWidget();
    for (QWidget *control : {static_cast<QWidget *>(m_networkModeSelectedButton),
                             static_cast<QWidget *>(m_ethernetIPV4SettingButton),
                             static_cast<QWidget *>(m_ethernetSecuritySettingButton)}) {
        // The focus counts as held when it is on a control itself or on any widget inside one; the
        // first match sends the focus to the page.
        if (focused && (focused == control || control->isAncestorOf(focused))) {
            setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void QOVANetworkView::selectNerworkMode(int index)
{
    // The drop-down is held through its write and keeps the focus (its
    // page holds it meanwhile and hands it back with the answer), so keys
    // go on where the user chose.
    cancelNetworkTimer();
    // Any tag other than ModeEthernet is sent as None.
    const bool ethernet = qovanet::tagAt(m_networkModeSelectedButton, index) == ModeEthernet;
    if (ethernet) {
        switchNetworkToEthernet();
        enableNetworkView(true);
    } else {
        enableNetworkView(false);
    }
    resizeEvent(nullptr);
    // Only network_mode is sent. The poll stays stopped here, and only restartNetworkTimer starts
    // it again while the page is shown.
    if (QOVANetworkDelegate *d = delegate())
        d->enableVaskoWiFi(QJsonObject{{QStringLiteral("network_mode"), ethernet ? QStringLiteral("Ethernet")
                                                                                 : QStringLiteral("None")}});
}

void QOVANetworkView::clickIPV4Button()
{
    cancelNetworkTimer();
    // connectNetwork diffs against this snapshot; with no model it is empty, so every key the
    // window returns counts as changed.
    m_ipv4Opened = m_ipv4SettingModel ? m_ipv4SettingModel->toJSONObject() : QJsonObject();
    // The window opens on the same model the snapshot came from and deletes itself on close; the
    // page keeps no pointer to it.
    auto *window = new QOVAIPV4Window(420, 408, m_ipv4SettingModel);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setIpv4Connectdelegate(this);
    window->show();
}

void QOVANetworkView::clickEthernetSecuritySetting()
{
    cancelNetworkTimer();
    // The same snapshot rule applies, feeding connectSecurityNetwork.
    m_8021xOpened = m_eth802_1_xModel ? m_eth802_1_xModel->toJSONObject() : QJsonObject();
    auto *window = new QOVA8021xEthernetWindow(420, 442, m_eth802_1_xModel);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setEthernetDelegate(this);
    window->show();
}

void QOVANetworkView::connectNetwork(const QJsonObject &ipv4Settings)
{
    keepFocusOffHeldControls();
    // The mode always goes as Ethernet, whatever the status record says. The changed IPv4 keys
    // ride under IPV4setting, as an empty object when nothing changed.
    if (QOVANetworkDelegate *d = delegate())
        d->connectIPV4WithDictionaryParams(
            QJsonObject{{QStringLiteral("network_mode"), QStringLiteral("Ethernet")},
                        {QStringLiteral("IPV4setting"), changedFrom(m_ipv4Opened, ipv4Settings)}});
}

void QOVANetworkView::connectSecurityNetwork(const QJsonObject &security8021x)
{
    keepFocusOffHeldControls();
    // Same request as connectNetwork, with the changed 802.1X keys under Security_802_1_x instead.
    if (QOVANetworkDelegate *d = delegate())
        d->connectIPV4WithDictionaryParams(
            QJsonObject{{QStringLiteral("network_mode"), QStringLiteral("Ethernet")},
                        {QStringLiteral("Security_802_1_x"), changedFrom(m_8021xOpened, security8021x)}});
}
