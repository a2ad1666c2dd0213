/*
 * Shows a join dialog for one named network with a known encryption type. It asks for a password
 * unless the network is open, and the user can switch on static IPv4 addressing. The constructor
 * picks the title and layout from isOpenNetwork, and all widgets sit at fixed positions on the
 * content view. The advanced checkbox shows a DHCP/Static pop-up, choosing Static shows five
 * address rows, and each step sets the window to kHeight, kDhcpHeight or kStaticHeight. Password,
 * IP and gateway edits end in checkButtonStatus. Join sends the record built by joinRecord to the
 * delegate.
 */
#include "QOVAWiFiSimpleWindow.h"

#include "QOVANetworkPopUp.h"
#include "QOVANetworkStyle.h"

#include "log/log.h"

#include "QOVAButton.h"
#include "QOVAFont.h"
#include "QOVAAccessibility.h"
#include "QOVALabel.h"
#include "QOVAPopUpButton.h"
#include "QOVATextField.h"

#include <QCheckBox>

namespace {

// These are the tags of the two addressing entries; isStatic and selectDHCPButton compare against
// the static tag.
enum SimpleWindowAddressTag { kSimpleWindowDhcpTag = 0, kSimpleWindowStaticTag = 1 };
constexpr int kSimpleWindowLabelWidth = 178;
constexpr int kSimpleWindowRowLabelHeight = 14;

} // namespace

QOVAWiFiSimpleWindow::QOVAWiFiSimpleWindow(double width, double height, const QString &wifiName,
                                           const QString &encryptionType)
    : QOVAWifiBaseWindow(width, height)
    , m_ssid(wifiName)
    , m_encryptionType(encryptionType)
{
    if (isOpenNetwork()) {
        setTitleText(wifiName);
    } else {
        setTitleText(qtTrId("STRING_WIFI_NETWORK") + QStringLiteral(" \"") + wifiName + QStringLiteral("\" ")
                     + qtTrId("STRING_REQUIRE_PASSWORD"));
    }
    layoutWindow();
    // An open network needs nothing typed and starts on DHCP, so Join is enabled at once;
    // checkButtonStatus would give the same result.
    if (isOpenNetwork())
        formatButton(m_joinButton, true, true);
}

void QOVAWiFiSimpleWindow::layoutWindow()
{
    QWidget *content = contentView();
    const QFont font13 = fontWithSFProDisplay(13, QOVAFontRegular);
    const QFont font12 = fontWithSFProDisplay(12, QOVAFontRegular);

    // boxTop is the checkbox's top. For a password network the text view spans 87 to 108, so
    // boxTop is 108 + 1 + 15 = 124. For an open network it is fixed at 145.
    int boxTop = 0;
    if (isOpenNetwork()) {
        // Only one branch creates its widgets: the security label for open networks, or the
        // password label and view otherwise. checkButtonStatus and joinRecord test m_pwdTextView
        // before using it.
        m_securityLabel = new QOVALabel(content);
        m_securityLabel->setFont(font13);
        m_securityLabel->setTextColor(Qt::black);
        m_securityLabel->setStringValue(qtTrId("STRING_SECURITY") + QStringLiteral("  ") + qtTrId("STRING_NONE"));
        m_securityLabel->setGeometry(114, 108, 256, 18);
        boxTop = 145;
    } else {
        m_passwordLabel = qovanet::rowLabel(content, qtTrId("STRING_PASSWORD_FIELD"), font13);
        m_passwordLabel->setGeometry(0, 91, kSimpleWindowLabelWidth, 18);
        m_pwdTextView = new QOVASecureTextView(content);
        m_pwdTextView->setSecureDelegate(this);
        QOVAAccessibility::setLabel(m_pwdTextView, m_passwordLabel);
        m_pwdTextView->setGeometry(194, 91 + 9 - 2 - 11, 200, 22);
        boxTop = m_pwdTextView->geometry().bottom() + 1 + 15;
    }

    m_advancedButton = new QCheckBox(qtTrId("STRING_SHOW_ADVANCED_SETTINGS"), content);
    m_advancedButton->setFont(font12);
    m_advancedButton->setGeometry(isOpenNetwork() ? 160 : 194, boxTop, 220, 15);
    connect(m_advancedButton, &QCheckBox::clicked, this, [this] { shouldShowAdvancedSettings(); });

    m_dhcpUpButton = new QOVAPopUpButton(content);
    qovanet::addItem(m_dhcpUpButton, QStringLiteral("DHCP"), kSimpleWindowDhcpTag);
    qovanet::addItem(m_dhcpUpButton, qtTrId("STRING_STASTICS"), kSimpleWindowStaticTag);
    m_dhcpUpButton->selectItemAtIndex(0);
    // The pop-up sits 31 below the checkbox top, for example at 155 for a password network.
    const int popupTop = boxTop + 15 + 16;
    m_dhcpUpButton->setGeometry(194, popupTop, 202, 18);
    m_dhcpUpButton->hide();
    connect(m_dhcpUpButton, &QOVAPopUpButton::chosen, this, [this] { selectDHCPButton(); });

    m_dhcpLabel = qovanet::rowLabel(content, qtTrId("STRING_IPSETTINGS_FIELD"), font12);
    // The label sits 4 below the pop-up top, at 159 to 172 in the password case.
    m_dhcpLabel->setGeometry(0, popupTop + 9 + 2 - 7, kSimpleWindowLabelWidth, kSimpleWindowRowLabelHeight);
    m_dhcpLabel->hide();
    QOVAAccessibility::setLabel(m_dhcpUpButton, m_dhcpLabel);

    // Each row holds the address of the member that receives its field, so one loop both creates
    // and stores the five fields.
    struct StaticRow {
        const char *key;
        QOVATextField **field;
    };
    // The window's own row texts, each with its letter.
    const StaticRow rows[] = {{"STRING_IP_ADDRESS_FIELD", &m_ipTextField},
                              {"STRING_GATEWAY_FIELD", &m_gatewayField},
                              {"STRING_SUBNET_MASK_FIELD", &m_maskTextField},
                              {"STRING_DNS_ADDRESS1_FIELD", &m_dnsTextField},
                              {"STRING_DNS_ADDRESS2_FIELD", &m_dns2TextField}};
    // Each row adds 18 of gap and then 14 of label height. In the password case the rows start at
    // 191, 223, 255 and so on, and each field sits 1 above its label.
    int labelTop = m_dhcpLabel->geometry().bottom() + 1;
    for (const StaticRow &row : rows) {
        labelTop += 18;
        QOVALabel *label = qovanet::rowLabel(content, qtTrId(row.key), font12);
        label->setGeometry(0, labelTop, kSimpleWindowLabelWidth, kSimpleWindowRowLabelHeight);
        auto *field = new QOVATextField(content);
        field->setGeometry(194, labelTop + 7 - 8, 200, 16);
        *row.field = field;
        QOVAAccessibility::setLabel(field, label);
        // The labels are kept so that setStaticRowsHidden can show or hide them with the fields.
        m_staticLabels << label;
        labelTop += kSimpleWindowRowLabelHeight;
    }
    // Of the address fields, only the IP address takes part in the Join rule.
    connect(m_ipTextField, &QLineEdit::textEdited, this, [this] { checkButtonStatus(); });
    connect(m_gatewayField, &QLineEdit::textEdited, this, [this] { checkButtonStatus(); });
    // The static rows stay hidden until Static is chosen in the pop-up.
    setStaticRowsHidden(true);

    m_joinButton = new QOVAButton(content);
    m_joinButton->setQovaButtonType(0);
    m_joinButton->setTextString(qtTrId("STRING_JOIN"));
    m_cancelButton = new QOVAButton(content);
    m_cancelButton->setQovaButtonType(0);
    m_cancelButton->setTextString(qtTrId("STRING_CANCEL"));
    setButtonRole(m_cancelButton, ButtonRole::Reject);
    formatButton(m_joinButton, false, false);
    formatButton(m_cancelButton, true, false);
    connect(m_joinButton, &QOVAButton::clicked, this, [this] { joinNetwork(); });
    connect(m_cancelButton, &QOVAButton::clicked, this, [this] { cancelConnect(); });
    placeButtons();
}

void QOVAWiFiSimpleWindow::placeButtons()
{
    // There is nothing to place until layoutWindow has created the buttons.
    if (!m_joinButton)
        return;
    // This uses the same button geometry as the other join windows: a shared width of at least 67,
    // placed from the bottom-right corner.
    const double buttonWidth = qMax(67.0, qMax(m_joinButton->textLength(), m_cancelButton->textLength()));
    const double buttonTop = height() - 19.5 - 19;
    const double joinX = width() - 20.5 - buttonWidth;
    m_joinButton->setGeometry(qRound(joinX), qRound(buttonTop), qRound(buttonWidth), 19);
    m_cancelButton->setGeometry(qRound(joinX - 15 - buttonWidth), qRound(buttonTop), qRound(buttonWidth), 19);
}

void QOVAWiFiSimpleWindow::resizeEvent(QResizeEvent *event)
{
    QOVAWifiBaseWindow::resizeEvent(event);
    placeButtons();
}

void QOVAWiFiSimpleWindow::setStaticRowsHidden(bool hidden)
{
    for (QOVALabel *label : m_staticLabels)
        label->setHidden(hidden);
    for (QOVATextField *field : {m_ipTextField, m_gatewayField, m_maskTextField, m_dnsTextField, m_dns2TextField})
        field->setHidden(hidden);
}

bool QOVAWiFiSimpleWindow::isStatic() const
{
    // A Static choice counts only while the advanced box is ticked.
    return m_advancedButton->isChecked() && qovanet::selectedTag(m_dhcpUpButton) == kSimpleWindowStaticTag;
}

void QOVAWiFiSimpleWindow::shouldShowAdvancedSettings()
{
    const bool on = m_advancedButton->isChecked();
    m_dhcpUpButton->setVisible(on);
    m_dhcpLabel->setVisible(on);
    // Showing the settings opens room for the pop-up only. Hiding them also hides the address rows
    // and returns the pop-up to DHCP, so the next opening starts on DHCP.
    if (on) {
        adjustToSize(kWidth, kDhcpHeight);
    } else {
        adjustToSize(kWidth, kHeight);
        setStaticRowsHidden(true);
        qovanet::selectTag(m_dhcpUpButton, kSimpleWindowDhcpTag);
    }
    checkButtonStatus();
}

void QOVAWiFiSimpleWindow::selectDHCPButton()
{
    const bool isStaticItem = qovanet::selectedTag(m_dhcpUpButton) == kSimpleWindowStaticTag;
    setStaticRowsHidden(!isStaticItem);
    // Static needs the tallest window to fit the five address rows.
    adjustToSize(kWidth, isStaticItem ? kStaticHeight : kDhcpHeight);
    checkButtonStatus();
}

bool QOVAWiFiSimpleWindow::checkButtonStatus()
{
    // A password network needs a non-empty password.
    const bool passwordOk = isOpenNetwork() || (m_pwdTextView && !m_pwdTextView->passwordString().isEmpty());
    // Static addressing also needs an IP address. For example, with a password typed, Static
    // chosen and an empty IP field, Join stays off.
    const bool enabled = passwordOk && (!isStatic() || !m_ipTextField->text().isEmpty());
    formatButton(m_joinButton, enabled, enabled);
    if (enabled)
        QOVA_LOG(INFO, UI, "Now The Join WiFi Button Can Be Taped!");
    else
        QOVA_LOG(INFO, UI, "Now The Join WiFi Button Can Not Be Taped!");
    return enabled;
}

void QOVAWiFiSimpleWindow::secureTextViewTextChange(QOVASecureTextView *, QLineEdit *)
{
    checkButtonStatus();
}

QJsonObject QOVAWiFiSimpleWindow::joinRecord() const
{
    qovanet::JoinAddress address;
    // All five address fields are copied whatever the mode; the dhcp flag records which mode is
    // chosen.
    address.dhcp = !isStatic();
    address.ipAddress = m_ipTextField->text();
    address.subnetMask = m_maskTextField->text();
    address.gateway = m_gatewayField->text();
    address.dns1 = m_dnsTextField->text();
    address.dns2 = m_dns2TextField->text();
    // An open network has no password view and sends an empty password.
    const QString password = m_pwdTextView ? m_pwdTextView->passwordString() : QString();
    return qovanet::simpleJoinRecord(m_ssid, password, m_encryptionType, address);
}

void QOVAWiFiSimpleWindow::joinNetwork()
{
    // Clicks on a disabled Join do nothing, so the window only closes when the rule holds.
    if (m_joinButton->disabled())
        return;
    orderOut();
    const QJsonObject record = joinRecord();
    if (QOVAWiFiSimpleWindowDelegate *delegate = m_delegate.get())
        delegate->connectSimpleWifiWithUserpassword(record);
}

// Cancel tells the delegate first and then closes the window.
void QOVAWiFiSimpleWindow::cancelConnect()
{
    if (QOVAWiFiSimpleWindowDelegate *delegate = m_delegate.get())
        delegate->cancelConnect();
    orderOut();
}
