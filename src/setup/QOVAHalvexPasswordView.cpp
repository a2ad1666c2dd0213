/*
 * Runs the password-change step: three secure fields (current, new, confirm), a rule tip, a
 * simple-password check box and a Confirm button, stacked in one 280-wide column. Confirm stays
 * disabled until all three fields hold text, and this is checked again on each text change through
 * the secure-field delegate. Confirm, or Return once all are filled, compares new with confirm. It
 * then shows a failure toast or hands the passwords to the page's delegate. The check box is read
 * from the delegate on each show and sent back on a click, and the tip hides while simple
 * passwords are on.
 */
#include "QOVAHalvexPasswordView.h"

#include "QOVAAccessibility.h"

#include "QOVAPageKeyMonitor.h"

#include "QOVAButton.h"
#include "QOVAFont.h"
#include "QOVALabel.h"

#include "log/log.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QtMath>

namespace {

QOVALabel *passwordTitle(QWidget *parent, const QString &text)
{
    auto *label = new QOVALabel(parent);
    label->setFont(fontWithSFProDisplay(10, 5));
    label->setTextColor(Qt::black);
    label->setStringValue(text);
    label->setToolTip(QString());
    return label;
}

} // namespace

QOVAHalvexPasswordView::QOVAHalvexPasswordView(QWidget *parent)
    : QOVAHalvexOOBBaseView(parent)
{
    setupPasswordView();
    // The monitor sends each key on the page to keyDown.
    new QOVAPageKeyMonitor(this, [this](QKeyEvent *event) { return keyDown(event); });
}

void QOVAHalvexPasswordView::setupPasswordView()
{
    setSubTitleText(qtTrId("OOB_CHANGE_PASSWORD"));

    m_currentLabel = passwordTitle(this, qtTrId("STRING_CURRENT_PASSWORD"));
    m_currentTextField = new QOVASecureTextView(this);
    m_currentTextField->setSecureDelegate(this);
    m_changeLabel = passwordTitle(this, qtTrId("STRING_NEW_PASSWORD"));
    m_changeTextField = new QOVASecureTextView(this);
    m_changeTextField->setSecureDelegate(this);
    m_confirmLabel = passwordTitle(this, qtTrId("STRING_CONFIRM_PASSWORD"));
    m_confirmTextField = new QOVASecureTextView(this);
    m_confirmTextField->setSecureDelegate(this);
    QOVAAccessibility::setLabel(m_currentTextField, m_currentLabel);
    QOVAAccessibility::setLabel(m_changeTextField, m_changeLabel);
    QOVAAccessibility::setLabel(m_confirmTextField, m_confirmLabel);

    m_tipLabel = new QOVALabel(this);
    m_tipLabel->setFont(fontWithSFProDisplay(12, QOVAFontRegular));
    m_tipLabel->setTextColor(Qt::black);
    m_tipLabel->setMaximumNumberOfLines(0);
    m_tipLabel->setStringValue(qtTrId("STRING_NEW_PASSWORD_RULE"));
    m_tipLabel->setToolTip(QString());

    m_simpleButton = new QCheckBox(qtTrId("STRING_SIMPLE_PASSWORD"), this);
    m_simpleButton->setFont(systemFontOfSize(13));
    connect(m_simpleButton, &QCheckBox::clicked, this, [this] { clickSimpleButton(); });

    m_confirmButton = new QOVAButton(this);
    m_confirmButton->setQovaButtonType(1);
    m_confirmButton->setTextString(qtTrId("BUTTON_ITEM_CONFIRM"));
    formatButton(m_confirmButton);
    // All three fields start empty, so Confirm starts disabled.
    m_confirmButton->setDisabled(true);
    connect(m_confirmButton, &QOVAButton::clicked, this, [this] { clickConfirmButton(); });

    const int left = 260;
    int y = 121;
    // Each row moves y by its gap, the label's height plus 9, then the field's 20. For example,
    // with 13-point labels the first label sits at 121, its field at 143 and y ends at 163, so the
    // second label sits at 179.
    const auto row = [&](QOVALabel *label, QWidget *field, int gapAbove) {
        y += gapAbove;
        const QSize s = label->sizeHint();
        label->setGeometry(left, y, s.width(), s.height());
        y += s.height() + 9;
        field->setGeometry(left, y, 280, 20);
        y += 20;
    };
    row(m_currentLabel, m_currentTextField, 0);
    row(m_changeLabel, m_changeTextField, 16);
    row(m_confirmLabel, m_confirmTextField, 16);
    y += 18;
    m_simpleButton->setGeometry(left, y, 280, 15);
    y += 15 + 13;
    const QSizeF tip = m_tipLabel->textSize(280);
    m_tipLabel->setGeometry(left, y, 280, qCeil(tip.height()));
    // The Confirm button's place counts the tip's height even when the tip is later hidden, so
    // hiding the tip never moves the button.
    y += qCeil(tip.height()) + 23;
    m_confirmButton->setGeometry(left, y, 280, 24);
}

void QOVAHalvexPasswordView::showEvent(QShowEvent *event)
{
    QOVAHalvexOOBBaseView::showEvent(event);
    // This runs on every show, not only the first. The answer is set through
    // updateOOBSimplePasswordStatus.
    getOOBSimplePasswordStatus();
    // The caret starts in the current-password field.
    m_currentTextField->selectCurrentTextView();
}

void QOVAHalvexPasswordView::getOOBSimplePasswordStatus()
{
    if (auto *d = delegate())
        d->getSimplePasswordStatus();
}

void QOVAHalvexPasswordView::updateOOBSimplePasswordStatus(bool simple)
{
    // setChecked does not emit clicked, so showing the device's state sends nothing back to the
    // delegate.
    m_simpleButton->setChecked(simple);
    m_tipLabel->setHidden(simple);
}

void QOVAHalvexPasswordView::clearPasswords()
{
    // Confirm is disabled here directly rather than through a text-change call.
    for (QOVASecureTextView *field : {m_currentTextField, m_changeTextField, m_confirmTextField})
        field->setPasswordString(QString());
    m_confirmButton->setDisabled(true);
}

bool QOVAHalvexPasswordView::allFieldsFilled() const
{
    return !m_currentTextField->passwordString().isEmpty() && !m_changeTextField->passwordString().isEmpty()
           && !m_confirmTextField->passwordString().isEmpty();
}

void QOVAHalvexPasswordView::secureTextViewTextChange(QOVASecureTextView *, QLineEdit *)
{
    // The state is re-checked after a change in any of the three fields, since the delegate call
    // does not say which one changed.
    m_confirmButton->setDisabled(!allFieldsFilled());
}

void QOVAHalvexPasswordView::clickSimpleButton()
{
    // clicked fires after the toggle, so isChecked() already holds the new state.
    const bool simple = m_simpleButton->isChecked();
    m_tipLabel->setHidden(simple);
    if (auto *d = delegate())
        d->enableSimplePassword(simple);
}

void QOVAHalvexPasswordView::clickConfirmButton()
{
    // Only the new and confirm texts are compared here. The current password and any rule are not
    // checked here.
    if (m_changeTextField->passwordString() != m_confirmTextField->passwordString()) {
        QOVA_LOG(INFO, UI, "New Password input error!");
        showNotificationWindow(false, qtTrId("NOTIFICATION_TIP_CONFIRM_PWD_ERROR"));
        return;
    }
    if (auto *d = delegate())
        d->modifyOldPassword(m_currentTextField->passwordString(), m_confirmTextField->passwordString());
}

bool QOVAHalvexPasswordView::keyDown(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The condition matches Confirm's enabled state. Return with any field empty returns false
        // and passes on.
        if (!allFieldsFilled())
            return false;
        clickConfirmButton();
        return true;
    default:
        // Every other key is left to the rest of the page.
        return false;
    }
}
