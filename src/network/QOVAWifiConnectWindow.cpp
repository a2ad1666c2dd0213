/*
 * Builds a username and password form on the shared Wi-Fi dialog frame. setupUI lays the rows out
 * at fixed positions. It stacks two password fields in the same place, a masked one and a plain
 * one, and only one of them is visible at a time. The show-password box copies the text across and
 * swaps which field is visible. Join becomes enabled only once the username has text. joinNetwork
 * then hides the window and passes the username, the password from the visible field and the
 * remember flag to the delegate. The Join and Cancel buttons are placed at the bottom right on
 * creation and on every resize.
 */
#include "QOVAWifiConnectWindow.h"

#include "QOVANetworkStyle.h"

#include "QOVAAccessibility.h"
#include "QOVAButton.h"
#include "QOVAFont.h"
#include "QOVALabel.h"
#include "QOVATextField.h"

#include <QCheckBox>

#include <algorithm>

QOVAWifiConnectWindow::QOVAWifiConnectWindow(double width, double height)
    : QOVAWifiBaseWindow(width, height)
{
    // This runs after the base constructor, so contentView() and windowSize() already exist.
    setupUI();
}

QOVAWifiConnectWindow::QOVAWifiConnectWindow(const QRectF &frame)
    : QOVAWifiBaseWindow(frame)
{
    setupUI();
}

void QOVAWifiConnectWindow::setupUI()
{
    QWidget *content = contentView();
    const QFont font = fontWithSFProDisplay(13, QOVAFontRegular);
    m_usernameLabel = qovanet::rowLabel(content, qtTrId("STRING_USERNAME_FIELD"), font);
    m_usernameLabel->setGeometry(0, 90, 178, 16);
    m_usernameTextfiled = new QOVATextField(content);
    m_usernameTextfiled->setGeometry(194, 90, 200, 16);
    connect(m_usernameTextfiled, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
    m_passwordLabel = qovanet::rowLabel(content, qtTrId("STRING_PASSWORD_FIELD"), font);
    // The rows sit at y 90 and y 90 + 16 + 18 = 124.
    m_passwordLabel->setGeometry(0, 90 + 16 + 18, 178, 16);
    m_securePwdTextfield = new QOVASecureTextField(content);
    // The masked field is one point higher and one point taller than the plain field, which lies
    // at y 124 with height 16.
    m_securePwdTextfield->setGeometry(194, 90 + 16 + 18 - 1, 204, 17);
    m_pwdTextField = new QOVATextField(content);
    m_pwdTextField->setGeometry(194, 90 + 16 + 18, 200, 16);
    // The plain field is created after the masked one, so when it is shown it covers it.
    m_pwdTextField->hide();
    QOVAAccessibility::setLabel(m_usernameTextfiled, m_usernameLabel);
    // Both password fields are read by the caption; its letter reaches the
    // one shown.
    QOVAAccessibility::setLabel(m_pwdTextField, m_passwordLabel);
    QOVAAccessibility::setLabel(m_securePwdTextfield, m_passwordLabel);
    // QRect::bottom() is top + height - 1, so 123 + 17 - 1 = 139, and boxTop = 139 + 1 + 16 = 156.
    // The second box therefore sits at 186.
    const int boxTop = m_securePwdTextfield->geometry().bottom() + 1 + 16;
    // The check boxes reach to 22 from the right edge, or further where
    // their title needs it: a narrow window does not cut the title off.
    const auto boxWidth = [this](QCheckBox *box) {
        // For a window 420 wide this gives 420 - 194 - 22 = 204; a box whose title needs 230 gets
        // 230 instead.
        return std::max(qRound(windowSize().width()) - 194 - 22, box->sizeHint().width());
    };
    m_showPwdButton = new QCheckBox(qtTrId("STRING_SHOW_PASSWORD"), content);
    m_showPwdButton->setFont(systemFontOfSize(13));
    m_showPwdButton->setGeometry(194, boxTop, boxWidth(m_showPwdButton), 15);
    connect(m_showPwdButton, &QCheckBox::clicked, this, [this] { shouldShowPassword(); });
    m_rememberButton = new QCheckBox(QStringLiteral("Automatic connect this network"), content);
    m_rememberButton->setFont(systemFontOfSize(13));
    m_rememberButton->setGeometry(194, boxTop + 15 + 15, boxWidth(m_rememberButton), 15);
    connect(m_rememberButton, &QCheckBox::clicked, this, [this] { shouldRememberPassword(); });

    m_joinButton = new QOVAButton(content);
    m_joinButton->setQovaButtonType(0);
    m_joinButton->setTextString(qtTrId("STRING_JOIN"));
    m_cancelButton = new QOVAButton(content);
    m_cancelButton->setQovaButtonType(0);
    m_cancelButton->setTextString(qtTrId("STRING_CANCEL"));
    setButtonRole(m_cancelButton, ButtonRole::Reject);
    // Join starts disabled and unhighlighted; controlTextDidChange turns it on after the first
    // username edit.
    formatButton(m_joinButton, false, false);
    formatButton(m_cancelButton, true, false);
    connect(m_joinButton, &QOVAButton::clicked, this, [this] { joinNetwork(); });
    connect(m_cancelButton, &QOVAButton::clicked, this, [this] { cancelConnect(); });
    placeButtons();
}

void QOVAWifiConnectWindow::placeButtons()
{
    // This returns until setupUI has created the buttons, since resizeEvent can reach here
    // earlier.
    if (!m_joinButton)
        return;
    // Both buttons share one width: the wider of their two texts, but never less than 67.
    const double w = qMax(67.0, qMax(m_joinButton->textLength(), m_cancelButton->textLength()));
    const double top = height() - 19.5 - 19;
    const double joinX = width() - 20.5 - w;
    // Example: in a 420 by 200 window with w = 67, top is 161.5 and joinX is 332.5, which round to
    // 162 and 333. Cancel then goes at 332.5 - 15 - 67 = 250.5, which rounds to 251.
    m_joinButton->setGeometry(qRound(joinX), qRound(top), qRound(w), 19);
    m_cancelButton->setGeometry(qRound(joinX - 15 - w), qRound(top), qRound(w), 19);
}

void QOVAWifiConnectWindow::resizeEvent(QResizeEvent *event)
{
    QOVAWifiBaseWindow::resizeEvent(event);
    placeButtons();
}

void QOVAWifiConnectWindow::setWifiUsername(const QString &networkName)
{
    // The network name is quoted between two translated phrases, and setTitleText resizes the
    // label to fit the result.
    setTitleText(QStringLiteral("%1 \"%2\" %3")
                     .arg(qtTrId("STRING_WIFI_NETWORK"), networkName, qtTrId("STRING_WIFI_REQUIRE_CREDENTIAL")));
}

void QOVAWifiConnectWindow::controlTextDidChange()
{
    // Only the username is checked, so an empty password still allows Join. The button is enabled
    // and highlighted together.
    const bool filled = !m_usernameTextfiled->text().isEmpty();
    formatButton(m_joinButton, filled, filled);
}

void QOVAWifiConnectWindow::shouldShowPassword()
{
    m_showPassword = m_showPwdButton->isChecked();
    QOVAAccessibility::setLabel(m_showPassword ? static_cast<QWidget *>(m_pwdTextField) : m_securePwdTextfield,
                                m_passwordLabel);
    // Text is copied into the field about to be shown, so the visible field always holds the
    // latest password.
    if (m_showPassword) {
        m_pwdTextField->setText(m_securePwdTextfield->text());
        m_pwdTextField->show();
        m_pwdTextField->setFocus();
    } else {
        m_securePwdTextfield->setText(m_pwdTextField->text());
        m_pwdTextField->hide();
        m_securePwdTextfield->setFocus();
    }
}

void QOVAWifiConnectWindow::shouldRememberPassword()
{
    m_rememberNetwork = m_rememberButton->isChecked();
}

void QOVAWifiConnectWindow::joinNetwork()
{
    // This guards against a click reaching a disabled Join button.
    if (m_joinButton->disabled())
        return;
    // The window is hidden first; the fields are only moved into the hidden holder, so their text
    // is still readable below.
    orderOut();
    // The password is read from whichever field was visible, matching the last copy made in
    // shouldShowPassword.
    const QString password = m_showPassword ? m_pwdTextField->text() : m_securePwdTextfield->text();
    // With no delegate, the entered credentials go nowhere.
    if (QOVAWifiConnectWindowDelegate *delegate = m_delegate.get())
        delegate->WifiWindow(this, m_usernameTextfiled->text(), password, m_rememberNetwork);
}

void QOVAWifiConnectWindow::cancelConnect()
{
    // Cancel only hides the window; the delegate is not told.
    orderOut();
}
