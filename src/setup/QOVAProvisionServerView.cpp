/*
 * The provisioning server page of a device's settings: a mode pop-up, plus server rows (server
 * type, address, user name, password) in Manual mode and DHCP option rows in the automatic mode on
 * firmware that takes one. When the page becomes current it asks its delegate for the settings.
 * provisionModel checks the reply and passes its JSON to confirmRecord. showRecord rebuilds the
 * model from record() and fills the controls, and showUnread blanks them. The rows that are shown,
 * the layout and whether Save is allowed follow the selected mode through handleModePopBtn and
 * checkButtonStatus, both judged by a policy built from the product ID and the device version.
 * saveProvisionSetting sends the settings first and any DHCP option a scaled 10 ms later.
 */
#include "QOVAProvisionServerView.h"

#include "QOVAAccessibility.h"

#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVALabel.h"
#include "QOVAPopUpButton.h"
#include "QOVATextField.h"

#include "QOVADeviceModel.h"
#include "models/ProvisionModel.h"
#include "log/log.h"

#include <QJsonObject>
#include "platform/TimeScale.h"

#include <QPainter>
#include <QTimer>

namespace {

// Blanks (spaces and tabs, not line breaks) removed at both ends.
QString trimBlanks(const QString &text)
{
    // Only spaces and tabs count, so line breaks stay. For example " x\t" gives start 1 and end 2,
    // and mid(1, 1) is "x". An all-blank string moves start up to end and yields an empty string.
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

// The product ID is kept for policy(). setupProvisionUI builds every control and leaves the rows
// of the selected mode visible.
QOVAProvisionServerView::QOVAProvisionServerView(const QString &productID, QWidget *parent)
    : QOVADisplayBaseView(parent)
    , m_productID(productID)
{
    detailViewName()->setStringValue(qtTrId("STRING_PROVISIONING_SERVER"));
    setupProvisionUI();
}

// The policy is built anew on each call from the device version reported at that moment, so a
// version change takes effect at the next layout, check or Save.
QOVAProvisionPolicy QOVAProvisionServerView::policy() const
{
    return QOVAProvisionPolicy(m_productID, QOVADeviceInfoSingleton::sharedDevice()->currentDeviceVersion());
}

QOVALabel *QOVAProvisionServerView::titleLabel(const QString &text)
{
    auto *label = new QOVALabel(this);
    label->setFont(fontWithSFProDisplay(13, QOVAFontRegular));
    label->setTextColor(Qt::black);
    label->setStringValue(text);
    label->setToolTip(QString());
    return label;
}

// The inner scope ends this painter before the base class paints, so the base can open its own
// painter on the same widget over the white fill.
void QOVAProvisionServerView::paintEvent(QPaintEvent *event)
{
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
    }
    QOVADisplayBaseView::paintEvent(event);
}

void QOVAProvisionServerView::setupProvisionUI()
{
    // Every pop-up shares one font and colour and starts with the titles given by the policy.
    const auto popUp = [this](const QStringList &titles) {
        auto *button = new QOVAPopUpButton(this);
        button->addItemsWithTitles(titles);
        button->setFontWithString(QStringLiteral("2e2e2e"), 1.0, 13, 1);
        return button;
    };
    m_provisoningModeLabel = titleLabel(qtTrId("STRING_PROVISIONING_MODE"));
    m_modeSelectButton = popUp(QOVAProvisionPolicy::deviceModeTitles());
    // Only the mode pop-up rebuilds rows and layout on a pick.
    connect(m_modeSelectButton, &QOVAPopUpButton::chosen, this, [this] { handleModePopBtn(); });
    m_provisionServerTypeLabel = titleLabel(qtTrId("STRING_SERVER_TYPE"));
    m_serverTypeSelectButton = popUp(QOVAProvisionPolicy::serverTypeTitles());
    m_serverAddressLabel = titleLabel(qtTrId("STRING_SERVER_ADDRESS"));
    m_serverAddressTextField = new QOVATextField(this);
    m_userNameLabel = titleLabel(qtTrId("STRING_USERNAME"));
    m_userNameTextField = new QOVATextField(this);
    m_userNameTextField->setPlaceholderText(qtTrId("STRING_DOMAIN_USERNAME"));
    m_passwordLabel = titleLabel(qtTrId("STRING_PASSWORD"));
    m_passwordTextField = new QOVASecureTextView(this);
    m_passwordTextField->setSecureDelegate(this);
    // Address and user name edits re-check Save. Password edits reach checkButtonStatus through
    // secureTextViewTextChange, because this page is the field's secure delegate.
    for (QOVATextField *field : {m_serverAddressTextField, m_userNameTextField})
        connect(field, &QOVATextField::textEdited, this, [this] { checkButtonStatus(); });
    QOVAAccessibility::setLabel(m_modeSelectButton, m_provisoningModeLabel);
    QOVAAccessibility::setLabel(m_serverTypeSelectButton, m_provisionServerTypeLabel);
    QOVAAccessibility::setLabel(m_serverAddressTextField, m_serverAddressLabel);
    QOVAAccessibility::setLabel(m_userNameTextField, m_userNameLabel);
    QOVAAccessibility::setLabel(m_passwordTextField, m_passwordLabel);

    m_provisionSaveButton = new QOVAButton(this);
    m_provisionSaveButton->setTextString(qtTrId("STRING_SAVE"));
    m_provisionSaveButton->setTextFont(fontWithSFProDisplay(13, QOVAFontRegular));
    m_provisionSaveButton->setTextColor(colorWithString(QStringLiteral("0277bd"), 1.0));
    m_provisionSaveButton->setQovaButtonType(1);
    connect(m_provisionSaveButton, &QOVAButton::clicked, this, [this] { saveProvisionSetting(); });

    // Every server row starts hidden, and handleModePopBtn below shows only what the selected mode
    // needs.
    for (QWidget *w : std::initializer_list<QWidget *>{m_provisionServerTypeLabel, m_serverTypeSelectButton,
                                                       m_serverAddressLabel, m_serverAddressTextField,
                                                       m_userNameLabel, m_userNameTextField, m_passwordLabel,
                                                       m_passwordTextField})
        w->setHidden(true);
    holdUntilRead({m_modeSelectButton, m_serverTypeSelectButton, m_serverAddressTextField, m_userNameTextField,
                   m_passwordTextField, m_provisionSaveButton});
    // Applies the visibility and layout for the pop-up's initial selection.
    handleModePopBtn();
}

// The DHCP rows are built lazily the first time the automatic mode is in play on firmware with a
// DHCP option. A second call does nothing. Once built, the rows are only hidden or shown by
// handleModePopBtn.
void QOVAProvisionServerView::createDhcpRows()
{
    if (m_dhcpEditor)
        return;
    m_dhcpTitleLabel = titleLabel(qtTrId("STRING_DHCP_OPTION"));
    m_dhcpTitleLabel->setTextColor(colorWithString(QStringLiteral("2e2e2e"), 1.0));
    m_dhcpEditor = new QOVATextField(this);
    QOVAAccessibility::setLabel(m_dhcpEditor, m_dhcpTitleLabel);
    QPalette palette = m_dhcpEditor->palette();
    palette.setColor(QPalette::Text, colorWithString(QStringLiteral("616161"), 1.0));
    m_dhcpEditor->setPalette(palette);
    // Empty until the device reports its option: no value of ours passes
    // for the device's.
    connect(m_dhcpEditor, &QOVATextField::textEdited, this, [this] { checkButtonStatus(); });
    holdUntilRead({m_dhcpEditor});
    m_dhcpValueRangeNote = new QOVALabel(this);
    m_dhcpValueRangeNote->setFont(fontWithSFProDisplay(13, QOVAFontRegular));
    m_dhcpValueRangeNote->setStringValue(qtTrId("STRING_DHCP_RANGE"));
    m_dhcpValueRangeNote->setToolTip(QString());
    for (QWidget *w : std::initializer_list<QWidget *>{m_dhcpTitleLabel, m_dhcpEditor, m_dhcpValueRangeNote})
        w->show();
}

// Empty while the DHCP rows have not been built. checkButtonStatus and Save therefore see no
// option then.
QString QOVAProvisionServerView::dhcpText() const
{
    return m_dhcpEditor ? m_dhcpEditor->stringValue() : QString();
}

void QOVAProvisionServerView::layoutRows()
{
    // Labels 150 x 36 at the left, one under the other from 16 below the
    // divider; each control centred on its label's height.
    const int top = splitLine()->geometry().bottom() + 1 + 16;
    // Centres a control on its label. A label at y 100 with height 36 has bottom 135 and centre y
    // 117. A 20-high control gets y 117.5 - 10 = 107.5, which toRect rounds to 108.
    const auto placeControl = [](QWidget *control, const QRect &label, double x, double width, double height) {
        control->setGeometry(QRectF(x, label.center().y() + 0.5 - height / 2, width, height).toRect());
    };
    m_provisoningModeLabel->setGeometry(36, top, 150, 36);
    placeControl(m_modeSelectButton, m_provisoningModeLabel->geometry(), 200, 290, 20);
    const QRect mode = m_provisoningModeLabel->geometry();

    // The DHCP rows are shown only in the automatic mode, and there the server rows are hidden, so
    // Save goes under the range note.
    if (m_dhcpEditor && !m_dhcpEditor->isHidden()) {
        m_dhcpTitleLabel->setGeometry(36, mode.bottom() + 1 + 16, 150, 36);
        placeControl(m_dhcpEditor, m_dhcpTitleLabel->geometry(), 203, 198, 24);
        const QSize note = m_dhcpValueRangeNote->sizeHint();
        m_dhcpValueRangeNote->setGeometry(206, m_dhcpEditor->geometry().bottom() + 1 + 24, note.width(),
                                          note.height());
        m_provisionSaveButton->setGeometry(36, m_dhcpValueRangeNote->geometry().bottom() + 1 + 24, 88, 24);
        return;
    }
    // Neither the server rows nor the DHCP rows are shown, so Save sits 24 below the mode row.
    if (m_serverAddressTextField->isHidden()) {
        m_provisionSaveButton->setGeometry(36, mode.bottom() + 1 + 24, 88, 24);
        return;
    }
    // The Manual rows are stacked 36 high with no gap. With a server type and the mode label at y
    // T, the address row is at T + 72, the password row at T + 144, and Save at T + 204.
    int y = mode.bottom() + 1;
    if (policy().hasServerType()) {
        m_provisionServerTypeLabel->setGeometry(36, y, 150, 36);
        placeControl(m_serverTypeSelectButton, m_provisionServerTypeLabel->geometry(), 200, 290, 20);
        y += 36;
    }
    m_serverAddressLabel->setGeometry(36, y, 150, 36);
    placeControl(m_serverAddressTextField, m_serverAddressLabel->geometry(), 202.5, 285, 20);
    y += 36;
    m_userNameLabel->setGeometry(36, y, 150, 36);
    placeControl(m_userNameTextField, m_userNameLabel->geometry(), 202.5, 285, 20);
    y += 36;
    m_passwordLabel->setGeometry(36, y, 150, 36);
    placeControl(m_passwordTextField, m_passwordLabel->geometry(), 200.5, 289, 20);
    y += 36;
    m_provisionSaveButton->setGeometry(36, y + 24, 88, 24);
}

// The reply is expected back through provisionModel.
void QOVAProvisionServerView::handleDisplayViewEvent()
{
    QOVADisplayBaseView::handleDisplayViewEvent();
    if (auto *d = delegate())
        d->requestProvision();
}

// Returns false and changes nothing for a missing model, a missing or empty mode, or a mode
// without a title. Otherwise the model's JSON goes to confirmRecord.
bool QOVAProvisionServerView::provisionModel(const std::shared_ptr<const ProvisionModel> &model)
{
    if (!model || !model->provision_mode || model->provision_mode->isEmpty()) {
        QOVA_LOG(DEBUG, UI, "Should not Happen This Situation, It's a Orbrin BUG!");
        return false;
    }
    if (QOVAProvisionPolicy::titleForMode(*model->provision_mode).isEmpty()) {
        QOVA_LOG(DEBUG, UI, "Can't parse the Provision mode %s, It's a Orbrin BUG!",
                 qUtf8Printable(*model->provision_mode));
        return false;
    }
    confirmRecord(model->toJSONObject());
    return true;
}

// The read failed: no mode, server type, address or user name from an
// earlier read passes for the device's.
void QOVAProvisionServerView::showUnread(int)
{
    // Index -1 leaves both pop-ups with no selection, and the DHCP field is cleared only if it was
    // ever built.
    m_modeSelectButton->setCurrentIndex(-1);
    m_serverTypeSelectButton->setCurrentIndex(-1);
    m_serverAddressTextField->setStringValue(QString());
    m_userNameTextField->setStringValue(QString());
    m_passwordTextField->setPasswordString(QString());
    if (m_dhcpEditor)
        m_dhcpEditor->setStringValue(QString());
}

// Returns without touching the controls when the record does not rebuild into a model with a mode.
void QOVAProvisionServerView::showRecord(int)
{
    const auto model = qova_model_cast<ProvisionModel>(
        QOVAModelRegistry::modelFromJSONObject(QStringLiteral("ProvisionModel"), record()));
    if (!model || !model->provision_mode)
        return;
    const QString title = QOVAProvisionPolicy::titleForMode(*model->provision_mode);
    const QOVAProvisionPolicy rules = policy();
    const QOVAProvisionPolicy::Mode mode = QOVAProvisionPolicy::modeForTitle(title);
    // The field is built before handleModePopBtn runs below, so its visibility and the Save check
    // already include the device's option.
    if (mode == QOVAProvisionPolicy::Mode::Auto && rules.hasDhcpOption()) {
        createDhcpRows();
        // Without a value from the device the field is empty, and a Save
        // leaves the option out.
        m_dhcpEditor->setStringValue(model->provision_dhcp_opt
                                         ? QString::number(qint64(*model->provision_dhcp_opt))
                                         : QString());
    }
    // The device's mode title goes in front of the pop-up's titles and is selected.
    // handleModePopBtn then reads this title.
    m_modeSelectButton->insertItemWithTitle(title, 0);
    m_modeSelectButton->selectItemAtIndex(0);
    // The policy turns the model into the titles and text to show. The password field is always
    // left empty, never filled from the device.
    if (mode == QOVAProvisionPolicy::Mode::Manual) {
        const QOVAProvisionPolicy::ManualFill fill = rules.manualFill(*model);
        if (rules.hasServerType() && !fill.serverTypeTitle.isEmpty()) {
            m_serverTypeSelectButton->insertItemWithTitle(fill.serverTypeTitle, 0);
            m_serverTypeSelectButton->selectItemAtIndex(0);
        }
        m_userNameTextField->setStringValue(fill.userName);
        m_serverAddressTextField->setStringValue(fill.address);
        m_passwordTextField->setPasswordString(QString());
    }
    // Save is held back after handleModePopBtn, because its own checkButtonStatus may have allowed
    // it.
    handleModePopBtn();
    // Nothing changed yet: Save waits for an edit or a pick.
    allow(m_provisionSaveButton, false);
}

void QOVAProvisionServerView::handleModePopBtn()
{
    const QOVAProvisionPolicy rules = policy();
    // The mode comes from the selected title, so a pop-up with no selection is whatever
    // modeForTitle makes of that title.
    const QOVAProvisionPolicy::Mode mode = QOVAProvisionPolicy::modeForTitle(m_modeSelectButton->titleOfSelectedItem());
    const bool manual = mode == QOVAProvisionPolicy::Mode::Manual;
    // This check runs before the rows are shown or built, so a DHCP field created just below is
    // first counted at the next edit.
    checkButtonStatus();
    for (QWidget *w : std::initializer_list<QWidget *>{m_serverAddressLabel, m_serverAddressTextField,
                                                       m_userNameLabel, m_userNameTextField, m_passwordLabel,
                                                       m_passwordTextField})
        w->setHidden(!manual);
    m_provisionServerTypeLabel->setHidden(!manual || !rules.hasServerType());
    m_serverTypeSelectButton->setHidden(!manual || !rules.hasServerType());
    // Firmware without a DHCP option never builds the rows. In any mode but the automatic one,
    // built rows are hidden.
    if (rules.hasDhcpOption()) {
        if (mode == QOVAProvisionPolicy::Mode::Auto)
            createDhcpRows();
        if (m_dhcpEditor) {
            const bool hidden = mode != QOVAProvisionPolicy::Mode::Auto;
            for (QWidget *w : std::initializer_list<QWidget *>{m_dhcpTitleLabel, m_dhcpEditor, m_dhcpValueRangeNote})
                w->setHidden(hidden);
        }
    }
    layoutRows();
}

void QOVAProvisionServerView::checkButtonStatus()
{
    const QOVAProvisionPolicy::Mode mode = QOVAProvisionPolicy::modeForTitle(m_modeSelectButton->titleOfSelectedItem());
    // An empty option field (the device reported none) is left out of the
    // write; any text in it must be an option the device takes.
    const bool noOption = mode == QOVAProvisionPolicy::Mode::Auto && dhcpText().isEmpty();
    const bool enabled = noOption
                         || policy().commitEnabled(mode, m_serverAddressTextField->stringValue(),
                                                   m_userNameTextField->stringValue(),
                                                   m_passwordTextField->passwordString(), dhcpText());
    allow(m_provisionSaveButton, enabled);
}

// The password field's change callback, re-checking Save on each password edit.
void QOVAProvisionServerView::secureTextViewTextChange(QOVASecureTextView *, QLineEdit *)
{
    checkButtonStatus();
}

void QOVAProvisionServerView::clearPassword()
{
    m_passwordTextField->setPasswordString(QString());
}

void QOVAProvisionServerView::saveProvisionSetting()
{
    // A Save still out (its button is held meanwhile) goes on with the
    // option that follows it: a press that came through all the same is
    // told that one is under way, and sends nothing.
    if (auto *d = delegate(); d && d->refuseSaveUnderWay())
        return;
    if (!isDeviceValuesRead())
        return;
    // Only the address is trimmed of blanks; the user name and password go to the policy as typed.
    QOVAProvisionPolicy::Values values = policy().valuesToSend(
        m_modeSelectButton->titleOfSelectedItem(), m_serverTypeSelectButton->titleOfSelectedItem(),
        trimBlanks(m_serverAddressTextField->stringValue()), m_userNameTextField->stringValue(),
        m_passwordTextField->passwordString(), dhcpText());
    // Outside Manual mode the server rows are not offered: the server the
    // device reported stays as it is.
    if (QOVAProvisionPolicy::modeForTitle(m_modeSelectButton->titleOfSelectedItem())
        != QOVAProvisionPolicy::Mode::Manual) {
        // Outside Manual mode, the URL, user name and type come from the last record, while the
        // password and mode still come from the page.
        const QJsonObject fields = record();
        values.url = fields.value(QStringLiteral("provision_server_url")).toString();
        values.userName = fields.value(QStringLiteral("provision_username")).toString();
        values.type = fields.value(QStringLiteral("provision_server_type")).toString();
    }
    if (auto *d = delegate())
        d->setProvisionWithUrl(values.url, values.userName, values.password, values.mode, values.type);
    // Without an option from the policy, only the settings are sent.
    if (!values.dhcpOption)
        return;
    // The option follows the settings after a short pause, without holding up
    // the interface.
    const QString option = QString::number(*values.dhcpOption);
    // The option is captured by value, and the delegate is looked up again when the timer fires.
    // With this page as context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(platform::scaledMs(10), this, [this, option] {
        if (auto *d = delegate())
            d->setDhcpOption(option);
    });
}
