/*
 * Gives a dialog its Escape and Return keys. One instance per dialog, found or made by of(),
 * filters the dialog's events. Escape clicks the cancel button and Return or Enter clicks the
 * default button; both are chosen afresh at each key press from the buttons shown then. Buttons
 * are marked default or destructive through dynamic properties that the choice reads. The dialog
 * also gets the main window's Quit actions, at creation and at each show.
 */
#include "QOVADialogKeys.h"

#include "QOVAButton.h"

#include <QAction>
#include <QKeyEvent>
#include <QWidget>

namespace {

const char *const kDefaultProperty = "qova_default";
const char *const kDestructiveProperty = "qova_destructive";

// Null gives false. Both the button's own disabled flag and Qt's enabled state are checked, so a
// button inside a disabled parent also fails.
bool usable(const QOVAButton *button, const QWidget *dialog)
{
    return button && !button->disabled() && button->isVisibleTo(dialog) && button->isEnabled();
}

bool destructive(const QOVAButton *button)
{
    return button->property(kDestructiveProperty).toBool();
}

// The dialog's push buttons on show, usable now or not.
QList<QOVAButton *> shownButtons(const QWidget *dialog)
{
    QList<QOVAButton *> buttons;
    // Links are left out, so a dialog with one button and a link still counts as having one
    // button.
    for (QOVAButton *button : dialog->findChildren<QOVAButton *>())
        if (button->isVisibleTo(dialog) && !button->isLink())
            buttons.append(button);
    return buttons;
}

// The one button of a dialog that has only one, when it can be used and
// destroys nothing.
QOVAButton *onlyButton(const QList<QOVAButton *> &buttons, const QWidget *dialog)
{
    // A dialog whose only button is Delete, marked destructive, gets null here, so Escape and
    // Return go on to the dialog unhandled.
    if (buttons.size() != 1 || !usable(buttons.first(), dialog) || destructive(buttons.first()))
        return nullptr;
    return buttons.first();
}

} // namespace

QOVADialogKeys::QOVADialogKeys(QWidget *dialog)
    : QObject(dialog)
    , m_dialog(dialog)
{
    setObjectName(QStringLiteral("qova_dialog_keys"));
    dialog->installEventFilter(this);
    addQuitShortcut();
}

QOVADialogKeys *QOVADialogKeys::of(QWidget *dialog)
{
    // Looked up among direct children by the object name the constructor sets, so repeated calls
    // share one filter.
    auto *keys = dialog->findChild<QOVADialogKeys *>(QStringLiteral("qova_dialog_keys"), Qt::FindDirectChildrenOnly);
    return keys ? keys : new QOVADialogKeys(dialog);
}

void QOVADialogKeys::markDefault(QOVAButton *button, bool isDefault)
{
    if (button)
        button->setProperty(kDefaultProperty, isDefault);
}

void QOVADialogKeys::markDestructive(QOVAButton *button)
{
    if (button)
        button->setProperty(kDestructiveProperty, true);
}

QOVAButton *QOVADialogKeys::cancelButton() const
{
    if (usable(m_cancel, m_dialog))
        return m_cancel;
    const QList<QOVAButton *> buttons = shownButtons(m_dialog);
    const QString cancel = qtTrId("STRING_CANCEL");
    const QString close = qtTrId("STRING_CLOSE");
    for (QOVAButton *button : buttons) {
        const QString title = button->textString().trimmed();
        // Titles are trimmed and compared, ignoring case, with the translated Cancel and Close
        // texts; the first shown usable match wins.
        if (usable(button, m_dialog)
            && (title.compare(cancel, Qt::CaseInsensitive) == 0 || title.compare(close, Qt::CaseInsensitive) == 0))
            return button;
    }
    // A dialog with one way out (OK) leaves by it.
    return onlyButton(buttons, m_dialog);
}

QOVAButton *QOVADialogKeys::defaultButton() const
{
    // A destructive button is never taken for Return, even when it is m_default.
    if (usable(m_default, m_dialog) && !destructive(m_default))
        return m_default;
    const QList<QOVAButton *> buttons = shownButtons(m_dialog);
    for (QOVAButton *button : buttons)
        if (button->property(kDefaultProperty).toBool() && usable(button, m_dialog) && !destructive(button))
            return button;
    // A dialog with one button (OK, Close) takes Return for it too.
    return onlyButton(buttons, m_dialog);
}

void QOVADialogKeys::addQuitShortcut()
{
    // The Quit menu item belongs to the main window, whose shortcuts do not
    // reach a dialog that has the focus: the dialog carries the same item.
    QWidget *parent = m_dialog->parentWidget();
    if (!parent)
        return;
    const QList<QKeySequence> quit = QKeySequence::keyBindings(QKeySequence::Quit);
    for (QAction *action : parent->window()->findChildren<QAction *>()) {
        // An action is taken if it has the Quit role or its shortcut is one of the platform's Quit
        // bindings; with no such binding, only the role counts.
        if (action->menuRole() != QAction::QuitRole && (quit.isEmpty() || !quit.contains(action->shortcut())))
            continue;
        // Run again at each show, so an action already added is skipped.
        if (!m_dialog->actions().contains(action))
            m_dialog->addAction(action);
    }
}

bool QOVADialogKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_dialog)
        return false;
    if (event->type() == QEvent::Show) {
        addQuitShortcut();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Keys with Ctrl, Alt or Meta pass through untouched, so shortcuts and mnemonics still reach
    // their targets.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    QOVAButton *button = nullptr;
    if (key->key() == Qt::Key_Escape)
        button = cancelButton();
    else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        button = defaultButton();
    if (!button)
        return false;
    key->accept();
    // An auto-repeated key is swallowed without a click, so holding Return clicks only once.
    if (!key->isAutoRepeat())
        button->performClick();
    return true;
}
