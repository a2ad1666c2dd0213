/*
 * Builds the network step for a wired device: a status dot and line, a mode list offering Ethernet
 * or None, and links to the IPv4 and 802.1X settings shown only in Ethernet mode. While the page
 * is current it polls the device's network status through the delegate on a repeating timer, and
 * each reply in networkModel moves the reported mode to the list's top, recolours the status and
 * sets Next. Choosing a mode or opening a settings window stops the poll; restartNetworkTimer
 * resumes it only while the page is still current.
 */
#include "QOVAOOBVaskoNetworkView.h"

#include "QOVAAccessibility.h"

#include "QOVAHalvexPageControlView.h"
#include "QOVAHalvexPageIndicatorView.h"

#include "network/QOVANetworkPopUp.h"

#include "NetworkInfoModel.h"
#include "log/log.h"
#include "platform/TimeScale.h"

#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVALabel.h"
#include "QOVAPopUpButton.h"

#include <QTimer>
#include <QtMath>

namespace {

// Left edge shared by the dot, status line, label and list; the two links are placed at 254
// instead.
constexpr int kNetworkLeft = 260;

QOVAButton *networkLink(QWidget *parent, const QString &text)
{
    return QOVAButton::linkButton(parent, text, fontWithSFProDisplay(13, QOVAFontRegular));
}

} // namespace

QOVAOOBVaskoNetworkView::QOVAOOBVaskoNetworkView(QWidget *parent)
    : QOVAHalvexOOBBaseView(parent)
{
    configOOBNetworkView();
    layoutOOBNetworkView();
}

void QOVAOOBVaskoNetworkView::configOOBNetworkView()
{
    pageControlView()->setHidden(false);
    pageIndicatorView()->setHidden(false);
    // The indicator's Wi-Fi label is renamed to Network and the indicator set up again before step
    // 2 is marked.
    pageIndicatorView()->wifiLabel()->setStringValue(qtTrId("STRING_NETWORK"));
    pageIndicatorView()->setupPageIndicatorView();
    pageIndicatorView()->setCurrentStep(2);
    setNextEnabled(false);
    setSubTitleText(qtTrId("STRING_SET_NETWORK"));

    m_statusIcon = new QWidget(this);
    // Dot and line start grey and disconnected, with Next off, until the first status reply.
    setDot("9b9b9b");
    m_statusLabel = new QOVALabel(this);
    m_statusLabel->setFont(fontWithSFProDisplay(13, QOVAFontRegular));
    m_statusLabel->setTextColor(colorWithString(QStringLiteral("666668"), 1.0));
    m_statusLabel->setStringValue(qtTrId("STRING_DISCONNECTED"));
    m_statusLabel->setToolTip(QString());

    m_networkLabel = new QOVALabel(this);
    m_networkLabel->setFont(fontWithSFProDisplay(13, QOVAFontRegular));
    m_networkLabel->setTextColor(Qt::black);
    m_networkLabel->setStringValue(qtTrId("STRING_NETWORK2"));

    m_networkButton = new QOVAPopUpButton(this);
    // Each row carries a mode tag, so a row keeps its mode when networkModel reorders the list;
    // Ethernet starts on top and selected.
    qovanet::addItem(m_networkButton, qtTrId("STRING_ETHERNET"), ModeEthernet);
    qovanet::addItem(m_networkButton, qtTrId("STRING_NONE"), ModeNone);
    m_networkButton->setFontWithString(QStringLiteral("616161"), 1.0, 13, QOVAFontRegular);
    m_networkButton->selectItemAtIndex(0);
    QOVAAccessibility::setLabel(m_networkButton, m_networkLabel);
    connect(m_networkButton, &QOVAPopUpButton::chosen, this, [this](int index) { selectNetworkMode(index); });

    m_ipv4Button = networkLink(this, qtTrId("STRING_ETHERNET_IPV4_SETTINGS"));
    connect(m_ipv4Button, &QOVAButton::clicked, this, [this] { clickIPV4Settings(); });
    m_securityButton = networkLink(this, qtTrId("STRING_ETHERNET_SECURITY_SETTINGS"));
    connect(m_securityButton, &QOVAButton::clicked, this, [this] { clickSecuritySettings(); });
}

QWidget *QOVAOOBVaskoNetworkView::firstField()
{
    return m_networkButton;
}

void QOVAOOBVaskoNetworkView::layoutOOBNetworkView()
{
    m_statusIcon->setGeometry(kNetworkLeft, 125, 12, 12);
    const int statusWidth = qCeil(m_statusLabel->textSize(1000).width()) + 4;
    const int statusHeight = qMax(16, qCeil(m_statusLabel->textSize(1000).height()));
    // The status line is centred on the dot's middle at y 131, and its width is capped at 530.
    m_statusLabel->setGeometry(kNetworkLeft + 12 + 6, 131 - statusHeight / 2, qMin(statusWidth, 820 - 290),
                               statusHeight);
    // The label starts 24 below 137, at 161; with a 16-high label the list is at 182, the IPv4
    // link at 220 and the security link at 260.
    const int labelTop = 137 + 24;
    const int labelHeight = qMax(16, qCeil(m_networkLabel->textSize(280).height()));
    m_networkLabel->setGeometry(kNetworkLeft, labelTop, 280, labelHeight);
    const int popupTop = labelTop + labelHeight + 5;
    m_networkButton->setGeometry(kNetworkLeft, popupTop, 280, 20);
    // The links take the rows of 15 points; the buttons are a little taller
    // than a row so that the 13-point titles are not clipped.
    const int ipv4Top = popupTop + 20 + 21;
    m_ipv4Button->setGeometry(254, ipv4Top - 3, qCeil(m_ipv4Button->textLength()) + 4, 21);
    m_securityButton->setGeometry(254, ipv4Top + 15 + 25 - 3, qCeil(m_securityButton->textLength()) + 4, 21);
}

void QOVAOOBVaskoNetworkView::setDot(const char *colour)
{
    // The first call always styles the dot, since its stylesheet is still empty.
    const QColor dot = colorWithString(QLatin1String(colour), 1.0);
    // (Restyled only when it changes: a poll that brings the same status
    // leaves the page as it is.)
    if (dot == m_dotColour && !m_statusIcon->styleSheet().isEmpty())
        return;
    m_dotColour = dot;
    m_statusIcon->setStyleSheet(
        QStringLiteral("background-color: #%1; border-radius: 6px;").arg(QLatin1String(colour)));
}

void QOVAOOBVaskoNetworkView::showEthernetLayout(bool shown)
{
    m_ipv4Button->setVisible(shown);
    m_securityButton->setVisible(shown);
}

void QOVAOOBVaskoNetworkView::setNextEnabled(bool enabled)
{
    pageControlView()->nextButton()->setDisabled(!enabled);
}

// --- current or not -------------------------------------------------------------

void QOVAOOBVaskoNetworkView::handleDisplayViewEvent()
{
    // Marking the page current lets replies and window cancels restart the poll; the status is
    // asked for at once, so the page need not wait a full interval, and a running poll is left
    // alone rather than restarted.
    m_current = true;
    if (auto *d = delegate())
        d->networkStatus();
    if (!isPolling())
        startNetworkTimer(kPollInterval);
}

void QOVAOOBVaskoNetworkView::cancelDisplayViewEvent()
{
    QOVA_LOG(INFO, UI, "Network View: Cancel Event!");
    m_current = false;
    // Once not current, restartNetworkTimer will not resume the poll until the page is shown
    // again.
    cancelNetworkTimer();
}

// --- poll --------------------------------------------------------------------------

void QOVAOOBVaskoNetworkView::startNetworkTimer(double interval)
{
    // The timer is made on first use and reused; calling start again restarts the interval. It
    // repeats, so each interval brings one status request.
    if (!m_networkTimer) {
        m_networkTimer = new QTimer(this);
        connect(m_networkTimer, &QTimer::timeout, this, [this] { handleNetworkStatusEvent(); });
    }
    m_networkTimer->start(platform::scaledMs(interval * 1000.0));
}

void QOVAOOBVaskoNetworkView::cancelNetworkTimer()
{
    if (!isPolling())
        return;
    m_networkTimer->stop();
    QOVA_LOG(INFO, UI, "-------------------------------timer is nil");
}

bool QOVAOOBVaskoNetworkView::isPolling() const
{
    return m_networkTimer && m_networkTimer->isActive();
}

void QOVAOOBVaskoNetworkView::handleNetworkStatusEvent()
{
    if (auto *d = delegate())
        d->networkStatus();
}

void QOVAOOBVaskoNetworkView::restartNetworkTimer()
{
    // A reply or a window's cancel after the page stopped being current
    // leaves the poll stopped; the next showing starts it again.
    if (!m_current || isPolling())
        return;
    startNetworkTimer(kPollInterval);
}

void QOVAOOBVaskoNetworkView::restartTimer()
{
    restartNetworkTimer();
}

void QOVAOOBVaskoNetworkView::restartNetworkViewTimer()
{
    restartNetworkTimer();
}

// --- status ------------------------------------------------------------------------

void QOVAOOBVaskoNetworkView::networkModel(const std::shared_ptr<const NetworkInfoModel> &model)
{
    if (!model) {
        QOVA_LOG(INFO, UI, "Network Model is nil");
        return;
    }
    // Both sub-models are kept, null when the reply lacks them, for the settings windows opened
    // from the links.
    m_ipv4SettingModel = model->IPV4setting;
    m_eth802_1_xModel = model->Security_802_1_x;
    QString address;
    int mode = ModeNone;
    // Any mode text other than Ethernet counts as None and hides the links; only Ethernet shows an
    // address, taken from the IPv4 settings when present.
    if (model->network_mode == QLatin1String("Ethernet")) {
        mode = ModeEthernet;
        if (model->IPV4setting)
            address = model->IPV4setting->main_ip_address;
        showEthernetLayout(true);
    } else {
        showEthernetLayout(false);
    }
    // The device's mode first, selected. Only a mode that changed touches
    // the drop-down: each poll would otherwise have it told anew (its name,
    // its selection), however often the device says the same.
    const int at = qovanet::indexOfTag(m_networkButton, mode);
    // indexOfTag finds the row with the mode's tag: at 0 nothing moves, above 0 the row is
    // removed, reinserted at 0 with its tag set again and the font reapplied, and a negative
    // result moves nothing. Example: rows Ethernet, None and a report of None give None, Ethernet.
    if (at > 0) {
        const QString title = m_networkButton->itemText(at);
        m_networkButton->removeItem(at);
        m_networkButton->insertItem(0, title);
        qovanet::setTag(m_networkButton, 0, mode);
        m_networkButton->setFontWithString(QStringLiteral("616161"), 1.0, 13, QOVAFontRegular);
    }
    // The selection is set only when it is not already on row 0.
    if (m_networkButton->currentIndex() != 0)
        m_networkButton->selectItemAtIndex(0);

    // Connected gives a green dot, blue text and Next on; otherwise a grey dot, grey text and Next
    // off. The page is laid out again since the line's width changes.
    if (model->isNetwork_status()) {
        const QString connected = qtTrId("STRING_CONNECTED");
        // Without an address to show the status says only "connected".
        m_statusLabel->setStringValue(address.isEmpty() ? connected
                                                        : QStringLiteral("%1  |  %2").arg(connected, address));
        m_statusLabel->setTextColor(colorWithString(QStringLiteral("0077bd"), 1.0));
        setDot("39d73c");
        setNextEnabled(true);
    } else {
        m_statusLabel->setStringValue(qtTrId("STRING_DISCONNECTED"));
        m_statusLabel->setTextColor(colorWithString(QStringLiteral("666668"), 1.0));
        setDot("9b9b9b");
        setNextEnabled(false);
    }
    m_statusLabel->setToolTip(QString());
    layoutOOBNetworkView();
}

// --- user actions ----------------------------------------------------------------------

void QOVAOOBVaskoNetworkView::selectNetworkMode(int index)
{
    // The poll stays off while the device switches mode, until restartNetworkTimer or the next
    // showing.
    cancelNetworkTimer();
    const bool ethernet = qovanet::tagAt(m_networkButton, index) == ModeEthernet;
    showEthernetLayout(ethernet);
    // Only Ethernet or None is sent, taken from the chosen row's tag.
    if (auto *d = delegate())
        d->enableVaskoWiFi(QJsonObject{
            {QStringLiteral("network_mode"), ethernet ? QStringLiteral("Ethernet") : QStringLiteral("None")}});
}

void QOVAOOBVaskoNetworkView::clickIPV4Settings()
{
    cancelNetworkTimer();
    // The window gets the last IPv4 model reported, null before any reply; it deletes itself on
    // close, which clears the QPointer.
    auto *window = new QOVAIPV4Window(420, 408, m_ipv4SettingModel);
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_ipv4Window = window;
    window->setIpv4Connectdelegate(this);
    window->show();
}

void QOVAOOBVaskoNetworkView::clickSecuritySettings()
{
    cancelNetworkTimer();
    // The 802.1X window is opened the same way, with the last security model reported.
    auto *window = new QOVA8021xEthernetWindow(420, 442, m_eth802_1_xModel);
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_securityWindow = window;
    window->setEthernetDelegate(this);
    window->show();
}

void QOVAOOBVaskoNetworkView::pageControlGoNext(QOVAHalvexPageControlView *)
{
    // Next acts only while a connection is reported, as networkModel set it.
    if (pageControlView()->nextButton()->disabled())
        return;
    if (auto *d = delegate())
        d->clickNextOnNetwork();
}

void QOVAOOBVaskoNetworkView::connectNetwork(const QJsonObject &ipv4Settings)
{
    // IPv4 settings from the window are sent wrapped with the Ethernet mode, so applying them also
    // selects Ethernet.
    if (auto *d = delegate())
        d->connectIPV4WithDictionaryParams(QJsonObject{{QStringLiteral("network_mode"), QStringLiteral("Ethernet")},
                                                       {QStringLiteral("IPV4setting"), ipv4Settings}});
}

void QOVAOOBVaskoNetworkView::connectSecurityNetwork(const QJsonObject &security8021x)
{
    // 802.1X settings are sent the same way, with the Ethernet mode, under their own key.
    if (auto *d = delegate())
        d->connectIPV4WithDictionaryParams(QJsonObject{{QStringLiteral("network_mode"), QStringLiteral("Ethernet")},
                                                       {QStringLiteral("Security_802_1_x"), security8021x}});
}
