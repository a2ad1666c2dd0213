/*
 * Collects 802.1X (EAP) credentials for one named network and passes them to a delegate as a JSON
 * object. The constructor builds a scrollable form of label/control rows with an optional
 * advanced-addressing view, and then asks the delegate for certificate info. The answer arrives in
 * wifiCertificateInfo and adds "installed" entries to the two certificate pop-ups. Choosing an EAP
 * method resizes the window, rebuilds the visible rows and re-decides the Join button. Edits to
 * the identity, the password and the advanced view all end in checkButtonStatus. Join closes the
 * window and sends joinDictionary to the delegate; Cancel tells the delegate and then closes.
 */
#include "QOVAWiFiEAPWindow.h"

#include "QOVAEAPMethods.h"
#include "QOVANetworkPopUp.h"
#include "QOVANetworkStyle.h"

#include "CertInfo.h"
#include "log/log.h"

#include "QOVAAccessibility.h"
#include "QOVAButton.h"
#include "QOVAFont.h"
#include "QOVALabel.h"
#include "QOVAPopUpButton.h"
#include "QOVAScrollView.h"
#include "QOVATextField.h"

#include <QCheckBox>
#include <QScrollBar>

namespace {

// The form area spans the window height minus 103 above and 45 below. For example, a 400-high
// window gives a 252-high scroll view in placeFrame.
constexpr int kEapWindowFormTop = 103;
constexpr int kEapWindowFormBottomMargin = 45;
constexpr int kEapWindowLabelWidth = 178;
constexpr int kEapWindowLabelHeight = 14;
// While scrolling is on, the form is at least this tall; enableScrollView uses the larger of this
// and m_formHeight.
constexpr int kEapWindowScrollDocumentHeight = 500;

// Becomes the first entry of both certificate pop-ups, under the CertificateDontValidate tag.
QString eapWindowDontValidateTitle() { return QStringLiteral("Don't validate"); }

} // namespace

// Layout runs before the certificate request so that the certificate pop-ups exist before any
// reply adds items to them.
QOVAWiFiEAPWindow::QOVAWiFiEAPWindow(double width, double height, const QString &wifiName)
    : QOVAWifiBaseWindow(width, height)
    , m_ssid(wifiName)
{
    setTitleText(qtTrId("STRING_WIFI_NETWORK") + QStringLiteral(" \"") + wifiName + QStringLiteral("\" ")
                 + qtTrId("STRING_WIFI_REQUIRE_CREDENTIAL"));
    layoutEAPWindow();
    getCertificateInfo();
}

void QOVAWiFiEAPWindow::layoutEAPWindow()
{
    // Only the form scrolls; the Join and Cancel buttons are created on contentView so they stay
    // below the scroll area.
    m_mainScrollView = new QOVAScrollView(contentView());
    m_mainScrollView->setFrameShape(QFrame::NoFrame);
    m_mainScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_mainScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The window's own white shows through the form area.
    m_mainScrollView->setAutoFillBackground(false);
    m_mainScrollView->viewport()->setAutoFillBackground(false);
    m_formView = new QWidget;
    m_mainScrollView->setWidget(m_formView);
    // With resizing off, the form keeps the height enableScrollView gives it instead of following
    // the viewport.
    m_mainScrollView->setWidgetResizable(false);

    QWidget *form = m_formView;
    const QFont font = fontWithSFProDisplay(12, QOVAFontRegular);
    m_eapMethodLabel = qovanet::rowLabel(form, qtTrId("STRING_EAP_METHOD_FIELD"), font);
    m_eapPopUpButton = new QOVAPopUpButton(form);
    const QStringList methods = qovanet::orbrinEapMethods();
    // Each method's tag is its position in the list, so the first name gets 0, the next 1, and so
    // on.
    for (int tag = 0; tag < methods.size(); ++tag)
        qovanet::addItem(m_eapPopUpButton, methods.at(tag), tag);
    m_eapPopUpButton->selectItemAtIndex(0);
    // The pop-up reports an index; tagAt turns it back into the method tag that selectMethodItem
    // compares.
    connect(m_eapPopUpButton, &QOVAPopUpButton::chosen, this,
            [this](int index) { selectMethodItem(qovanet::tagAt(m_eapPopUpButton, index)); });

    m_phaseLabel = qovanet::rowLabel(form, qtTrId("STRING_PHASE2_FIELD"), font);
    m_phase2AuthPopUpButton = new QOVAPopUpButton(form);
    // This must run after the method pop-up has a selection, because the phase-2 list is looked up
    // by the selected method's title.
    decorateAuthenticationButton();

    m_certificateLabel = qovanet::rowLabel(form, qtTrId("STRING_CA_CERTIFICATE_FIELD"), font);
    m_certificatePopUpButton = new QOVAPopUpButton(form);
    // Both certificate pop-ups start with only the "Don't validate" entry; addInstalledItem
    // appends an installed entry later.
    qovanet::addItem(m_certificatePopUpButton, eapWindowDontValidateTitle(), CertificateDontValidate);
    m_userCertificateLabel = qovanet::rowLabel(form, qtTrId("STRING_USER_CERTIFICATE_FIELD"), font);
    m_userCertificatePopupButton = new QOVAPopUpButton(form);
    qovanet::addItem(m_userCertificatePopupButton, eapWindowDontValidateTitle(), CertificateDontValidate);

    m_usernameLabel = qovanet::rowLabel(form, qtTrId("STRING_IDENTIFY_FIELD"), font);
    m_usernameTextfiled = new QOVATextField(form);
    // The identity is part of the Join rule, so each edit re-checks the button; the anonymous
    // identity is not in the rule and has no such connection.
    connect(m_usernameTextfiled, &QLineEdit::textEdited, this, [this] { checkButtonStatus(); });
    m_anonymousLabel = qovanet::rowLabel(form, qtTrId("STRING_ANONYMOUS_IDENTIFY_FIELD"), font);
    m_anonymousTextfiled = new QOVATextField(form);
    m_passwordLabel = qovanet::rowLabel(form, qtTrId("STRING_PASSWORD_FIELD"), font);
    m_securePwdTextfield = new QOVASecureTextView(form);
    // Password edits come back through secureTextViewTextChange.
    m_securePwdTextfield->setSecureDelegate(this);
    QOVAAccessibility::setLabel(m_eapPopUpButton, m_eapMethodLabel);
    QOVAAccessibility::setLabel(m_phase2AuthPopUpButton, m_phaseLabel);
    QOVAAccessibility::setLabel(m_certificatePopUpButton, m_certificateLabel);
    QOVAAccessibility::setLabel(m_userCertificatePopupButton, m_userCertificateLabel);
    QOVAAccessibility::setLabel(m_usernameTextfiled, m_usernameLabel);
    QOVAAccessibility::setLabel(m_anonymousTextfiled, m_anonymousLabel);
    QOVAAccessibility::setLabel(m_securePwdTextfield, m_passwordLabel);

    m_advanceButton = new QCheckBox(qtTrId("STRING_SHOW_ADVANCED_SETTINGS"), form);
    m_advanceButton->setFont(font);
    m_advanceButton->setChecked(false);
    // clicked fires for user clicks but not for setChecked, so toggling the box from code does not
    // re-run shouldShowAdvancedSetting.
    connect(m_advanceButton, &QCheckBox::clicked, this, [this] { shouldShowAdvancedSetting(); });

    m_advancedView = new QOVAAdvancedView(form);
    // The advanced view stays hidden until the checkbox is ticked; its geometry is still set on
    // each reload so it is ready when shown.
    m_advancedView->setAdvanceDelegate(this);
    m_advancedView->hide();

    m_cancelButton = new QOVAButton(contentView());
    m_cancelButton->setTextString(qtTrId("STRING_CANCEL"));
    setButtonRole(m_cancelButton, ButtonRole::Reject);
    m_joinButton = new QOVAButton(contentView());
    m_joinButton->setTextString(qtTrId("STRING_JOIN"));
    // Join starts in the same state that checkButtonStatus gives it when the rule fails.
    formatButton(m_cancelButton, true, false);
    formatButton(m_joinButton, false, false);
    connect(m_cancelButton, &QOVAButton::clicked, this, [this] { cancelConnect(); });
    connect(m_joinButton, &QOVAButton::clicked, this, [this] { joinNetwork(); });

    // The first layout is built for PEAP, which shows the full set of rows.
    reloadUIWithEapMethod(MethodPEAP);
}

void QOVAWiFiEAPWindow::decorateAuthenticationButton()
{
    // The list is rebuilt on each call, so phase-2 names from the previous method never remain.
    m_phase2AuthPopUpButton->removeAllItems();
    // "None" always holds tag 0 with the wireNone value, so the phase-2 entry sent by
    // joinDictionary is wireNone unless the user picks a method.
    qovanet::addItem(m_phase2AuthPopUpButton, qtTrId("STRING_NONE"), 0, qovanet::wireNone());
    // Names from the method's list take tags from 1 upward; a list of three gets tags 1, 2 and 3.
    const QStringList names = qovanet::orbrinPhase2Methods(m_eapPopUpButton->titleOfSelectedItem());
    for (int i = 0; i < names.size(); ++i)
        qovanet::addItem(m_phase2AuthPopUpButton, names.at(i), i + 1);
    m_phase2AuthPopUpButton->selectItemAtIndex(0);
}

// Picks the rows for the method, hides every optional row, then stacks the chosen rows from the
// top. Each control is centred on its label, and the advanced checkbox and view go below the last
// row.
void QOVAWiFiEAPWindow::reloadUIWithEapMethod(int tag)
{
    struct Row {
        QOVALabel *label;
        QWidget *control;
    };
    // The method row is always first and is never hidden.
    QList<Row> rows = {{m_eapMethodLabel, m_eapPopUpButton}};
    if (tag == MethodPEAP || tag == MethodTTLS) {
        rows << Row{m_phaseLabel, m_phase2AuthPopUpButton} << Row{m_certificateLabel, m_certificatePopUpButton}
             << Row{m_usernameLabel, m_usernameTextfiled} << Row{m_anonymousLabel, m_anonymousTextfiled}
             << Row{m_passwordLabel, m_securePwdTextfield};
    } else if (tag == MethodTLS) {
        rows << Row{m_certificateLabel, m_certificatePopUpButton}
             << Row{m_userCertificateLabel, m_userCertificatePopupButton} << Row{m_usernameLabel, m_usernameTextfiled};
    } else {
        // Any other tag, such as PWD, shows only the identity and password rows.
        rows << Row{m_usernameLabel, m_usernameTextfiled} << Row{m_passwordLabel, m_securePwdTextfield};
    }
    // Hiding every optional widget first means rows kept by the previous method don't linger at
    // old positions.
    const QList<QWidget *> all = {m_phaseLabel,      m_phase2AuthPopUpButton,      m_certificateLabel,
                                  m_certificatePopUpButton, m_userCertificateLabel, m_userCertificatePopupButton,
                                  m_usernameLabel,   m_usernameTextfiled,          m_anonymousLabel,
                                  m_anonymousTextfiled, m_passwordLabel,           m_securePwdTextfield};
    for (QWidget *view : all)
        view->hide();

    // The first label sits low enough that the pop-up centred 2 above it
    // keeps its top edge inside the form area, which clips it.
    int top = 4;
    int bottom = 0;
    // The top of each row after the first is the previous row's bottom plus 18, or plus 15 before
    // the phase-2 row. In PEAP, rows start at 4, 33 and 65, with bottoms at 18, 47 and 79.
    for (int i = 0; i < rows.size(); ++i) {
        const Row &row = rows.at(i);
        if (i > 0)
            top = bottom + (row.label == m_phaseLabel ? 15 : 18);
        row.label->setGeometry(0, top, kEapWindowLabelWidth, kEapWindowLabelHeight);
        // With a label top of 4 the centre is 11, so the method pop-up is placed at 11 - 2 - 9 =
        // 0.
        const int centre = top + kEapWindowLabelHeight / 2;
        // The password view and the phase-2 pop-up are centred without the 2-pixel lift that the
        // other pop-ups and text fields get.
        if (row.control == m_securePwdTextfield)
            row.control->setGeometry(192, centre - 8, 204, 17);
        else if (row.control == m_phase2AuthPopUpButton)
            row.control->setGeometry(191, centre - 9, 206, 18);
        else if (qobject_cast<QOVAPopUpButton *>(row.control))
            row.control->setGeometry(191, centre - 2 - 9, 206, 18);
        else
            row.control->setGeometry(194, centre - 2 - 8, 200, 16);
        row.label->show();
        row.control->show();
        bottom = top + kEapWindowLabelHeight;
    }
    const int formWidth = qRound(windowSize().width());
    // The advanced checkbox sits 15 below the last row, and the advanced view sits 18 + 16 below
    // the checkbox top.
    const int advancedTop = bottom + 15;
    m_advanceButton->setGeometry(194, advancedTop, formWidth - 22 - 194, 18);
    m_advancedView->setGeometry(0, advancedTop + 18 + 16, QOVAAdvancedView::kWidth, QOVAAdvancedView::kHeight);
    // QRect::bottom is top + height - 1, so adding 1 gives the form's full height, which
    // enableScrollView uses as a lower bound.
    m_formHeight = m_advancedView->geometry().bottom() + 1;
    // Re-applies the scroll-area size and the scrolling state for the new form height.
    placeFrame();
}

void QOVAWiFiEAPWindow::placeFrame()
{
    // There is nothing to place until layoutEAPWindow has created the scroll view.
    if (!m_mainScrollView)
        return;
    // Clamped so a window shorter than 148 gives a zero-height scroll area instead of a negative
    // one.
    const int formAreaHeight = qMax(0, height() - kEapWindowFormTop - kEapWindowFormBottomMargin);
    m_mainScrollView->setGeometry(0, kEapWindowFormTop, width(), formAreaHeight);
    enableScrollView(m_advanceButton->isChecked());

    // Both buttons share the wider text width, with a minimum of 67. In a 420-wide window Join
    // goes at qRound(332.5) = 333 and Cancel at qRound(250.5) = 251, both 38.5 above the bottom
    // edge.
    const double buttonWidth = qMax(67.0, qMax(m_joinButton->textLength(), m_cancelButton->textLength()));
    const double buttonTop = height() - 19.5 - 19;
    const double joinX = width() - 20.5 - buttonWidth;
    m_joinButton->setGeometry(qRound(joinX), qRound(buttonTop), qRound(buttonWidth), 19);
    m_cancelButton->setGeometry(qRound(joinX - 15 - buttonWidth), qRound(buttonTop), qRound(buttonWidth), 19);
}

void QOVAWiFiEAPWindow::resizeEvent(QResizeEvent *event)
{
    QOVAWifiBaseWindow::resizeEvent(event);
    placeFrame();
}

void QOVAWiFiEAPWindow::enableScrollView(bool enabled)
{
    // Scrolling, over a 500-high form, only while the IPv4 rows show.
    const int viewportHeight = m_mainScrollView->height();
    // With scrolling off, the form is exactly the viewport height, so there is nothing to scroll.
    const int formHeight = enabled ? qMax(kEapWindowScrollDocumentHeight, m_formHeight) : viewportHeight;
    m_formView->resize(width(), formHeight);
    m_mainScrollView->setScrollingEnabled(enabled);
    m_mainScrollView->setVerticalScrollBarPolicy(enabled ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // The scroll position returns to the top so the form is not left scrolled while it can't
    // scroll.
    if (!enabled)
        m_mainScrollView->verticalScrollBar()->setValue(0);
}

void QOVAWiFiEAPWindow::getCertificateInfo()
{
    // Without a delegate no certificates are requested, and the pop-ups keep only "Don't
    // validate".
    if (QOVAWiFiEAPWindowDelegate *delegate = m_delegate.get())
        delegate->fetchCertificateInfo();
}

// Keeps at most one CertificateInstalled entry per pop-up and always puts it last. If the entry
// being replaced was selected, the new last entry is selected in its place.
void QOVAWiFiEAPWindow::addInstalledItem(QOVAPopUpButton *popup, const QString &title)
{
    // An installed item replaces the one before it; a selected one stays
    // selected.
    const int existing = qovanet::indexOfTag(popup, CertificateInstalled);
    const bool wasSelected = existing >= 0 && existing == popup->currentIndex();
    if (existing >= 0)
        popup->removeItem(existing);
    qovanet::addItem(popup, title, CertificateInstalled);
    if (wasSelected)
        popup->selectItemAtIndex(popup->count() - 1);
}

void QOVAWiFiEAPWindow::wifiCertificateInfo(const CertInfo &info)
{
    // Null entries and entries of any other type are skipped. A second entry of the same type
    // replaces the first through addInstalledItem.
    for (const auto &entry : info.info) {
        if (!entry)
            continue;
        if (entry->type == QLatin1String("wifiCaCert"))
            addInstalledItem(m_certificatePopUpButton, qtTrId("STRING_INSTALLED_CA_CERTIFICATE"));
        else if (entry->type == QLatin1String("wifiClientCert"))
            addInstalledItem(m_userCertificatePopupButton, qtTrId("STRING_INSTALLED_USER_CERTIFICATE"));
    }
}

// PEAP and TTLS refill the phase-2 list and take the full height; TLS and PWD take the short
// height. Any other tag returns before changing the layout.
void QOVAWiFiEAPWindow::selectMethodItem(int tag)
{
    if (tag == MethodPEAP || tag == MethodTTLS) {
        decorateAuthenticationButton();
        // The resize comes before the reload so that the placeFrame at the end of
        // reloadUIWithEapMethod sizes the scroll area to the new height.
        adjustToSize(windowSize().width(), kHeight);
    } else if (tag == MethodTLS || tag == MethodPWD) {
        adjustToSize(windowSize().width(), kShortHeight);
    } else {
        return;
    }
    reloadUIWithEapMethod(tag);
    enableScrollView(m_advanceButton->isChecked());
    // The password rule depends on the method: decide Join again at once.
    checkButtonStatus();
}

void QOVAWiFiEAPWindow::shouldShowAdvancedSetting()
{
    // Unticking also resets the hidden advanced view to DHCP, so it shows automatic addressing
    // when reopened.
    const bool on = m_advanceButton->isChecked();
    enableScrollView(on);
    m_advancedView->setVisible(on);
    if (!on) {
        m_advancedView->chooseDHCPItem();
        m_advancedView->selectDHCPToAuto();
    }
    checkButtonStatus();
}

bool QOVAWiFiEAPWindow::isStaticAddressing() const
{
    // Addressing is static only while the advanced settings are shown and their pop-up is not on
    // DHCP.
    return m_advanceButton->isChecked() && !m_advancedView->isDHCP();
}

// Join needs an identity, and a password unless the method is TLS, and an IP address when
// addressing is static. For example, PWD with an identity but an empty password gives false.
bool QOVAWiFiEAPWindow::checkButtonStatus()
{
    const bool tls = qovanet::selectedTag(m_eapPopUpButton) == MethodTLS;
    bool enabled = !m_usernameTextfiled->stringValue().isEmpty();
    if (!tls && m_securePwdTextfield->passwordString().isEmpty())
        enabled = false;
    if (isStaticAddressing() && m_advancedView->ipTextField()->stringValue().isEmpty())
        enabled = false;
    formatButton(m_joinButton, enabled, enabled);
    if (enabled)
        QOVA_LOG(INFO, UI, "Now The Join WiFi Button Can Be Taped!");
    else
        QOVA_LOG(INFO, UI, "Now The Join WiFi Button Can Not Be Taped!");
    return enabled;
}

QJsonObject QOVAWiFiEAPWindow::joinDictionary() const
{
    // The address fields are sent as empty strings unless addressing is static, so text typed and
    // then switched back to DHCP is not sent.
    const bool manual = isStaticAddressing();
    auto address = [manual](const QOVATextField *field) {
        return manual ? field->stringValue() : QString(QLatin1String(""));
    };
    // A certificate name is sent only when the installed entry is selected; "Don't validate" sends
    // an empty string.
    auto certificate = [](const QOVAPopUpButton *popup) {
        return qovanet::selectedTag(popup) == CertificateInstalled ? qovanet::orbrinWifiCertificateName()
                                                                  : QString(QLatin1String(""));
    };
    QJsonObject params;
    params.insert(QStringLiteral("ssid"), m_ssid);
    params.insert(QStringLiteral("identity"), m_usernameTextfiled->stringValue());
    params.insert(QStringLiteral("anonymousIdentity"), m_anonymousTextfiled->stringValue());
    params.insert(QStringLiteral("password"), m_securePwdTextfield->passwordString());
    params.insert(QStringLiteral("securityType"), QStringLiteral("EAP"));
    params.insert(QStringLiteral("eapMethod"), m_eapPopUpButton->titleOfSelectedItem());
    params.insert(QStringLiteral("phase2"), qovanet::selectedWire(m_phase2AuthPopUpButton));
    // The dhcp flag is sent as an integer: 1 for automatic and 0 for static.
    params.insert(QStringLiteral("dhcp"), manual ? 0 : 1);
    params.insert(QStringLiteral("ip_address"), address(m_advancedView->ipTextField()));
    params.insert(QStringLiteral("subnet_mask"), address(m_advancedView->maskTextField()));
    params.insert(QStringLiteral("dns1"), address(m_advancedView->dnsTextField()));
    params.insert(QStringLiteral("dns2"), address(m_advancedView->dns2TextField()));
    params.insert(QStringLiteral("gateway"), address(m_advancedView->gatewayField()));
    params.insert(QStringLiteral("caCert"), certificate(m_certificatePopUpButton));
    params.insert(QStringLiteral("clientCert"), certificate(m_userCertificatePopupButton));
    return params;
}

void QOVAWiFiEAPWindow::joinNetwork()
{
    // The window closes before the record is built and sent, so a missing delegate still closes
    // the dialog.
    orderOut();
    const QJsonObject params = joinDictionary();
    if (QOVAWiFiEAPWindowDelegate *delegate = m_delegate.get())
        delegate->connectEAPWifiWithUserpassword(params, shouldRememberPassword());
}

// Cancel tells the delegate first and then closes, the reverse of the order in joinNetwork.
void QOVAWiFiEAPWindow::cancelConnect()
{
    if (QOVAWiFiEAPWindowDelegate *delegate = m_delegate.get())
        delegate->cancel();
    orderOut();
}

// Each password keystroke re-decides the Join button.
void QOVAWiFiEAPWindow::secureTextViewTextChange(QOVASecureTextView *, QLineEdit *)
{
    checkButtonStatus();
}

// Changes reported by the advanced view re-run the Join rule, since its DHCP choice and IP field
// take part in it.
void QOVAWiFiEAPWindow::handlePopupButton()
{
    checkButtonStatus();
}

void QOVAWiFiEAPWindow::ipTextFieldChange()
{
    checkButtonStatus();
}
