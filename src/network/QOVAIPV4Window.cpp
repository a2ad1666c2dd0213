/*
 * Builds an IPv4 settings form in layoutContent, fills it from the device's reported model in
 * setupUIControl, and hands the edited settings to the delegate on Join. The DNS rows sit either
 * under the gateway row (static) or in the address row's place (DHCP). m_dnsTop is their single
 * top, shared by placeRows, setErrorShown and the animation in moveDNSRows. Shown error lines push
 * the rows beneath them down. On Join the static fields are checked in the order address, mask,
 * gateway, and any control left as first shown sends the device's own reported value.
 */
#include "QOVAIPV4Window.h"

#include "QOVAAccessibility.h"

#include "QOVANetworkPopUp.h"
#include "QOVANetworkStyle.h"

#include "IPV4SettingModel.h"
#include "platform/TimeScale.h"

#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"
#include "QOVAPopUpButton.h"
#include "QOVATextField.h"

#include <QRegularExpression>
#include <QVariantAnimation>
#include <QtMath>

#include <arpa/inet.h>

namespace {

// Rows: labels 128 x 15 at the left edge; fields 195 x 18, 19 right of the
// label; each row 16 below the label above (39 under a shown error line, 42
// under the gateway's).
constexpr double kIpv4LabelWidth = 128;
constexpr double kIpv4LabelHeight = 15;
constexpr double kIpv4FieldWidth = 195;
constexpr double kIpv4FieldHeight = 18;
constexpr double kIpv4Gap = 16;
constexpr double kIpv4GapUnderError = 39;
constexpr double kIpv4GapUnderGatewayError = 42;
constexpr double kIpv4MethodTop = 14 + 72 + 16;   // 16 below the header picture

// Rounds each coordinate to the nearest pixel, e.g. 332.5 becomes 333.
QRect ipv4Rect(double x, double y, double w, double h)
{
    return QRect(qRound(x), qRound(y), qRound(w), qRound(h));
}

} // namespace

QOVAIPV4Window::QOVAIPV4Window(double width, double height, std::shared_ptr<const IPV4SettingModel> model)
    : QOVAWifiBaseWindow(width, height)
    , m_animationMs(platform::scaledMs(500))
{
    // Put together, named and filled before it shows: a screen reader
    // hears it once, as it shows, holding what the device reported.
    qovanet::QuietInside unshown(this);
    setTitleText(qtTrId("STRING_IPV4_NETWORK"));
    wifiImageView()->setImageName(QStringLiteral("ethernet"));
    layoutContent();
    // Must follow layoutContent: it fills the fields and adds the pop-up items that layoutContent
    // creates.
    setupUIControl(model);
}

void QOVAIPV4Window::layoutContent()
{
    QWidget *content = contentView();
    m_subTitle = new QOVALabel(content);
    m_subTitle->setStringValue(qtTrId("STRING_IPV4_NETWORKSETTING_SUBTITLE"));
    m_subTitle->setFont(systemFontOfSize(13));
    m_subTitle->setTextColor(colorWithString(QStringLiteral("252525"), 1.0));
    const QRect title = titleLabel()->geometry();
    // bottom() is the title's last pixel row, so the subtitle starts 14 pixels below it.
    m_subTitle->setGeometry(144, title.bottom() + 1 + 13, 256, 30);

    const QFont labelFont = fontWithSFProDisplay(13, QOVAFontRegular);
    m_methodLabel = qovanet::rowLabel(content, qtTrId("METHOD"), labelFont);
    // (Its items come with what the device reported: setupUIControl.)
    m_methodPopup = new QOVAPopUpButton(content);
    connect(m_methodPopup, &QOVAPopUpButton::chosen, this, [this] { handleMethodBtn(); });
    QOVAAccessibility::setLabel(m_methodPopup, m_methodLabel);

    // The window's own texts, each with a letter of its own (Alt and the
    // letter reach the field); the shared row texts carry none.
    const char *keys[RowCount] = {"STRING_IP_ADDRESS_FIELD",   "STRING_SUBNET_MASK_FIELD",
                                  "STRING_GATEWAY_FIELD",      "STRING_DNS_ADDRESS1_FIELD",
                                  "STRING_DNS_ADDRESS2_FIELD", "STRING_SEARCH_DOMAINS_FIELD"};
    // Only the three address rows get tags. The DNS and domain fields keep tag 0, so
    // controlTextDidChange maps them to -1 and they never touch an error line.
    const int tags[RowCount] = {TagIPAddress, TagSubnetMask, TagGateway, 0, 0, 0};
    for (int row = 0; row < RowCount; ++row) {
        m_rowLabels[row] = qovanet::rowLabel(content, qtTrId(keys[row]), labelFont);
        auto *field = new QOVATextField(content);
        field->setTag(tags[row]);
        // QLineEdit emits textEdited for user edits only, not for setText.
        connect(field, &QLineEdit::textEdited, this, [this, field] { controlTextDidChange(field); });
        m_fields[row] = field;
        QOVAAccessibility::setLabel(field, m_rowLabels[row]);
    }
    // Three error lines, indexed 0 to 2 to match RowIP, RowMask and RowGateway.
    for (auto &error : m_errorLabels) {
        error = new QOVALabel(content);
        error->setStringValue(qtTrId("STRING_INVALIDDATA_INPUT"));
        error->setAlignment(QOVALabel::AlignLeft);
        error->setFont(systemFontOfSize(13));
        error->setTextColor(colorWithString(QStringLiteral("d0021b"), 1.0));
        error->setMaximumNumberOfLines(1);
        error->hide();
    }
    // Kept hidden until setupUIControl calls hiddenUIControl, which shows them under static.
    for (int row : {RowIP, RowMask, RowGateway}) {
        m_rowLabels[row]->hide();
        m_fields[row]->hide();
    }

    m_cancelButton = new QOVAButton(content);
    m_cancelButton->setTextString(qtTrId("STRING_CANCEL"));
    setButtonRole(m_cancelButton, ButtonRole::Reject);
    m_joinButton = new QOVAButton(content);
    m_joinButton->setTextString(qtTrId("STRING_JOIN"));
    formatButton(m_cancelButton, true, false);
    formatButton(m_joinButton, true, true);
    connect(m_cancelButton, &QOVAButton::clicked, this, [this] { cancelConnect(); });
    connect(m_joinButton, &QOVAButton::clicked, this, [this] { joinNetwork(); });
    // Both buttons share one width: the wider title, but at least 67.
    const double buttonWidth = qMax(67.0, qMax(m_cancelButton->textLength(), m_joinButton->textLength()));
    const double w = windowSize().width();
    const double h = windowSize().height();
    // With a 420-wide window and 67-wide buttons, Join is at x 332.5 (drawn at 333) and Cancel 15
    // further left at 250.5 (drawn at 251), 19.5 above the bottom.
    m_joinButton->setGeometry(ipv4Rect(w - 20.5 - buttonWidth, h - 19.5 - 19, buttonWidth, 19));
    m_cancelButton->setGeometry(ipv4Rect(w - 20.5 - buttonWidth - 15 - buttonWidth, h - 19.5 - 19, buttonWidth, 19));

    // m_dnsUnderGateway is still false here, so the DNS rows start in the address row's place;
    // setupUIControl recomputes this.
    m_dnsTop = dnsTargetTop();
    placeRows(m_dnsTop);
}

// The DNS rows' resting top for the current method and error lines. With no errors: address row at
// 133, mask at 164, gateway at 195, DNS at 226. An address error moves the mask row to 187, and
// every row below it by the same 23.
double QOVAIPV4Window::dnsTargetTop() const
{
    const double ipTop = kIpv4MethodTop + kIpv4LabelHeight + kIpv4Gap;
    const double maskTop = ipTop + kIpv4LabelHeight + (m_errorShown[0] ? kIpv4GapUnderError : kIpv4Gap);
    const double gatewayTop = maskTop + kIpv4LabelHeight + (m_errorShown[1] ? kIpv4GapUnderError : kIpv4Gap);
    // Under DHCP the DNS rows take the address row's top of 133, whatever errors are flagged.
    if (!m_dnsUnderGateway)
        return kIpv4MethodTop + kIpv4LabelHeight + kIpv4Gap;
    return gatewayTop + kIpv4LabelHeight + (m_errorShown[2] ? kIpv4GapUnderGatewayError : kIpv4Gap);
}

void QOVAIPV4Window::placeRows(double dnsTop)
{
    // Each control is centred on its label's height: 18 against 15 puts the control 1.5 above the
    // label's top.
    auto placeRow = [](QOVALabel *label, QWidget *control, double top, double controlX, double controlWidth) {
        label->setGeometry(ipv4Rect(0, top, kIpv4LabelWidth, kIpv4LabelHeight));
        control->setGeometry(ipv4Rect(controlX, top - (kIpv4FieldHeight - kIpv4LabelHeight) / 2, controlWidth, kIpv4FieldHeight));
    };
    placeRow(m_methodLabel, m_methodPopup, kIpv4MethodTop, kIpv4LabelWidth + 16, 200);
    const double fieldX = kIpv4LabelWidth + 19;
    double top = kIpv4MethodTop + kIpv4LabelHeight + kIpv4Gap;
    for (int row : {RowIP, RowMask, RowGateway}) {
        placeRow(m_rowLabels[row], m_fields[row], top, fieldX, kIpv4FieldWidth);
        const bool gateway = row == RowGateway;
        // Under its field, the gateway's under its label.
        const double errorTop = gateway ? top + kIpv4LabelHeight + 7
                                         : top - (kIpv4FieldHeight - kIpv4LabelHeight) / 2 + kIpv4FieldHeight + 7;
        m_errorLabels[row]->setGeometry(ipv4Rect(144, errorTop, kIpv4FieldWidth, kIpv4LabelHeight));
        top += kIpv4LabelHeight + (m_errorShown[row] ? kIpv4GapUnderError : kIpv4Gap);
    }
    // The DNS rows use the top they are given, not the running one, so the animation can move them
    // on their own. The address rows are placed whether shown or not.
    top = dnsTop;
    for (int row : {RowDNS1, RowDNS2, RowDomain}) {
        placeRow(m_rowLabels[row], m_fields[row], top, fieldX, kIpv4FieldWidth);
        top += kIpv4LabelHeight + kIpv4Gap;
    }
}

void QOVAIPV4Window::setupUIControl(std::shared_ptr<const IPV4SettingModel> model)
{
    // Any nonzero dhcp counts as DHCP; a null model opens on static.
    const bool dhcp = model && qint64(model->dhcp) != 0;
    if (model) {
        // Kept so that ipv4Dictionary can send back the reported value of every key left
        // untouched.
        m_record = model->toJSONObject();
        // The name servers are the device's under either method: switching
        // the method keeps them.
        m_dhcpModel.domain = m_staticModel.domain = model->dns_domain;
        m_dhcpModel.dns1 = m_staticModel.dns1 = model->dns1;
        m_dhcpModel.dns2 = m_staticModel.dns2 = model->dns2;
    }
    if (dhcp) {
        m_fields[RowDNS1]->setStringValue(m_dhcpModel.dns1);
        m_fields[RowDNS2]->setStringValue(m_dhcpModel.dns2);
        m_fields[RowDomain]->setStringValue(m_dhcpModel.domain);
        m_dnsUnderGateway = false;
    } else {
        // The address values are taken only from a device on static. Under DHCP, m_staticModel
        // holds only the DNS values, so switching to static shows empty address fields.
        if (model) {
            m_staticModel.subnetMask = model->mask;
            m_staticModel.gateway = model->gateway;
            m_staticModel.ipAddress = model->main_ip_address;
        }
        fillFields(m_staticModel);
        m_dnsUnderGateway = true;
    }
    // The device's current method first, the other second; the first selected.
    const int current = dhcp ? MethodDHCP : MethodStatic;
    const int other = dhcp ? MethodStatic : MethodDHCP;
    // Each item carries its Method value as a tag, which isStaticSelected reads back through
    // selectedTag.
    qovanet::addItem(m_methodPopup, qtTrId(current == MethodDHCP ? "STRING_DHCP" : "STRING_STASTICS"), current);
    qovanet::addItem(m_methodPopup, qtTrId(other == MethodDHCP ? "STRING_DHCP" : "STRING_STASTICS"), other);
    m_methodPopup->selectItemAtIndex(0);
    // Recomputed now that m_dnsUnderGateway matches the reported method.
    m_dnsTop = dnsTargetTop();
    placeRows(m_dnsTop);
    hiddenUIControl(dhcp);
    // What the rows show now, the address rows also while DHCP hides them.
    m_shown = controlsDictionary();
    // Inserted by hand because controlsDictionary leaves the address keys out under DHCP. This
    // lets ipv4Dictionary compare either form.
    m_shown.insert(QStringLiteral("main_ip_address"), m_fields[RowIP]->stringValue());
    m_shown.insert(QStringLiteral("mask"), m_fields[RowMask]->stringValue());
    m_shown.insert(QStringLiteral("gateway"), m_fields[RowGateway]->stringValue());
}

void QOVAIPV4Window::fillFields(const StaticModel &values)
{
    m_fields[RowIP]->setStringValue(values.ipAddress);
    m_fields[RowMask]->setStringValue(values.subnetMask);
    m_fields[RowGateway]->setStringValue(values.gateway);
    m_fields[RowDNS1]->setStringValue(values.dns1);
    m_fields[RowDNS2]->setStringValue(values.dns2);
    m_fields[RowDomain]->setStringValue(values.domain);
}

void QOVAIPV4Window::hiddenUIControl(bool hidden)
{
    for (int row : {RowIP, RowMask, RowGateway}) {
        m_rowLabels[row]->setVisible(!hidden);
        m_fields[row]->setVisible(!hidden);
    }
    // Clears all three error lines, each one re-placing the rows.
    for (int i = 0; i < 3; ++i)
        setErrorShown(i, false);
}

void QOVAIPV4Window::setErrorShown(int index, bool shown)
{
    // index must be 0, 1 or 2, as the arrays hold three entries.
    m_errorShown[index] = shown;
    m_errorLabels[index]->setVisible(shown);
    // Rows beneath move down by the line, or back up.
    if (!m_animation || m_animation->state() != QAbstractAnimation::Running)
        m_dnsTop = dnsTargetTop();
    placeRows(m_dnsTop);
}

bool QOVAIPV4Window::isStaticSelected() const
{
    return qovanet::selectedTag(m_methodPopup) == MethodStatic;
}

void QOVAIPV4Window::moveDNSRows(std::function<void()> completion)
{
    // A stopped animation never emits finished, which comes only when it reaches its end, so its
    // completion is dropped. DeleteWhenStopped then deletes it, and m_animation becomes null.
    if (m_animation)
        m_animation->stop();
    // Starts from where the rows stand now, so an interrupted move continues from there rather
    // than jumping.
    const double from = m_dnsTop;
    const double to = dnsTargetTop();
    // A zero or negative duration moves the rows and runs the completion at once.
    if (m_animationMs <= 0) {
        m_dnsTop = to;
        placeRows(m_dnsTop);
        completion();
        return;
    }
    auto *animation = new QVariantAnimation(this);
    m_animation = animation;
    animation->setDuration(m_animationMs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_dnsTop = value.toDouble();
        placeRows(m_dnsTop);
    });
    connect(animation, &QAbstractAnimation::finished, this, [this, to, completion] {
        m_dnsTop = to;
        placeRows(m_dnsTop);
        completion();
    });
    // Deleted when it finishes or is stopped; the QPointer then reads null.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void QOVAIPV4Window::handleMethodBtn()
{
    if (isStaticSelected()) {
        // Set before moveDNSRows so that dnsTargetTop gives the new target. Changing the shown
        // rows and refilling the fields waits for the completion. Switching to static refills
        // every field from m_staticModel, dropping any edits.
        m_dnsUnderGateway = true;
        moveDNSRows([this] {
            hiddenUIControl(false);
            fillFields(m_staticModel);
            m_fields[RowIP]->selectCurrentTextView();
        });
    } else {
        m_dnsUnderGateway = false;
        moveDNSRows([this] {
            hiddenUIControl(true);
            m_fields[RowDNS1]->setStringValue(m_dhcpModel.dns1);
            m_fields[RowDNS2]->setStringValue(m_dhcpModel.dns2);
            m_fields[RowDomain]->setStringValue(m_dhcpModel.domain);
        });
    }
    // Runs at once, before the completion, from the newly selected method.
    checkButtonStatus();
}

void QOVAIPV4Window::checkButtonStatus()
{
    // DHCP can always join; static needs a non-empty address, which is checked further only on
    // Join.
    const bool enabled = !isStaticSelected() || !m_fields[RowIP]->stringValue().isEmpty();
    formatButton(m_joinButton, enabled, enabled);
}

void QOVAIPV4Window::controlTextDidChange(QOVATextField *field)
{
    checkButtonStatus();
    const int index = field->tag() == TagIPAddress ? 0 : field->tag() == TagSubnetMask ? 1
                                                      : field->tag() == TagGateway  ? 2
                                                                                    : -1;
    if (index >= 0 && m_errorShown[index])
        setErrorShown(index, false);
}

bool QOVAIPV4Window::isValidIPAddress(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    in_addr address{};
    if (inet_pton(AF_INET, utf8.constData(), &address) != 1)
        return false;
    // A text inet_pton takes ends in a plain decimal part.
    return text.section(QLatin1Char('.'), 3, 3).toInt() != 0;
}

bool QOVAIPV4Window::validateNetMask(const QString &text)
{
    static const QRegularExpression mask(QRegularExpression::anchoredPattern(QStringLiteral(
        "^(254|252|248|240|224|192|128)\\.0\\.0\\.0|255\\.(254|252|248|240|224|192|128|0)\\.0\\.0|"
        "255\\.255\\.(254|252|248|240|224|192|128|0)\\.0|255\\.255\\.255\\.(254|252|248|240|224|192|128|0)$")));
    return mask.match(text).hasMatch();
}

QJsonObject QOVAIPV4Window::ipv4Dictionary() const
{
    // A control that still holds what it showed at first leaves the
    // device's value as the device reported it.
    QJsonObject settings = controlsDictionary();
    // Only the keys of the method now selected are checked. A reported value replaces the
    // control's only where the control still equals m_shown and the device reported that key; it
    // keeps the reported JSON type.
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        const QJsonValue reported = m_record.value(it.key());
        if (it.value() == m_shown.value(it.key()) && !reported.isUndefined())
            it.value() = it.key() == QLatin1String("dhcp") ? QJsonValue(reported.toDouble() != 0 ? 1 : 0) : reported;
    }
    return settings;
}

QJsonObject QOVAIPV4Window::controlsDictionary() const
{
    QJsonObject settings;
    if (isStaticSelected()) {
        settings.insert(QStringLiteral("main_ip_address"), m_fields[RowIP]->stringValue());
        settings.insert(QStringLiteral("mask"), m_fields[RowMask]->stringValue());
        settings.insert(QStringLiteral("gateway"), m_fields[RowGateway]->stringValue());
    }
    settings.insert(QStringLiteral("dns1"), m_fields[RowDNS1]->stringValue());
    settings.insert(QStringLiteral("dns2"), m_fields[RowDNS2]->stringValue());
    settings.insert(QStringLiteral("dns_domain"), m_fields[RowDomain]->stringValue());
    // Inserted as an int, so dhcp is a JSON number, while every other value is the field's text.
    settings.insert(QStringLiteral("dhcp"), isStaticSelected() ? 0 : 1);
    return settings;
}

void QOVAIPV4Window::joinNetwork()
{
    if (isStaticSelected()) {
        // Checks stop at the first failure. That failure's error line is shown and the lines below
        // it are cleared, so at most one new error appears per Join.
        if (!isValidIPAddress(m_fields[RowIP]->stringValue())) {
            setErrorShown(1, false);
            setErrorShown(2, false);
            setErrorShown(0, true);
            return;
        }
        if (!validateNetMask(m_fields[RowMask]->stringValue())) {
            setErrorShown(2, false);
            setErrorShown(1, true);
            return;
        }
        if (!isValidIPAddress(m_fields[RowGateway]->stringValue())) {
            setErrorShown(2, true);
            return;
        }
    }
    const QJsonObject settings = ipv4Dictionary();
    // The delegate is held weakly; with none set, Join just closes the window.
    if (QOVAIPV4WindowDelegate *delegate = m_delegate.get())
        delegate->connectNetwork(settings);
    closeQuietly();
}

void QOVAIPV4Window::cancelConnect()
{
    // Closed before restartTimer, so the opener resumes polling only once the window is gone.
    closeQuietly();
    if (QOVAIPV4WindowDelegate *delegate = m_delegate.get())
        delegate->restartTimer();
}

void QOVAIPV4Window::closeQuietly()
{
    // The window's going is told, and the focus that comes back; its
    // controls go unheard with it.
    qovanet::QuietInside closing(this);
    orderOut();
}
