#pragma once
// Asks for a device's administrator password before its firmware update.
// The window only collects the password: Sign In (or Return) hands it and the
// window to the delegate, which signs in under the window's sign-in action
// (startSignIn) and, when that action is still current as its answer comes,
// closes the window and starts the update of the window's row, or asks the
// window to show the failure text. Cancel, or any other close by the user or
// the device's departure, ends the action: its answer then does nothing and
// nothing is updated. A window that goes because the user moved to another
// page (closeForOtherPage) leaves its sign-in under way: its end is the
// row's, told under the device.

#include "QOVAFirmwareModel.h"
#include "QOVASecureTextView.h"
#include "QOVAWindow.h"

#include "util/QOVAActionTicket.h"

class QOVAButton;
class QOVALabel;
class QOVAUpgradeSignInWindow;

class QOVAUpgradeSignInDelegate {
public:
    virtual ~QOVAUpgradeSignInDelegate() = default;
    virtual void signInUsingPassword(QOVAUpgradeSignInWindow *window, const QString &password) = 0;
};

class QOVAUpgradeSignInWindow : public QOVAWindow, public QOVASecureTextViewDelegate {
    Q_OBJECT
public:
    QOVAUpgradeSignInWindow(const QSizeF &size, const QOVAFirmwareModelRef &model);

    void setSignInDelegate(QOVAUpgradeSignInDelegate *delegate) { m_delegate = delegate; }
    QOVAFirmwareModelRef model() const { return m_model; }

    void showWindow() { show(); }
    // The red text under the tip.
    void showNotification(const QString &text);
    // Sign In: the password and the row go to the delegate.
    void signInAdminUser();
    // Cancel, and the page's way to close the window.
    void orderOut() { close(); }
    // Closes the window for the page the user went to: a sign-in under way
    // goes on.
    void closeForOtherPage();
    // A sign-in of this window's row begins (the one before it is
    // superseded); its ticket is current until its answer, the user's
    // close of the window, or the row's next sign-in.
    QOVAActionTicket startSignIn();

    void secureTextViewTextChange(QOVASecureTextView *view, QLineEdit *field) override;

    // "Tip product." or "Tip product - name.", the name followed by the
    // serial number when another row shares it.
    static QString tipText(const QOVAFirmwareModel &model);
    // The height the wrapped tip takes (one line: 18).
    static int tipHeight(const QString &tip);

    QOVALabel *tipLabel() const { return m_tipLabel; }
    QOVALabel *notificationLabel() const { return m_notificationLabel; }
    QOVALabel *passwordLabel() const { return m_passwordLabel; }
    QOVASecureTextView *passwordTextField() const { return m_passwordTextField; }
    QOVAButton *signInButton() const { return m_signInButton; }
    QOVAButton *cancelButton() const { return m_cancelButton; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // However the window goes (Cancel, Escape, the page), its sign-in ends.
    void hideEvent(QHideEvent *event) override;

private:
    QOVAFirmwareModelRef m_model;
    bool m_closingForOtherPage = false;
    QOVAUpgradeSignInDelegate *m_delegate = nullptr;
    QOVALabel *m_tipLabel = nullptr;
    QOVALabel *m_notificationLabel = nullptr;
    QOVALabel *m_passwordLabel = nullptr;
    QOVASecureTextView *m_passwordTextField = nullptr;
    QOVAButton *m_signInButton = nullptr;
    QOVAButton *m_cancelButton = nullptr;
};
