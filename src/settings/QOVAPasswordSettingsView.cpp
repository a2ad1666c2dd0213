/*
 * Builds the password page and routes edits, clicks and Return to the delegate. The page stacks
 * three secure fields under the split line, followed by the simple-password check box, the rule
 * text and Save. Each field reports its edits to the page, which enables Save while all three hold
 * text. Save and Return compare the new and confirmed passwords before calling modify.
 * updateSimplePasswordStatus sets the check box from the device, shows or hides the rule text, and
 * re-places Save under whichever is visible.
 */
#include "QOVAPasswordSettingsView.h"

#include "QOVASettingsStyle.h"

#include "QOVAButton.h"
#include "QOVAFont.h"
#include "QOVALabel.h"
#include "log/log.h"
#include "setup/QOVAPageKeyMonitor.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QtMath>

using namespace settingsstyle;

QOVAPasswordSettingsView::QOVAPasswordSettingsView(QWidget *parent)
    : QOVADisplayBaseView(parent)
{
    detailViewName()->setStringValue(qtTrId("STRING_PASSWORD_SETTINGS"));
    setupPasswordSettingsUI();
    // keyDown returns true only when it acted on the key.
    new QOVAPageKeyMonitor(this, [this](QKeyEvent *event) { return keyDown(event); });
}

void QOVAPasswordSettingsView::setupPasswordSettingsUI()
{
    // top is captured by reference and grows 36 per row, so the three rows stack and the check box
    // lands right under the last one.
    int top = underSplitLine(this, 16);
    // The field is a reference to a member pointer, so the lambda sets the page's field directly.
    const auto row = [&](const char *key, QOVASecureTextView *&field) {
        QOVALabel *label = rowLabel(this, qtTrId(key));
        label->setGeometry(36, top, 150, 36);
        top += 36;
        field = new QOVASecureTextView(this);
        field->setSecureDelegate(this);
        centreOn(field, label, 200, 198, 24);
        return label;
    };
    m_currentPasswordLabel = row("STRING_CURRENT_PASSWORD", m_currentPasswordTextField);
    m_newPasswordLabel = row("STRING_NEW_PASSWORD", m_newPasswordTextField);
    m_confirmPasswordLabel = row("STRING_CONFIRM_PASSWORD", m_confirmPasswordTextField);

    m_simpleButton = new QCheckBox(qtTrId("STRING_SIMPLE_PASSWORD"), this);
    m_simpleButton->setFont(systemFontOfSize(13));
    m_simpleButton->setGeometry(200, top, std::max(0, m_simpleButton->sizeHint().width()), 36);
    connect(m_simpleButton, &QCheckBox::clicked, this, [this] { clickSimpleButton(); });
    holdUntilRead({m_simpleButton});

    m_tipLabel = rowLabel(this, qtTrId("STRING_NEW_PASSWORD_RULE"), QStringLiteral("000000"));
    // Sized by its text, wrapped at the page's right margin: the page's
    // text ends 574 from its left, as the 538-wide texts that start at 36.
    fitLabel(m_tipLabel, 574 - 200);
    // Placed 17 below the check box, at the fields' left edge of 200.
    m_tipLabel->move(200, m_simpleButton->geometry().bottom() + 1 + 17);

    m_passwordSaveButton = accentButton(this, qtTrId("STRING_SAVE"));
    // Stays disabled until all three fields hold text.
    m_passwordSaveButton->setDisabled(true);
    connect(m_passwordSaveButton, &QOVAButton::clicked, this, [this] { savePasswordSetting(); });
    placeSaveButton();
}

// Under the rule text while it shows, else under the check box.
void QOVAPasswordSettingsView::placeSaveButton()
{
    // The static_cast gives both branches of ?: one type.
    const QWidget *above = m_tipLabel->isHidden() ? static_cast<QWidget *>(m_simpleButton) : m_tipLabel;
    m_passwordSaveButton->setGeometry(36, above->geometry().bottom() + 1 + 24, 88, 24);
}

void QOVAPasswordSettingsView::handleDisplayViewEvent()
{
    QOVADisplayBaseView::handleDisplayViewEvent();
    if (QOVAPasswordSettingDelegate *d = passwordSettingDelegate())
        d->requestSimplePassWordStatus();
    // The focus stays where the page was chosen (the side menu): Tab goes
    // on to the first field.
}

bool QOVAPasswordSettingsView::allFieldsFilled() const
{
    return !m_currentPasswordTextField->passwordString().isEmpty()
           && !m_newPasswordTextField->passwordString().isEmpty()
           && !m_confirmPasswordTextField->passwordString().isEmpty();
}

void QOVAPasswordSettingsView::secureTextViewTextChange(QOVASecureTextView *, QLineEdit *)
{
    const bool filled = allFieldsFilled();
    m_passwordSaveButton->setDisabled(!filled);
    if (filled)
        QOVA_LOG(INFO, UI, "Now The Password SaveButton Can Be Taped!");
    else
        QOVA_LOG(INFO, UI, "Now The Password SaveButton Disabled!");
}

void QOVAPasswordSettingsView::savePasswordSetting()
{
    // On a mismatch a notification is shown and nothing is sent. The fields keep their text for
    // correction.
    if (m_newPasswordTextField->passwordString() != m_confirmPasswordTextField->passwordString()) {
        QOVA_LOG(INFO, UI, "New Password input error!");
        showNotificationWindow(false, qtTrId("NOTIFICATION_TIP_CONFIRM_PWD_ERROR"));
        return;
    }
    // Without a delegate, Save does nothing.
    if (QOVAPasswordSettingDelegate *d = passwordSettingDelegate())
        d->modify(m_currentPasswordTextField->passwordString(), m_newPasswordTextField->passwordString());
}

void QOVAPasswordSettingsView::clickSimpleButton()
{
    const bool simple = m_simpleButton->isChecked();
    m_tipLabel->setHidden(simple);
    if (QOVAPasswordSettingDelegate *d = passwordSettingDelegate())
        d->enableSimplePassword(simple);
}

void QOVAPasswordSettingsView::updateSimplePasswordStatus(bool allowed)
{
    // Marks the device's rule as read before the check box takes its value.
    setDeviceValuesRead(true);
    // With tristate off, clicking can't return to the partial state that showUnread set.
    m_simpleButton->setTristate(false);
    m_simpleButton->setChecked(allowed);
    m_tipLabel->setHidden(allowed);
    placeSaveButton();
}

void QOVAPasswordSettingsView::passwordChanged()
{
    // The current password is now the old one: a second Save of the same
    // fields could only be refused.
    for (QOVASecureTextView *field : {m_currentPasswordTextField, m_newPasswordTextField, m_confirmPasswordTextField})
        field->setPasswordString(QString());
    m_passwordSaveButton->setDisabled(true);
    // A caret left in a field of the page goes back to the first one.
    if (isAncestorOf(QApplication::focusWidget()))
        m_currentPasswordTextField->selectCurrentTextView();
}

void QOVAPasswordSettingsView::showUnread(int)
{
    m_simpleButton->setTristate(true);
    // Neither checked nor clear, so no stale value looks like the device's.
    m_simpleButton->setCheckState(Qt::PartiallyChecked);
}

bool QOVAPasswordSettingsView::keyDown(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return with an empty field is not consumed and passes on.
        if (!allFieldsFilled())
            return false;
        savePasswordSetting();
        return true;
    default:
        return false;
    }
}
