/*
 * Shows a device's status page and keeps it current by polling. Showing the page asks the delegate
 * for the device's information at once and starts a repeating timer that asks again on each tick;
 * cancelling the page event stops and drops the timer. Answers arrive in updateWithDeviceModel,
 * which restarts the since-answer clock, hides the "not current" notice and fills only the widgets
 * already made. Failed reads go to deviceInformationFailed, which shows the notice only once the
 * grace period since the last answer has passed. Widgets are made lazily by their getters, and the
 * row placers lay them out in reading order.
 */
#include "QOVAStatusBaseView.h"

#include "QOVALogRedaction.h"
#include "QOVAStatusDotView.h"
#include "QOVAStatusText.h"
#include "QOVAStatusWarningView.h"

#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"
#include "QOVARequestFailureText.h"

#include "log/log.h"
#include "models/DeviceInfoModel.h"
#include "platform/TimeScale.h"

#include <QTimer>

#include <cmath>

namespace {

// Titles and values share the row size but use different font types; titles start at x 36 and
// values at x 200.
constexpr int kBaseTitleFontType = 1;
constexpr int kBaseValueFontType = 0;
constexpr double kBaseRowFontSize = 13;
constexpr int kBaseTitleLeft = 36;
constexpr int kBaseValueLeft = 200;
// The model name the device reports ends before the link icon at the
// title's right (right inset 46, 24 wide), with a gap of 8.
constexpr int kBaseTitleRight = QOVAStatusText::kPageWidth - 46 - 24 - 8;
// The title spans from its left inset to kBaseTitleRight; showNotCurrent takes its notice out of
// this width.
constexpr int kBaseTitleWidth = kBaseTitleRight - kBaseTitleLeft;

} // namespace

// Until the first answer, the title shows the product name from the list item (empty without one).
// The clock starts here, so the failure grace period also counts from the page's creation.
QOVAStatusBaseView::QOVAStatusBaseView(const QOVADeviceListItemRef &deviceModel, QWidget *parent)
    : QOVADisplayBaseView(parent), m_deviceModel(deviceModel)
{
    detailViewName()->setStringValue(deviceModel ? deviceModel->productName : QString());
    setTitleWidth(kBaseTitleWidth);
    m_sinceAnswer.start();
}

QOVAStatusBaseView::~QOVAStatusBaseView() = default;

void QOVAStatusBaseView::init()
{
    setupStatusView();
}

// A QObject delegate is also held weakly, so statusViewDelegate returns null once it is destroyed.
// Any other delegate is returned as given and must be kept alive by whoever set it.
void QOVAStatusBaseView::setStatusViewDelegate(QOVAStatusBaseViewDelegate *delegate)
{
    m_delegate = delegate;
    m_delegateGuard = dynamic_cast<QObject *>(delegate);
    m_delegateGuarded = m_delegateGuard != nullptr;
}

QOVAStatusBaseViewDelegate *QOVAStatusBaseView::statusViewDelegate() const
{
    if (m_delegateGuarded && m_delegateGuard.isNull())
        return nullptr;
    return m_delegate;
}

// ------------------------------------------------------------------ poll

void QOVAStatusBaseView::requestDeviceInfo()
{
    // Asks at once, then starts the timer only when none is running, so repeated show events never
    // stack timers.
    if (QOVAStatusBaseViewDelegate *delegate = statusViewDelegate())
        delegate->getDeviceInformation(this);
    if (!m_statusTimer)
        startStatusTimer(kStatusIntervalMs);
}

void QOVAStatusBaseView::startStatusTimer(int intervalMs)
{
    // The timer belongs to the page: it never outlives it, and a tick after
    // the page has gone cannot happen.
    auto *timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("statusTimer"));
    // The interval goes through platform::scaledMs, the same scaling used for the grace period.
    timer->setInterval(platform::scaledMs(intervalMs));
    QPointer<QOVAStatusBaseView> self(this);
    connect(timer, &QTimer::timeout, this, [self] {
        if (self)
            self->handleStatusEvent();
    });
    m_statusTimer = timer;
    timer->start();
}

void QOVAStatusBaseView::handleStatusEvent()
{
    QOVA_LOG(INFO, HID, "Orbrin HID Interface handleStatusEvent Timer!");
    // The timer keeps running while the delegate is gone; ticks then ask nothing.
    if (QOVAStatusBaseViewDelegate *delegate = statusViewDelegate())
        delegate->getDeviceInformation(this);
}

void QOVAStatusBaseView::cancelTimer()
{
    // Calling this without a timer does nothing.
    if (!m_statusTimer)
        return;
    m_statusTimer->stop();
    // The timer's destruction is deferred to the event loop; clearing the slot lets the next
    // requestDeviceInfo start a fresh one.
    m_statusTimer->deleteLater();
    m_statusTimer = nullptr;
    QOVA_LOG(INFO, UI, "-------------------------------timer is nil");
}

void QOVAStatusBaseView::handleDisplayViewEvent()
{
    QOVA_LOG(INFO, UI, "Status View: Handle Event!");
    requestDeviceInfo();
}

void QOVAStatusBaseView::cancelDisplayViewEvent()
{
    QOVA_LOG(INFO, UI, "Status View: Cancel Event!");
    cancelTimer();
}

void QOVAStatusBaseView::closestatusWarningView()
{
    // Only hides the banner: the next reply whose show_alert reads as true shows it again.
    if (m_warningView)
        m_warningView->hide();
}

// ------------------------------------------------------------------ update

QString QOVAStatusBaseView::wifiImageForStrength(const QString &strength)
{
    // Example: 80 or more gives strong, 65 gives good, 20 gives weak, and anything below 1 gives
    // disconnect.
    const long long value = QOVAStatusText::leadingInteger(strength);
    if (value >= 80)
        return QStringLiteral("icon_wifi_strong");
    if (value >= 31)
        return QStringLiteral("icon_wifi_good");
    if (value >= 1)
        return QStringLiteral("icon_wifi_weak");
    return QStringLiteral("icon_wifi_disconnect");
}

bool QOVAStatusBaseView::readsAsTrue(const QString &text)
{
    // Only the first non-space character decides. " yes", "True" and "10" read as true; "0", "05",
    // "no", an empty string or spaces read as false.
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t')
               || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
    }
    return false;
}

void QOVAStatusBaseView::deviceInformationFailed(const QOVAFailure &reason)
{
    // Failures within the scaled kNotCurrentAfterMs of the last answer, or of the page's creation,
    // show nothing.
    if (m_sinceAnswer.elapsed() < platform::scaledMs(kNotCurrentAfterMs))
        return;
    const char *key = "STRING_STATUS_NOT_CURRENT_NOT_READ";
    // Only a missing answer gets words of its own; every other reason keeps the generic "not read"
    // text.
    switch (reason.words()) {
    case QOVAFailure::Words::NoAnswer:
        key = "STRING_STATUS_NOT_CURRENT_NO_ANSWER";
        break;
    case QOVAFailure::Words::Refusal:
    case QOVAFailure::Words::DeviceError:
    case QOVAFailure::Words::Unreadable:
    case QOVAFailure::Words::NotSent:
    case QOVAFailure::Words::HeldBehind:
    case QOVAFailure::Words::Departure:
    case QOVAFailure::Words::Silent:
        break;
    }
    showNotCurrent(true, qtTrId(key));
}

bool QOVAStatusBaseView::isShowingNotCurrent() const
{
    return m_notCurrentLabel && !m_notCurrentLabel->isHidden();
}

QOVALabel *QOVAStatusBaseView::notCurrentLabel()
{
    // Whether the label existed is checked before label() makes it, so its colour, alignment and
    // hidden state are set only on first creation.
    const bool made = m_notCurrentLabel;
    QOVALabel *l = label(m_notCurrentLabel, QStringLiteral("notCurrentLabel"), kBaseTitleFontType, 12);
    if (!made) {
        l->setTextColor(colorWithString(QStringLiteral("c41c22"), 1.0));
        l->setAlignment(QOVALabel::AlignRight);
        l->setMaximumNumberOfLines(1);
        l->hide();
    }
    return l;
}

void QOVAStatusBaseView::showNotCurrent(bool show, const QString &text)
{
    // Hiding a notice never made returns without making one.
    if (!show && !m_notCurrentLabel)
        return;
    QOVALabel *notice = notCurrentLabel();
    // Nothing changes when the notice is already hidden and is to stay hidden, or is already shown
    // with the same text.
    if (show == !notice->isHidden() && (!show || notice->stringValue() == text))
        return;
    if (show)
        notice->setStringValue(text);
    // On the title line, ending before the link icon; the title gives way.
    const QRect title = detailViewName()->geometry();
    // The notice takes at most half the title width and ends at kBaseTitleRight. The title shrinks
    // by the notice's width plus a gap of 8: if the title width were 400 and the notice wanted
    // 250, it would get 200 and the title 192.
    const int width = std::min(kBaseTitleWidth / 2, notice->sizeHint().width());
    notice->setGeometry(kBaseTitleRight - width, title.top(), width, title.height());
    notice->setVisible(show);
    setTitleWidth(show ? kBaseTitleWidth - width - 8 : kBaseTitleWidth);
}

void QOVAStatusBaseView::updateWithDeviceModel(const DeviceInfoModel &model)
{
    // An answer restarts the grace period and clears any notice at once.
    m_sinceAnswer.restart();
    showNotCurrent(false);
    detailViewName()->setStringValue(model.model);
    // Only labels already made are filled; absent optional fields show as empty text.
    if (m_deviceModelLabel)
        m_deviceModelLabel->setStringValue(model.model);
    if (m_deviceNameLabel)
        m_deviceNameLabel->setStringValue(model.device_name);
    if (m_hardwareVersionLabel)
        m_hardwareVersionLabel->setStringValue(model.version_hw.value_or(QString()));
    if (m_softwareVersionLabel)
        m_softwareVersionLabel->setStringValue(model.version_sw);
    if (m_ipAddressLabel)
        m_ipAddressLabel->setStringValue(model.main_ip_address);
    if (m_macAddressLabel)
        m_macAddressLabel->setStringValue(model.main_mac_address);
    if (m_serialNumberLabel)
        m_serialNumberLabel->setStringValue(model.sn.value_or(QString()));

    // Any provision status other than exactly "connected" shows the disconnected text.
    QString provisionText = qtTrId("STRING_DISCONNECTED");

    if (m_deviceDiagnosticLabel) {
        // With a pre-EOL value, the text is "<lifetime> / <pre-EOL>", where the lifetime is empty
        // if absent; without one, it is "N/A".
        const QString code = model.emmc_pre_eol
                                 ? model.emmc_lifetime.value_or(QString()) + QStringLiteral(" / ") + *model.emmc_pre_eol
                                 : QStringLiteral("N/A");
        m_deviceDiagnosticLabel->setStringValue(code);
        QOVAStatusText::fitWidth(m_deviceDiagnosticLabel);
    }

    // The banner is only ever shown by a reply; its close button hides it.
    if (m_warningView && readsAsTrue(model.show_alert.value_or(QString())))
        m_warningView->show();

    if (model.provision_status == QLatin1String("connected")) {
        // The address is shown without the user name and password it may
        // carry.
        const QString url = model.provision_server_info
                                ? model.provision_server_info->provision_server_url.value_or(QString())
                                : QString();
        provisionText = addressWithoutUserInfo(url);
    }
    if (m_provisionServerLabel) {
        m_provisionServerLabel->setStringValue(provisionText);
        QOVAStatusText::fitWidth(m_provisionServerLabel);
    }

    if (m_deviceWifiIcon)
        m_deviceWifiIcon->setImageName(wifiImageForStrength(model.wifi_signal_strength));

    // Only an exact "disconnected" status gets the first colour; any other status, known or not,
    // gets the second.
    if (m_provisionStatusIcon)
        m_provisionStatusIcon->setColorString(model.provision_status == QLatin1String("disconnected")
                                                  ? QStringLiteral("ff0000")
                                                  : QStringLiteral("39d73c"));

    if (m_referenceLabel) {
        QOVAStatusText::setReferenceText(m_referenceLabel, model.model);
    }
}

// ------------------------------------------------------------------ widgets

QOVALabel *QOVAStatusBaseView::label(QPointer<QOVALabel> &slot, const QString &name, int fontType, double size)
{
    // Makes the label once, parented to the page, into the caller's slot. Later calls return the
    // same label, and their name, font and size are ignored.
    if (!slot) {
        slot = new QOVALabel(this);
        slot->setObjectName(name);
        slot->setFont(fontWithSFProDisplay(size, fontType));
        slot->show();
    }
    return slot;
}

QOVALabel *QOVAStatusBaseView::deviceNameBigLabel()
{
    const bool made = m_deviceNameBigLabel;
    QOVALabel *l = label(m_deviceNameBigLabel, QStringLiteral("deviceNameBigLabel"), QOVAFontBoldItalic, 16);
    if (!made)
        l->setMaximumNumberOfLines(1);
    return l;
}

QOVAImageView *QOVAStatusBaseView::deviceWifiIcon()
{
    if (!m_deviceWifiIcon) {
        m_deviceWifiIcon = new QOVAImageView(this);
        m_deviceWifiIcon->setObjectName(QStringLiteral("deviceWifiIcon"));
        m_deviceWifiIcon->show();
    }
    return m_deviceWifiIcon;
}

QWidget *QOVAStatusBaseView::splitLine1()
{
    if (!m_splitLine1) {
        m_splitLine1 = new QWidget(this);
        m_splitLine1->setObjectName(QStringLiteral("splitLine1"));
        m_splitLine1->setAutoFillBackground(true);
        QPalette palette = m_splitLine1->palette();
        palette.setColor(QPalette::Window, colorWithString(QStringLiteral("cbcbcb"), 1.0));
        m_splitLine1->setPalette(palette);
        m_splitLine1->show();
    }
    return m_splitLine1;
}

QOVAImageView *QOVAStatusBaseView::deviceImage()
{
    if (!m_deviceImage) {
        m_deviceImage = new QOVAImageView(this);
        m_deviceImage->setObjectName(QStringLiteral("deviceImage"));
        m_deviceImage->show();
    }
    return m_deviceImage;
}

// A title getter makes its label once with the translated text for key; a value getter keeps its
// label on one line.
#define QOVA_TITLE_LABEL(getter, key)                                                                \
    QOVALabel *QOVAStatusBaseView::getter()                                                          \
    {                                                                                                \
        const bool made = m_##getter;                                                                \
        QOVALabel *l = label(m_##getter, QStringLiteral(#getter), kBaseTitleFontType, kBaseRowFontSize);      \
        if (!made)                                                                                   \
            l->setStringValue(qtTrId(key));                                                          \
        return l;                                                                                    \
    }
#define QOVA_VALUE_LABEL(getter)                                                                     \
    QOVALabel *QOVAStatusBaseView::getter()                                                          \
    {                                                                                                \
        const bool made = m_##getter;                                                                \
        QOVALabel *l = label(m_##getter, QStringLiteral(#getter), kBaseValueFontType, kBaseRowFontSize);      \
        if (!made)                                                                                   \
            QOVAStatusText::showOnOneLine(l);                                                        \
        return l;                                                                                    \
    }

QOVA_TITLE_LABEL(deviceModelTitleLabel, "STRING_DEVICE_MODEL")
QOVA_VALUE_LABEL(deviceModelLabel)
QOVA_TITLE_LABEL(deviceNameTitleLabel, "STRING_DEVICE_NAME")
QOVA_TITLE_LABEL(hardwareVersionTitleLabel, "STRING_HARDWARE_VERSION")
QOVA_VALUE_LABEL(hardwareVersionLabel)
QOVA_TITLE_LABEL(softwareVersionTitleLabel, "STRING_SOFTWARE_VERSION")
QOVA_VALUE_LABEL(softwareVersionLabel)
QOVA_TITLE_LABEL(ipAddressTitleLabel, "STRING_IP_ADDRESS")
QOVA_VALUE_LABEL(ipAddressLabel)
QOVA_TITLE_LABEL(macAddressTitleLabel, "STRING_MAC_ADDRESS")
QOVA_VALUE_LABEL(macAddressLabel)
QOVA_TITLE_LABEL(serialNumberTitleLabel, "STRING_SERIAL_NUMBER")
QOVA_VALUE_LABEL(serialNumberLabel)
QOVA_TITLE_LABEL(provisionServerTitleLabel, "STRING_PROVISION_SERVER")
QOVA_VALUE_LABEL(provisionServerLabel)
QOVA_TITLE_LABEL(referenceTitleLabel, "STRING_REFERENCE")

#undef QOVA_TITLE_LABEL
#undef QOVA_VALUE_LABEL

QOVALabel *QOVAStatusBaseView::deviceNameLabel()
{
    const bool made = m_deviceNameLabel;
    QOVALabel *l = label(m_deviceNameLabel, QStringLiteral("deviceNameLabel"), kBaseValueFontType, kBaseRowFontSize);
    if (!made)
        QOVAStatusText::showOnOneLine(l);
    return l;
}

QOVAStatusDotView *QOVAStatusBaseView::provisionStatusIcon()
{
    if (!m_provisionStatusIcon) {
        m_provisionStatusIcon = new QOVAStatusDotView(this);
        m_provisionStatusIcon->setObjectName(QStringLiteral("provisionStatusIcon"));
        m_provisionStatusIcon->show();
    }
    return m_provisionStatusIcon;
}

QOVALabel *QOVAStatusBaseView::referenceLabel()
{
    const bool made = m_referenceLabel;
    QOVALabel *l = label(m_referenceLabel, QStringLiteral("referenceLabel"), kBaseValueFontType, kBaseRowFontSize);
    if (!made) {
        l->setTextColor(colorWithString(QStringLiteral("#2d7baa"), 1.0));
        l->setLineBreakMode(QOVALabel::ByCharWrapping);
        l->setMaximumNumberOfLines(1);
    }
    return l;
}

// qtTrId returns the id itself when no translation exists, so the English text stands in when the
// lookup gives back the key or nothing.
QOVALabel *QOVAStatusBaseView::deviceDiagnosticTitileLable()
{
    const bool made = m_deviceDiagnosticTitileLable;
    QOVALabel *l = label(m_deviceDiagnosticTitileLable, QStringLiteral("deviceDiagnosticTitileLable"), kBaseTitleFontType,
                         kBaseRowFontSize);
    if (!made) {
        const QString text = qtTrId("STRING_DEVICE_DIAGNOSTIC_CODE");
        l->setStringValue(text == QLatin1String("STRING_DEVICE_DIAGNOSTIC_CODE") || text.isEmpty()
                              ? QStringLiteral("Device Diagnostic Code:")
                              : text);
    }
    return l;
}

QOVALabel *QOVAStatusBaseView::deviceDiagnosticLabel()
{
    const bool made = m_deviceDiagnosticLabel;
    QOVALabel *l =
        label(m_deviceDiagnosticLabel, QStringLiteral("deviceDiagnosticLabel"), kBaseValueFontType, kBaseRowFontSize);
    if (!made) {
        l->setLineBreakMode(QOVALabel::ByCharWrapping);
        l->setMaximumNumberOfLines(1);
    }
    return l;
}

QOVAStatusWarningView *QOVAStatusBaseView::warningView()
{
    // Made hidden, with the page as its delegate; only a reply shows it.
    if (!m_warningView) {
        m_warningView = new QOVAStatusWarningView(this);
        m_warningView->setObjectName(QStringLiteral("warningView"));
        m_warningView->setWarningViewDelegate(this);
        m_warningView->hide();
    }
    return m_warningView;
}

// ------------------------------------------------------------------ layout helpers

QOVALabel *QOVAStatusBaseView::makeTitleLabel(const char *key)
{
    // Unlike the getters, this makes a new label on each call and keeps no slot; the key is both
    // its object name and its translation id.
    auto *l = new QOVALabel(this);
    l->setObjectName(QLatin1String(key));
    l->setFont(fontWithSFProDisplay(kBaseRowFontSize, kBaseTitleFontType));
    l->setStringValue(qtTrId(key));
    l->show();
    return l;
}

QOVALabel *QOVAStatusBaseView::makeValueLabel()
{
    auto *l = new QOVALabel(this);
    l->setFont(fontWithSFProDisplay(kBaseRowFontSize, kBaseValueFontType));
    QOVAStatusText::showOnOneLine(l);
    l->show();
    return l;
}

// A screen reader reads the page's texts in the order of its children (the
// order they were made in, as the getters were first called): each row
// placed goes after those placed before it, its title before its value, so
// that the page is read as it is seen, each value beside its title.
static void readNext(QWidget *widget)
{
    if (widget)
        widget->raise();
}

// Returns the top of the next row. Example: a top of 100 with a row height of 30 returns 130. A
// null value places the title alone.
int QOVAStatusBaseView::placeRow(QOVALabel *title, QWidget *value, int top, int titleWidth, int valueWidth)
{
    title->setGeometry(kBaseTitleLeft, top, titleWidth, m_rowHeight);
    readNext(title);
    if (value) {
        value->setGeometry(kBaseValueLeft, top, valueWidth, m_rowHeight);
        readNext(value);
    }
    return top + m_rowHeight;
}

int QOVAStatusBaseView::placeProvisionRow(int top, int titleWidth)
{
    provisionServerTitleLabel()->setGeometry(kBaseTitleLeft, top, titleWidth, m_rowHeight);
    // The 12-pixel dot is centred in the row: with a row height of 30 its top is top + 9.
    provisionStatusIcon()->setGeometry(kBaseValueLeft, top + (m_rowHeight - 12) / 2, 12, 12);
    // The text starts 5 past the dot, at x 217, with zero width; fitWidth then sizes it to its
    // text.
    provisionServerLabel()->setGeometry(kBaseValueLeft + 12 + 5, top, 0, m_rowHeight);
    for (QWidget *widget : {static_cast<QWidget *>(provisionServerTitleLabel()),
                            static_cast<QWidget *>(provisionStatusIcon()),
                            static_cast<QWidget *>(provisionServerLabel())})
        readNext(widget);
    QOVAStatusText::fitWidth(provisionServerLabel());
    return top + m_rowHeight;
}
