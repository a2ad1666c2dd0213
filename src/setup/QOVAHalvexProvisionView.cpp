/*
 * Builds and drives the provisioning page. setupOOBProvisionView creates every row once, hidden
 * except the mode row, and handleModePopBtn decides from the selected mode's title which rows
 * show, then rechecks Next and lays the rows out again. The policy, rebuilt on each call from the
 * product ID and the open device's firmware version, supplies the mode titles, which rows exist,
 * when Next is enabled and the values that are sent. Showing the page asks the delegate for the
 * device's settings, which updateProvisionUI puts into the mode and manual fields. Next hands the
 * values to the delegate and, when the policy yields a DHCP option, sends that option afterwards
 * from a timer.
 */
#include "QOVAHalvexProvisionView.h"

#include "QOVAAccessibility.h"

#include "QOVAHalvexPageControlView.h"
#include "QOVAHalvexPageIndicatorView.h"

#include "QOVAButton.h"
#include "QOVAFont.h"
#include "QOVALabel.h"
#include "QOVAPopUpButton.h"
#include "QOVATextField.h"

#include "QOVADeviceModel.h"
#include "models/ProvisionModel.h"
#include "log/log.h"
#include "platform/TimeScale.h"

#include <QPointer>
#include <QTimer>

QOVAHalvexProvisionView::QOVAHalvexProvisionView(const QString &productID, QWidget *parent)
    : QOVAHalvexOOBBaseView(parent)
    , m_productID(productID)
{
    setupOOBProvisionView();
}

// A fresh policy is built on every call, so each check uses the firmware version the device
// reports at that moment.
QOVAProvisionPolicy QOVAHalvexProvisionView::policy() const
{
    return QOVAProvisionPolicy(m_productID, QOVADeviceInfoSingleton::sharedDevice()->currentDeviceVersion());
}

// Every label on the page is made this way: black text and no tooltip, with its position set later
// by layoutRows.
QOVALabel *QOVAHalvexProvisionView::titleLabel(const QString &text)
{
    auto *label = new QOVALabel(this);
    label->setFont(fontWithSFProDisplay(10, 5));
    label->setTextColor(Qt::black);
    label->setStringValue(text);
    label->setToolTip(QString());
    return label;
}

void QOVAHalvexProvisionView::setupOOBProvisionView()
{
    setSubTitleText(qtTrId("OOB_PROVISIONING_SETTINGS"));
    pageControlView()->nextButton()->setTextString(qtTrId("BUTTON_ITEM_NEXT"));
    // The page receives the bar's Next through pageControlGoNext.
    pageControlView()->setPageControlDelegate(this);
    pageControlView()->setHidden(false);
    pageIndicatorView()->setCurrentStep(3);
    pageIndicatorView()->setHidden(false);

    // Both pop-ups share one font. The server-type list is fixed, while the mode list comes from
    // the policy for this product and firmware.
    const auto popUp = [this](const QStringList &titles) {
        auto *button = new QOVAPopUpButton(this);
        button->addItemsWithTitles(titles);
        button->setFontWithString(QStringLiteral("616161"), 1.0, 13, 1);
        return button;
    };
    m_provisioningModeLabel = titleLabel(qtTrId("STRING_PROVISIONING_MODE"));
    m_modeSelectButton = popUp(policy().setupModeTitles());
    // Choosing a mode runs the whole show/hide, validation and layout pass again.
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
    // Edits in the two plain fields recheck Next. The password field reports through
    // secureTextViewTextChange instead, as this page is its secure delegate.
    for (QOVATextField *field : {m_serverAddressTextField, m_userNameTextField})
        connect(field, &QOVATextField::textEdited, this, [this] { checkButtonStatus(); });
    QOVAAccessibility::setLabel(m_modeSelectButton, m_provisioningModeLabel);
    QOVAAccessibility::setLabel(m_serverTypeSelectButton, m_provisionServerTypeLabel);
    QOVAAccessibility::setLabel(m_serverAddressTextField, m_serverAddressLabel);
    QOVAAccessibility::setLabel(m_userNameTextField, m_userNameLabel);
    QOVAAccessibility::setLabel(m_passwordTextField, m_passwordLabel);
    // Every row except the mode row starts hidden; handleModePopBtn below reveals the rows the
    // selected mode needs.
    for (QWidget *w : std::initializer_list<QWidget *>{m_provisionServerTypeLabel, m_serverTypeSelectButton,
                                                       m_serverAddressLabel, m_serverAddressTextField,
                                                       m_userNameLabel, m_userNameTextField, m_passwordLabel,
                                                       m_passwordTextField})
        w->setHidden(true);
    // The page starts in the first mode of its list, set up as that mode.
    handleModePopBtn();
}

void QOVAHalvexProvisionView::createDhcpRows()
{
    // The DHCP rows are created the first time the automatic mode is chosen on firmware with a
    // DHCP option, and they are never destroyed. A later call returns here, so a typed value
    // survives switching modes.
    if (m_dhcpStartupEditor)
        return;
    m_dhcpStartupTitleLabel = titleLabel(qtTrId("STRING_DHCP_OPTION"));
    m_dhcpStartupEditor = new QOVATextField(this);
    QOVAAccessibility::setLabel(m_dhcpStartupEditor, m_dhcpStartupTitleLabel);
    // The editor starts with 160 in it rather than empty.
    m_dhcpStartupEditor->setStringValue(QStringLiteral("160"));
    connect(m_dhcpStartupEditor, &QOVATextField::textEdited, this, [this] { checkButtonStatus(); });
    m_dhcpValueRangeNote = new QOVALabel(this);
    m_dhcpValueRangeNote->setFont(fontWithSFProDisplay(13, QOVAFontRegular));
    m_dhcpValueRangeNote->setStringValue(qtTrId("STRING_DHCP_RANGE"));
    m_dhcpValueRangeNote->setToolTip(QString());
    // The rows are shown at once; handleModePopBtn, the only caller, then sets their visibility
    // for the current mode.
    for (QWidget *w : std::initializer_list<QWidget *>{m_dhcpStartupTitleLabel, m_dhcpStartupEditor,
                                                       m_dhcpValueRangeNote})
        w->show();
}

QString QOVAHalvexProvisionView::dhcpText() const
{
    // Empty when the rows were never created, so checks and sends get an empty DHCP value on
    // firmware without the option, or before the automatic mode was first chosen.
    return m_dhcpStartupEditor ? m_dhcpStartupEditor->stringValue() : QString();
}

void QOVAHalvexProvisionView::layoutRows()
{
    // Labels at 270 and 11 high; controls centred on the page, 9 below their
    // label and 20 high; 10 between a control and the next label.
    int y = subTitleLabel()->geometry().bottom() + 1 + 24;
    // Each row takes 50. With the subtitle's bottom at 100, the mode label sits at y 125, its
    // pop-up at 145 and the next label at 175. A 282-wide control on a 900-wide page starts at x
    // 309.
    const auto row = [&](QWidget *label, QWidget *control, int width) {
        label->setGeometry(270, y, std::max(label->sizeHint().width(), 282), 11);
        y += 11 + 9;
        control->setGeometry((this->width() - width) / 2, y, width, 20);
        y += 20 + 10;
    };
    row(m_provisioningModeLabel, m_modeSelectButton, 282);
    // While the DHCP rows show, they replace the manual rows and the note goes 24 below the
    // editor. Returning here skips the manual rows.
    if (m_dhcpStartupEditor && !m_dhcpStartupEditor->isHidden()) {
        row(m_dhcpStartupTitleLabel, m_dhcpStartupEditor, 278);
        const QSize note = m_dhcpValueRangeNote->sizeHint();
        m_dhcpValueRangeNote->setGeometry(270, m_dhcpStartupEditor->geometry().bottom() + 1 + 24, note.width(),
                                          note.height());
        return;
    }
    // The server-type row takes space only when the policy has a server type.
    if (policy().hasServerType())
        row(m_provisionServerTypeLabel, m_serverTypeSelectButton, 282);
    row(m_serverAddressLabel, m_serverAddressTextField, 278);
    row(m_userNameLabel, m_userNameTextField, 278);
    row(m_passwordLabel, m_passwordTextField, 282);
}

void QOVAHalvexProvisionView::showEvent(QShowEvent *event)
{
    QOVAHalvexOOBBaseView::showEvent(event);
    // The settings are requested each time the page is shown, not only the first time; the answer
    // comes back through updateProvisionUI.
    if (auto *d = delegate())
        d->requestProvisionSettings();
}

void QOVAHalvexProvisionView::updateProvisionUI(const std::shared_ptr<const ProvisionModel> &model)
{
    QString title;
    // A missing model, a missing mode or an empty mode string falls back to the disabled title,
    // and so does a mode string the policy cannot map.
    if (!model || !model->provision_mode || model->provision_mode->isEmpty()) {
        QOVA_LOG(DEBUG, UI, "Should not Happen This Situation, It's a Orbrin BUG!");
        title = QOVAProvisionPolicy::disableTitle();
    } else {
        title = QOVAProvisionPolicy::titleForMode(*model->provision_mode);
        if (title.isEmpty()) {
            QOVA_LOG(DEBUG, UI, "Can't parse the Provision mode %s, It's a Orbrin BUG!",
                     qUtf8Printable(*model->provision_mode));
            title = QOVAProvisionPolicy::disableTitle();
        }
    }
    // The device's mode goes to the top of the list (moved there when it is
    // already listed) and is chosen.
    m_modeSelectButton->insertItemWithTitle(title, 0);
    m_modeSelectButton->selectItemAtIndex(0);
    m_modeSelectButton->setFontWithString(QStringLiteral("616161"), 1.0, 13, 1);
    // The device's server type, address and user name are filled in only for the manual mode. The
    // password field is emptied rather than filled.
    if (model && QOVAProvisionPolicy::modeForTitle(title) == QOVAProvisionPolicy::Mode::Manual) {
        const QOVAProvisionPolicy::ManualFill fill = policy().manualFill(*model);
        // The server-type title goes to the top of its list and is selected the same way as the
        // mode, but only when the product has that row and the policy found a title.
        if (policy().hasServerType() && !fill.serverTypeTitle.isEmpty()) {
            m_serverTypeSelectButton->insertItemWithTitle(fill.serverTypeTitle, 0);
            m_serverTypeSelectButton->selectItemAtIndex(0);
        }
        m_userNameTextField->setStringValue(fill.userName);
        m_serverAddressTextField->setStringValue(fill.address);
        m_passwordTextField->setPasswordString(QString());
    }
    // The rows, Next and the layout then follow the mode just selected.
    handleModePopBtn();
}

void QOVAHalvexProvisionView::handleModePopBtn()
{
    const QOVAProvisionPolicy rules = policy();
    // The mode is read back from the selected title, so the pop-up's text is the only record of
    // which mode is chosen.
    const QOVAProvisionPolicy::Mode mode = QOVAProvisionPolicy::modeForTitle(m_modeSelectButton->titleOfSelectedItem());
    const bool manual = mode == QOVAProvisionPolicy::Mode::Manual;
    if (rules.hasDhcpOption()) {
        if (mode == QOVAProvisionPolicy::Mode::Auto)
            createDhcpRows();
        if (m_dhcpStartupEditor) {
            // Leaving the automatic mode hides the DHCP rows but keeps them and their value.
            const bool hidden = mode != QOVAProvisionPolicy::Mode::Auto;
            for (QWidget *w : std::initializer_list<QWidget *>{m_dhcpStartupTitleLabel, m_dhcpStartupEditor,
                                                               m_dhcpValueRangeNote})
                w->setHidden(hidden);
        }
    }
    for (QWidget *w : std::initializer_list<QWidget *>{m_serverAddressLabel, m_serverAddressTextField,
                                                       m_userNameLabel, m_userNameTextField, m_passwordLabel,
                                                       m_passwordTextField})
        w->setHidden(!manual);
    // The server-type row needs both the manual mode and a product that has a server type.
    m_provisionServerTypeLabel->setHidden(!manual || !rules.hasServerType());
    m_serverTypeSelectButton->setHidden(!manual || !rules.hasServerType());
    checkButtonStatus();
    // Layout comes last because it reads the visibility set above.
    layoutRows();
}

void QOVAHalvexProvisionView::checkButtonStatus()
{
    // The policy decides for each mode which of these values must be present.
    const bool enabled = policy().commitEnabled(
        QOVAProvisionPolicy::modeForTitle(m_modeSelectButton->titleOfSelectedItem()),
        m_serverAddressTextField->stringValue(), m_userNameTextField->stringValue(),
        m_passwordTextField->passwordString(), dhcpText());
    pageControlView()->nextButton()->setDisabled(!enabled);
}

void QOVAHalvexProvisionView::secureTextViewTextChange(QOVASecureTextView *, QLineEdit *)
{
    checkButtonStatus();
}

void QOVAHalvexProvisionView::clearPassword()
{
    m_passwordTextField->setPasswordString(QString());
    checkButtonStatus();
}

void QOVAHalvexProvisionView::pageControlGoNext(QOVAHalvexPageControlView *)
{
    // A disabled Next does nothing, so incomplete values never reach the delegate.
    if (pageControlView()->nextButton()->disabled())
        return;
    // The policy turns the selected titles and typed text into the values the device takes;
    // dhcpOption is set only when an option is to be sent.
    const QOVAProvisionPolicy::Values values = policy().valuesToSend(
        m_modeSelectButton->titleOfSelectedItem(), m_serverTypeSelectButton->titleOfSelectedItem(),
        m_serverAddressTextField->stringValue(), m_userNameTextField->stringValue(),
        m_passwordTextField->passwordString(), dhcpText());
    if (auto *d = delegate())
        d->setProvisionWithUrl(values.url, values.userName, values.password, values.mode, values.type);
    if (!values.dhcpOption)
        return;
    // The option follows the settings after a short pause (the device takes
    // the two writes in that order), without holding up the interface.
    const QString option = QString::number(*values.dhcpOption);
    // The page is the timer's context, so the call is dropped if the page is gone. The delegate is
    // looked up again when the timer fires, and the option goes out only if the delegate handles
    // it.
    QTimer::singleShot(platform::scaledMs(10), this, [this, option] {
        auto *d = delegate();
        if (d && d->respondsToSetDHCPOptionStartup())
            d->setDHCPOptionStartup(option);
    });
}
