/*
 * Builds the admin sign-in page and sends the typed password to the login delegate on two paths:
 * the Sign In button, and Return or Enter through the page key monitor. The button is enabled only
 * while the field holds text, the field takes focus on each show, and a non-spontaneous hide
 * empties it.
 */
#include "QOVAAdminSignIn.h"

#include "QOVASettingsStyle.h"

#include "QOVAButton.h"
#include "QOVALabel.h"
#include "setup/QOVAPageAccessible.h"
#include "setup/QOVAPageKeyMonitor.h"

#include <QHideEvent>
#include <QKeyEvent>
#include <QtMath>

using namespace settingsstyle;

QOVAAdminSignIn::QOVAAdminSignIn(QWidget *parent)
    : QOVADisplayBaseView(parent)
{
    detailViewName()->setStringValue(qtTrId("STRING_ADMIN_SIGN_IN"));
    // A screen reader says the page's title as the focus enters its field.
    QOVAPageAccessible::setTitle(this, qtTrId("STRING_ADMIN_SIGN_IN"));
    setupSignInUI();
    // The handler's result, from performKeyEquivalent, tells the monitor whether the key was
    // taken.
    new QOVAPageKeyMonitor(this, [this](QKeyEvent *event) { return performKeyEquivalent(event); });
}

void QOVAAdminSignIn::setupSignInUI()
{
    m_passwordLabel = rowLabel(this, qtTrId("STRING_PASSWORD"));
    // The label sits 24 pixels under the split line at x 36, 150 by 36; the field and the button
    // are placed from its geometry, so it must be set first.
    m_passwordLabel->setGeometry(36, underSplitLine(this, 24), 150, 36);

    m_passwordTextField = new QOVASecureTextView(this);
    m_passwordTextField->setSecureDelegate(this);
    centreOn(m_passwordTextField, m_passwordLabel, 200, 198, 24);

    m_signInButton = accentButton(this, qtTrId("STRING_SIGN_IN"));
    // geometry().bottom() is the label's last pixel row, hence the + 1 before the 24 pixel gap.
    m_signInButton->setGeometry(36, m_passwordLabel->geometry().bottom() + 1 + 24,
                                pillWidth(m_signInButton, 88), 24);
    // Starts disabled because the field starts empty; secureTextViewTextChange keeps it in step
    // afterwards.
    m_signInButton->setDisabled(true);
    connect(m_signInButton, &QOVAButton::clicked, this, [this] { loginAdminUser(); });
}

void QOVAAdminSignIn::showEvent(QShowEvent *event)
{
    QOVADisplayBaseView::showEvent(event);
    m_passwordTextField->selectCurrentTextView();
}

void QOVAAdminSignIn::hideEvent(QHideEvent *event)
{
    QOVADisplayBaseView::hideEvent(event);
    // Left: what was typed goes, so that the next visit starts from an empty
    // field instead of adding to the old password. (A window the desktop
    // minimised was not left.)
    if (event->spontaneous())
        return;
    m_passwordTextField->setPasswordString(QString());
    // The button is disabled directly to match the emptied field.
    m_signInButton->setDisabled(true);
}

void QOVAAdminSignIn::secureTextViewTextChange(QOVASecureTextView *, QLineEdit *)
{
    m_signInButton->setDisabled(m_passwordTextField->passwordString().isEmpty());
}

void QOVAAdminSignIn::loginAdminUser()
{
    // With no delegate the password goes nowhere and nothing happens.
    if (QOVALoginDelegate *d = loginDelegate())
        d->loginUsingPassword(m_passwordTextField->passwordString());
}

bool QOVAAdminSignIn::performKeyEquivalent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // An empty field leaves the key to others, matching the disabled button.
    if (m_passwordTextField->passwordString().isEmpty())
        return false;
    loginAdminUser();
    return true;
}
