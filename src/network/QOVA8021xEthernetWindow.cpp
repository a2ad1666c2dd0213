/*
 * Builds and drives the 802.1X settings window for an Ethernet port. The constructor copies the
 * reported settings into m_record, creates every widget once in layoutSettingsView, sets the
 * pop-ups and fields from the model, and then stores what the controls show in m_shown. Choices in
 * the security and EAP pop-ups go through selectEAPMethodMode to showRows, which records the
 * visible rows; placeRows then stacks them under the fixed security row. On Save,
 * controlsDictionary reads the controls, and security8021xDictionary puts back the device's value
 * wherever a control still equals m_shown; the delegate gets the result before the window closes.
 */
#include "QOVA8021xEthernetWindow.h"

#include "QOVANetworkPopUp.h"
#include "QOVANetworkStyle.h"
#include "QOVAOOBChooseFileView.h"

#include "Ethernet802_1_xModel.h"

#include "QOVAAccessibility.h"
#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"
#include "QOVAPopUpButton.h"
#include "QOVASecureTextView.h"
#include "QOVATextField.h"

#include <QtMath>

#include <algorithm>

namespace {

constexpr double kEthernetRowHeight = 16;
constexpr double kEthernetRowGap = 16;
constexpr double kEthernetSecurityTop = 14 + 72 + 16;   // 16 below the header picture
constexpr double kEthernetLabelWidth = 178;
// selectEAPMethodMode resets the window to this height on every call, so leaving FAST shrinks it
// back.
constexpr double kEthernetHeight = 442;
// Applied only after the FAST rows are shown, because FAST has the most rows, including a taller
// Choose File row.
constexpr double kEthernetFastHeight = 500;

// Used both as the title of the Security8021X item and as the reported securityType that selects
// that item.
QString ethernetSecurityEapTitle() { return QStringLiteral("802.1 x EAP"); }


} // namespace

QOVA8021xEthernetWindow::QOVA8021xEthernetWindow(double width, double height,
                                                 std::shared_ptr<const Ethernet802_1_xModel> model)
    : QOVAWifiBaseWindow(width, height)
    , m_record(model ? model->toJSONObject() : QJsonObject())
{
    // Put together, named and filled before it shows: a screen reader
    // hears it once, as it shows, holding what the device reported.
    qovanet::QuietInside unshown(this);
    // A translated "None" stored by an earlier version goes back as the
    // word itself.
    if (model && model->securityType == qtTrId("STRING_NONE"))
        m_record.insert(QStringLiteral("securityType"), qovanet::wireNone());
    // Must run before setupSecurityUIContorl, which selects items in pop-ups that only exist once
    // layout has created them.
    layoutSettingsView();
    setupSecurityUIContorl(model);
    // Taken last, after the model has been applied, so it holds exactly what the user first sees;
    // security8021xDictionary compares against it to tell an untouched control from a changed one.
    m_shown = controlsDictionary();
}

void QOVA8021xEthernetWindow::layoutSettingsView()
{
    QWidget *content = contentView();
    setTitleText(qtTrId("STRING_ETHERNET_SECURITY_SETTINGS"));
    wifiImageView()->setImageName(QStringLiteral("ethernet"));

    m_subTitle = new QOVALabel(content);
    m_subTitle->setStringValue(qtTrId("STRING_SET8021X_SUBTITLE"));
    m_subTitle->setFont(fontWithSFProDisplay(14, QOVAFontRegular));
    m_subTitle->setTextColor(colorWithString(QStringLiteral("252525"), 1.0));
    m_subTitle->setMaximumNumberOfLines(0);
    const QRect title = titleLabel()->geometry();
    // The width runs from the title's x to 5 short of the window edge; for example, a 420 wide
    // window with the title at x 20 gives 395.
    const double subtitleWidth = windowSize().width() - 5 - title.x();
    // QRect::bottom() is top + height - 1, so bottom() + 1 + 13 puts the subtitle 13 below the
    // title. The height comes from the wrapped text at that width, rounded up, so no line of the
    // unlimited-lines label is cut.
    m_subTitle->setGeometry(title.x(), title.bottom() + 1 + 13, qRound(subtitleWidth),
                            qCeil(m_subTitle->textSize(subtitleWidth).height()));

    const QFont labelFont = fontWithSFProDisplay(13, QOVAFontRegular);
    const QFont systemFont = systemFontOfSize(13);
    auto popup = [content] { return new QOVAPopUpButton(content); };

    m_securityLabel = qovanet::rowLabel(content, qtTrId("STRING_SECURITY_FIELD"), labelFont);
    m_securityButton = popup();
    // The None item also carries qovanet::wireNone(), which is what the security type sends for
    // it, so the value does not depend on the translation.
    qovanet::addItem(m_securityButton, qtTrId("STRING_NONE"), SecurityNone, qovanet::wireNone());
    qovanet::addItem(m_securityButton, ethernetSecurityEapTitle(), Security8021X);
    m_securityButton->selectItemAtIndex(0);
    connect(m_securityButton, &QOVAPopUpButton::chosen, this, [this] { selectSecurityMode(); });

    m_eapLabel = qovanet::rowLabel(content, qtTrId("STRING_EAP_METHOD_FIELD"), labelFont);
    m_eapButton = popup();
    // Each item's tag is its Mode value, so selectedTag converts the choice straight back to a
    // mode. TLS and FAST are not listed here; setupSecurityUIContorl adds them only when the
    // device reports them.
    qovanet::addItem(m_eapButton, QStringLiteral("PEAP"), ModePEAP);
    qovanet::addItem(m_eapButton, QStringLiteral("TTLS"), ModeTTLS);
    qovanet::addItem(m_eapButton, QStringLiteral("MD5"), ModeMD5);
    m_eapButton->selectItemAtIndex(0);
    connect(m_eapButton, &QOVAPopUpButton::chosen, this, [this] { selectEAPMethodModeButton(); });

    m_authenticationLabel = qovanet::rowLabel(content, qtTrId("STRING_PHASE2_FIELD"), systemFont);
    m_authenticationButton = popup();
    // This starts with the same list that the PEAP case of selectEAPMethodMode passes, so the
    // first PEAP layout keeps these items instead of rebuilding them.
    decorateAuthenticationButton(m_authenticationButton, {QStringLiteral("MSCHAPV2"), QStringLiteral("GTC")});

    m_provisionLabel = qovanet::rowLabel(content, qtTrId("STRING_AUTO_PAC_PROVISIONING_FIELD"), systemFont);
    m_provisionButton = popup();
    for (const char *key : {"STRING_NONE", "STRING_ANONYMOUS", "STRING_AUTHENTICATED", "STRING_BOTH"})
        m_provisionButton->addItemWithTitle(qtTrId(key));
    m_provisionButton->selectItemAtIndex(0);

    m_caCertificateView = new QOVAOOBChooseFileView(qtTrId("STRING_CA_CERTIFICATE"), content);
    m_userCertificateView = new QOVAOOBChooseFileView(qtTrId("STRING_USER_CERTIFICATE"), content);
    m_privateKeyView = new QOVAOOBChooseFileView(qtTrId("STRING_PRIVATE_KEY"), content);
    m_pacFileView = new QOVAOOBChooseFileView(qtTrId("STRING_PAC_FILE"), content);

    m_identifyLabel = qovanet::rowLabel(content, qtTrId("STRING_IDENTIFY_FIELD"), labelFont);
    m_identifyTextfield = new QOVATextField(content);
    m_anonymousLabel = qovanet::rowLabel(content, qtTrId("STRING_ANONYMOUS_IDENTIFY_FIELD"), labelFont);
    m_anonymousTextfield = new QOVATextField(content);
    m_passwordLabel = qovanet::rowLabel(content, qtTrId("STRING_PASSWORD_FIELD"), labelFont);
    m_passwordTextfield = new QOVASecureTextView(content);
    QOVAAccessibility::setLabel(m_securityButton, m_securityLabel);
    QOVAAccessibility::setLabel(m_eapButton, m_eapLabel);
    QOVAAccessibility::setLabel(m_authenticationButton, m_authenticationLabel);
    QOVAAccessibility::setLabel(m_provisionButton, m_provisionLabel);
    QOVAAccessibility::setLabel(m_identifyTextfield, m_identifyLabel);
    QOVAAccessibility::setLabel(m_anonymousTextfield, m_anonymousLabel);
    QOVAAccessibility::setLabel(m_passwordTextfield, m_passwordLabel);

    const double width = windowSize().width();
    // m_rows is indexed by Row. Each entry holds the label, the control, and the control's x and
    // width; only the vertical position is decided later, in placeRows.
    m_rows[RowEAP] = {m_eapLabel, m_eapButton, 194, 200};
    m_rows[RowPhase2] = {m_authenticationLabel, m_authenticationButton, 194, 200};
    m_rows[RowProvision] = {m_provisionLabel, m_provisionButton, 194, 200};
    // The Choose File rows have no separate label and span the full window width from x 0.
    m_rows[RowPacFile] = {nullptr, m_pacFileView, 0, width};
    m_rows[RowCA] = {nullptr, m_caCertificateView, 0, width};
    m_rows[RowIdentity] = {m_identifyLabel, m_identifyTextfield, 196, 195};
    m_rows[RowAnonymous] = {m_anonymousLabel, m_anonymousTextfield, 196, 195};
    m_rows[RowUserCert] = {nullptr, m_userCertificateView, 0, width};
    m_rows[RowPrivateKey] = {nullptr, m_privateKeyView, 0, width};
    m_rows[RowPassword] = {m_passwordLabel, m_passwordTextfield, 194, 200};

    // The security row is not in m_rows, so showRows never hides it, and its top is the base that
    // placeRows counts from.
    m_securityLabel->setGeometry(0, qRound(kEthernetSecurityTop), qRound(kEthernetLabelWidth), qRound(kEthernetRowHeight));
    m_securityButton->setGeometry(194, qRound(kEthernetSecurityTop), 200, qRound(kEthernetRowHeight));

    m_cancelButton = new QOVAButton(content);
    m_cancelButton->setTextString(qtTrId("STRING_CANCEL"));
    setButtonRole(m_cancelButton, ButtonRole::Reject);
    m_saveButton = new QOVAButton(content);
    m_saveButton->setTextString(qtTrId("STRING_SAVE"));
    formatButton(m_cancelButton, true, false);
    formatButton(m_saveButton, true, false);
    connect(m_cancelButton, &QOVAButton::clicked, this, [this] { cancelSettings(); });
    connect(m_saveButton, &QOVAButton::clicked, this, [this] { saveSettings(); });
    // Return saves, as in the other settings windows; Save keeps its plain
    // look.
    setButtonRole(m_saveButton, ButtonRole::Accept);

    // Everything under the security row starts hidden.
    showRows({});
    // placeButtons is called here because any resize before this point found no buttons and
    // returned early.
    placeButtons();
}

// Keeps the items only when the titles equal names and item i has tag i. If not, it rebuilds the
// list. For example, switching from TTLS (MSCHAPV2) to PEAP (MSCHAPV2, GTC) rebuilds, and so does
// a list holding a device phase 2 appended with tag -1.
void QOVA8021xEthernetWindow::decorateAuthenticationButton(QOVAPopUpButton *popup, const QStringList &names)
{
    // The items it holds already are kept (rebuilt, they would be told
    // again): only the first is selected.
    bool same = popup->itemTitles() == names;
    for (int i = 0; same && i < names.size(); ++i)
        same = qovanet::tagAt(popup, i) == i;
    if (!same) {
        qovanet::fillItems(popup, names);
        return;
    }
    if (popup->currentIndex() != 0)
        popup->selectItemAtIndex(0);
}

void QOVA8021xEthernetWindow::showRows(const std::vector<Row> &rows)
{
    // The order of rows, not the enum order, sets the top-to-bottom order that placeRows uses.
    m_visibleRows = rows;
    for (int row = 0; row < RowCount; ++row) {
        // Every row not in the list is hidden, both label and control, so each call fully replaces
        // the previous layout.
        const bool shown = std::find(rows.begin(), rows.end(), Row(row)) != rows.end();
        if (m_rows[row].label)
            m_rows[row].label->setVisible(shown);
        m_rows[row].control->setVisible(shown);
    }
    placeRows();
}

void QOVA8021xEthernetWindow::placeRows()
{
    // Each visible row 16 below the bottom of the visible row above it.
    double top = kEthernetSecurityTop;
    for (Row row : m_visibleRows) {
        // Each row sits 32 below the previous one. With the security row at 102, the first visible
        // row is at 134 and the second at 166.
        top += kEthernetRowHeight + kEthernetRowGap;
        const RowViews &views = m_rows[row];
        if (views.label)
            views.label->setGeometry(0, qRound(top), qRound(kEthernetLabelWidth), qRound(kEthernetRowHeight));
        // A Choose File row, taller than the others, is centred on its line.
        const double height = qobject_cast<QOVAOOBChooseFileView *>(views.control) ? QOVAOOBChooseFileView::kRowHeight
                                                                                  : kEthernetRowHeight;
        // The y is offset by half of (16 - height), so a taller control extends equally above and
        // below the 16 high line.
        views.control->setGeometry(qRound(views.controlX), qRound(top + (kEthernetRowHeight - height) / 2),
                                   qRound(views.controlWidth), qRound(height));
    }
}

void QOVA8021xEthernetWindow::placeButtons()
{
    // resizeEvent can reach this before layoutSettingsView has created the buttons.
    if (!m_saveButton)
        return;
    // Both buttons share one width: the wider of the two texts, but at least 67.
    const double buttonWidth = qMax(67.0, qMax(m_saveButton->textLength(), m_cancelButton->textLength()));
    const double bottom = height() - 19.5;
    const double saveX = width() - 20.5 - buttonWidth;
    // Save is pinned 20.5 from the right edge, with its bottom 19.5 above the window bottom. For a
    // 420 by 442 window and 67 wide buttons, Save is at x 333, y 404, and Cancel, 15 to its left,
    // is at x 251.
    m_saveButton->setGeometry(qRound(saveX), qRound(bottom - 19), qRound(buttonWidth), 19);
    m_cancelButton->setGeometry(qRound(saveX - 15 - buttonWidth), qRound(bottom - 19), qRound(buttonWidth), 19);
}

void QOVA8021xEthernetWindow::resizeEvent(QResizeEvent *event)
{
    QOVAWifiBaseWindow::resizeEvent(event);
    // This keeps the buttons at the bottom-right corner whenever the window changes height, for
    // example when it grows to 500 for FAST.
    placeButtons();
}

void QOVA8021xEthernetWindow::show()
{
    // The layout may have grown the window before it was first shown.
    const QSize layoutSize = size();
    QOVAWifiBaseWindow::show();
    if (layoutSize != size())
        adjustToSize(layoutSize.width(), layoutSize.height());
}

// Runs in two phases. First it picks the method and phase 2 from the model, for any security type.
// Then it selects the security item and, unless the type is None, fills the identities and shows
// the method's rows.
void QOVA8021xEthernetWindow::setupSecurityUIContorl(const std::shared_ptr<const Ethernet802_1_xModel> &model)
{
    // The method's rows and the device's phase 2 under it, whatever the
    // security type.
    const QString method = model ? model->eapMethod : QString();
    // The comparison ignores case, so a reported "peap" selects ModePEAP. security8021xDictionary
    // later sends back "peap" if the user leaves the method unchanged.
    const auto known = [&method](const char *name) { return method.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    // A missing model or an empty method falls back to PEAP, the pop-up's first item.
    if (method.isEmpty() || known("PEAP")) {
        m_currentEapMethodMode = ModePEAP;
    } else if (known("TTLS")) {
        m_currentEapMethodMode = ModeTTLS;
    } else if (known("MD5")) {
        m_currentEapMethodMode = ModeMD5;
    } else if (known("TLS") || known("FAST")) {
        // Methods the pop-up does not offer become items of their own, so
        // that Save keeps the port's method.
        m_currentEapMethodMode = known("TLS") ? ModeTLS : ModeFAST;
        // The new item's tag is its Mode value, so selectTag on the next line finds it.
        qovanet::addItem(m_eapButton, known("TLS") ? QStringLiteral("TLS") : QStringLiteral("FAST"),
                         int(m_currentEapMethodMode));
    } else {
        // A method this window does not know: shown as the device names it.
        m_currentEapMethodMode = ModeOther;
        // The item's wire value is the reported string, so saving sends it back unchanged.
        qovanet::addItem(m_eapButton, method, ModeOther, method);
    }
    // Without a model m_recordMode stays -1, which matches no mode, so showDevicePhase2 never
    // selects anything.
    if (model)
        m_recordMode = m_currentEapMethodMode;
    qovanet::selectTag(m_eapButton, int(m_currentEapMethodMode));
    // The device's phase 2 is selected here even when the security type turns out to be None, so
    // the hidden pop-up still holds it for the dictionary.
    showDevicePhase2(m_currentEapMethodMode);

    // "None" is what this window sends for no security; a translated title
    // stored by an earlier version means the same, and so does none at all.
    if (!model || model->securityType.isEmpty() || model->securityType == qovanet::wireNone()
        || model->securityType == qtTrId("STRING_NONE")) {
        // All rows stay hidden, but the method and phase 2 chosen above are still read by
        // controlsDictionary.
        securityNoneUILayout();
        return;
    }
    if (model->securityType == ethernetSecurityEapTitle()) {
        qovanet::selectTag(m_securityButton, Security8021X);
    } else {
        // A type this window does not list: shown as the device names it,
        // with the rows of its method.
        qovanet::addItem(m_securityButton, model->securityType, SecurityOther, model->securityType);
        qovanet::selectTag(m_securityButton, SecurityOther);
    }
    m_identifyTextfield->setStringValue(model->identity);
    m_anonymousTextfield->setStringValue(model->anonymousIdentity);
    m_passwordTextfield->selectCurrentTextView();
    // Shows the rows for the mode. It may rebuild the phase 2 list, and its final showDevicePhase2
    // call selects the device's value again.
    selectEAPMethodMode(m_currentEapMethodMode);
}

// Acts only while the mode shown is the one the device reported. For example, if the device
// reported TTLS with "PAP", then "PAP" is missing from the MSCHAPV2 list, so it is appended with
// tag -1 and selected. After a switch to PEAP the modes differ and nothing is added.
void QOVA8021xEthernetWindow::showDevicePhase2(qint64 mode)
{
    const QString phase2 = m_record.value(QStringLiteral("phase2")).toString();
    if (mode != m_recordMode || phase2.isEmpty())
        return;
    // An exact match reuses the listed item instead of adding a duplicate.
    int at = m_authenticationButton->findText(phase2, Qt::MatchExactly);
    if (at < 0) {
        qovanet::addItem(m_authenticationButton, phase2, -1, phase2);
        at = m_authenticationButton->count() - 1;
    }
    m_authenticationButton->selectItemAtIndex(at);
}

void QOVA8021xEthernetWindow::selectSecurityMode()
{
    // Any tag other than None, including SecurityOther, shows the rows of the current method.
    if (qovanet::selectedTag(m_securityButton) != SecurityNone)
        selectEAPMethodMode(m_currentEapMethodMode);
    else
        securityNoneUILayout();
}

void QOVA8021xEthernetWindow::selectEAPMethodModeButton()
{
    // The choice becomes the current mode, so that leaving and coming back
    // to 802.1X shows the rows of the chosen method.
    m_currentEapMethodMode = qovanet::selectedTag(m_eapButton);
    selectEAPMethodMode(m_currentEapMethodMode);
}

void QOVA8021xEthernetWindow::securityNoneUILayout()
{
    showRows({});
}

void QOVA8021xEthernetWindow::selectEAPMethodMode(qint64 mode)
{
    // The label, the height and the rows are reset on every call, so the TLS private-key label or
    // the FAST height never carries over to another method.
    m_passwordLabel->setStringValue(qtTrId("STRING_PASSWORD_FIELD"));
    adjustToSize(windowSize().width(), kEthernetHeight);
    switch (mode) {
    case ModePEAP:
        // PEAP and TTLS set their phase 2 list. The other methods leave the pop-up as it stands;
        // its value is still sent even when the row is hidden.
        decorateAuthenticationButton(m_authenticationButton, {QStringLiteral("MSCHAPV2"), QStringLiteral("GTC")});
        showRows({RowEAP, RowPhase2, RowIdentity, RowAnonymous, RowPassword});
        break;
    case ModeTLS:
        m_passwordLabel->setStringValue(qtTrId("STRING_PRIVATE_KEY_PASSWORD_FIELD"));
        showRows({RowEAP, RowCA, RowIdentity, RowUserCert, RowPrivateKey, RowPassword});
        break;
    case ModeTTLS:
        decorateAuthenticationButton(m_authenticationButton, {QStringLiteral("MSCHAPV2")});
        showRows({RowEAP, RowPhase2, RowIdentity, RowAnonymous, RowPassword});
        break;
    case ModeMD5:
        showRows({RowEAP, RowIdentity, RowPassword});
        break;
    case ModeFAST:
        showRows({RowEAP, RowPhase2, RowProvision, RowPacFile, RowIdentity, RowAnonymous, RowPassword});
        adjustToSize(windowSize().width(), kEthernetFastHeight);
        break;
    case ModeOther:
        showRows({RowEAP, RowIdentity, RowAnonymous, RowPassword});
        break;
    default: {
        // An unknown mode only shows the method and password rows.
        std::vector<Row> rows = m_visibleRows;
        for (Row needed : {RowEAP, RowPassword}) {
            if (std::find(rows.begin(), rows.end(), needed) == rows.end())
                rows.push_back(needed);
        }
        showRows(rows);
        break;
    }
    }
    // Runs after decorateAuthenticationButton, which may have dropped a device phase 2 while
    // rebuilding the list.
    showDevicePhase2(mode);
}

QJsonObject QOVA8021xEthernetWindow::controlsDictionary() const
{
    // Always produces the same ten string keys, whatever rows are visible.
    QJsonObject security;
    // The certificates and key have no field here: the device's ("" when it
    // reported none).
    for (const char *key : {"caCert", "clientCert", "privateKey", "privateKeyPass"})
        security.insert(QLatin1String(key), m_record.value(QLatin1String(key)).toString());
    // selectedWire gives each pop-up's wire value, so SecurityOther and ModeOther items send the
    // device's own string.
    security.insert(QStringLiteral("securityType"), qovanet::selectedWire(m_securityButton));
    security.insert(QStringLiteral("identity"), m_identifyTextfield->stringValue());
    security.insert(QStringLiteral("anonymousIdentity"), m_anonymousTextfield->stringValue());
    // The password is never shown: it opens empty.
    security.insert(QStringLiteral("password"), m_passwordTextfield->passwordString());
    security.insert(QStringLiteral("eapMethod"), qovanet::selectedWire(m_eapButton));
    security.insert(QStringLiteral("phase2"), qovanet::selectedWire(m_authenticationButton));
    return security;
}

QJsonObject QOVA8021xEthernetWindow::security8021xDictionary() const
{
    // The settings the port reported with the user's changes: a control
    // that still holds what it showed at first leaves the device's value,
    // as the device wrote it.
    QJsonObject security = controlsDictionary();
    for (auto it = security.begin(); it != security.end(); ++it) {
        const QJsonValue reported = m_record.value(it.key());
        if (it.value() == m_shown.value(it.key()) && reported.isString())
            it.value() = reported;
    }
    return security;
}

void QOVA8021xEthernetWindow::saveSettings()
{
    // The dictionary is built before closing, while the controls still hold the user's values.
    const QJsonObject security = security8021xDictionary();
    // The delegate is weakly held. If it is gone nothing is sent, but the window still closes.
    if (QOVA8021xEthernetWindowDelegate *delegate = m_delegate.get())
        delegate->connectSecurityNetwork(security);
    closeQuietly();
}

void QOVA8021xEthernetWindow::cancelSettings()
{
    // The delegate is told only after the window has closed, so the opener can resume its polling
    // with the window gone.
    closeQuietly();
    if (QOVA8021xEthernetWindowDelegate *delegate = m_delegate.get())
        delegate->restartNetworkViewTimer();
}

void QOVA8021xEthernetWindow::closeQuietly()
{
    // The window's going is told, and the focus that comes back; its
    // controls go unheard with it.
    qovanet::QuietInside closing(this);
    orderOut();
}
