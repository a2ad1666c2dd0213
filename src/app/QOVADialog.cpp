#include "QOVADialog.h"

#include "AppDelegate.h"
#include "QOVAButton.h"
#include "QOVAPageFocus.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>

namespace {

const char *const kRoleProperty = "qova_dialog_role";
// The default look of a dialog button (QOVAWindow::formatButton).
const char *const kDefaultProperty = "qova_default";
const char *const kDestructiveProperty = "qova_destructive";
const char *const kDeviceProperty = "qova_device";

// A dialog shown for the first time belongs to the device whose page is on
// screen, unless its owner named one.
void takeShownDevice(QWidget *dialog)
{
    if (!dialog->property(kDeviceProperty).isValid())
        QOVADialog::setDevice(dialog, AppDelegate::shownDeviceSerial());
}

bool destructive(const QWidget *widget)
{
    return widget && widget->property(kDestructiveProperty).toBool();
}

bool usable(const QOVAButton *button, const QWidget *dialog)
{
    return button && !button->disabled() && button->isEnabled() && button->isVisibleTo(dialog);
}

// The dialog's push buttons on show, usable now or not.
QList<QOVAButton *> shownButtons(const QWidget *dialog)
{
    QList<QOVAButton *> buttons;
    for (QOVAButton *button : dialog->findChildren<QOVAButton *>())
        if (button->isVisibleTo(dialog) && !button->isLink())
            buttons.append(button);
    return buttons;
}

// The one button of a dialog that has only one, when it can be used and
// destroys nothing.
QOVAButton *onlyButton(const QList<QOVAButton *> &buttons, const QWidget *dialog)
{
    if (buttons.size() != 1 || !usable(buttons.first(), dialog) || destructive(buttons.first()))
        return nullptr;
    return buttons.first();
}

// Gives the control the focus when it is enabled again, if the focus is then
// nowhere in its window or on one of its ancestors (where a held control
// leaves it); goes with the control, or once it acted.
class FocusOnceUsable : public QObject {
public:
    explicit FocusOnceUsable(QWidget *control)
        : QObject(control)
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::EnabledChange || watched != parent())
            return false;
        auto *control = static_cast<QWidget *>(watched);
        if (!control->isEnabled())
            return false;
        QWidget *focus = control->window()->focusWidget();
        if (control->isVisible() && (!focus || focus->isAncestorOf(control)))
            control->setFocus(Qt::OtherFocusReason);
        deleteLater();
        return false;
    }
};

// Whether Return on the control reaches the dialog's default button: a
// field hands it on (the dialog's filter), a slider ignores it; a drop-down
// opens its list with it and a button, a switch or a list acts with it.
bool leavesReturnToDefault(const QWidget *control)
{
    return qobject_cast<const QLineEdit *>(control) || qobject_cast<const QAbstractSpinBox *>(control)
           || qobject_cast<const QAbstractSlider *>(control);
}

// Whether the control can have the focus in its dialog now.
bool focusable(const QWidget *control, const QWidget *dialog)
{
    return dialog->isAncestorOf(control) && control != dialog && control->isVisibleTo(dialog) && control->isEnabled()
           && !destructive(control) && (control->focusPolicy() & Qt::TabFocus) && !control->focusProxy();
}

bool isReturn(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

QOVADialog::QOVADialog(QWidget *parent, Frame frame)
    : QDialog(parent ? parent : AppDelegate::mainWindowWidget())
{
    takeDialogFlags(this, frame);
    // Modal for the main window only: another dialog opened meanwhile (a
    // file chooser from a dialog) still takes the keys.
    setWindowModality(Qt::WindowModal);
    // Never larger than its owner makes it: nothing to maximize or drag.
    setSizeGripEnabled(false);
    addQuitShortcut();
}

bool QOVADialog::compositorPlacesWindows()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void QOVADialog::takeDialogFlags(QDialog *dialog, Frame frame)
{
    Qt::WindowFlags flags = Qt::Dialog;
    if (frame == Frame::None)
        flags |= Qt::FramelessWindowHint;
    else
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    dialog->setWindowFlags(flags);
}

void QOVADialog::openModal(QDialog *dialog, Frame frame)
{
    if (!dialog->parentWidget())
        dialog->setParent(AppDelegate::mainWindowWidget());
    takeDialogFlags(dialog, frame);
    dialog->setWindowModality(Qt::WindowModal);
    // On the turn after it ended: its own handlers (what it chose) have run
    // then, and a window they opened keeps the keys.
    QPointer<QWidget> opener = keyHolder(dialog);
    connect(dialog, &QDialog::finished, qApp, [opener] {
        QMetaObject::invokeMethod(
            qApp, [opener] { giveKeysBack(opener); }, Qt::QueuedConnection);
    });
    takeShownDevice(dialog);
    dialog->open();
}

QWidget *QOVADialog::keyHolder(const QWidget *opening)
{
    if (QWidget *focus = QApplication::focusWidget(); focus && focus->isVisible() && focus->window() != opening)
        return focus;
    QWidget *modal = QApplication::activeModalWidget();
    QWidget *window = modal && modal != opening && modal->isVisible() ? modal : AppDelegate::mainWindowWidget();
    QWidget *focus = window ? window->focusWidget() : nullptr;
    return focus && focus->isVisible() ? focus : nullptr;
}

void QOVADialog::giveKeysBack(QWidget *control)
{
    if (!control)
        return;
    QWidget *window = control->window();
    if (!window->isVisible())
        return;
    // Another dialog opened meanwhile (the same one again, a chooser, a
    // result) keeps the keys.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != window && modal->isVisible())
        return;
    // A control of another window that took the keys meanwhile keeps them.
    QWidget *now = QApplication::focusWidget();
    if (now && now->window() != window && now->window()->isVisible() && QOVAPageFocus::takesFocus(now))
        return;
    // What the window chose meanwhile (a field its result asks for), else
    // the control, else the window's default.
    QWidget *target = nullptr;
    if (QWidget *chosen = window->focusWidget(); chosen && chosen != control && QOVAPageFocus::takesFocus(chosen))
        target = chosen;
    else if (QOVAPageFocus::takesFocus(control))
        target = control;
    else if (control->isVisible() && !control->isEnabled() && (control->focusPolicy() & Qt::TabFocus))
        // Held while what the window chose is written: it gets the focus
        // once it is usable again.
        new FocusOnceUsable(control);
    else if (auto *dialog = qobject_cast<QOVADialog *>(window))
        target = dialog->initialControl();
    // Where no desktop hands the keys back to the window (no window
    // manager, one that leaves it to the application, or one that gives
    // them to the main window below a dialog), it takes them.
    if (QApplication::activeWindow() != window)
        window->activateWindow();
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

void QOVADialog::setDevice(QWidget *dialog, const QString &serial)
{
    if (dialog)
        dialog->setProperty(kDeviceProperty, serial);
}

QString QOVADialog::deviceOf(const QWidget *dialog)
{
    return dialog ? dialog->property(kDeviceProperty).toString() : QString();
}

void QOVADialog::closeWindow()
{
    reject();
    if (isVisible())
        hide();
}

void QOVADialog::setButtonRole(QOVAButton *button, ButtonRole role)
{
    if (!button)
        return;
    button->setProperty(kRoleProperty, int(role));
    button->setProperty(kDestructiveProperty, role == ButtonRole::Destructive);
}

QOVADialog::ButtonRole QOVADialog::buttonRole(const QOVAButton *button)
{
    return button ? ButtonRole(button->property(kRoleProperty).toInt()) : ButtonRole::None;
}

QOVAButton *QOVADialog::rejectButton() const
{
    const QList<QOVAButton *> buttons = shownButtons(this);
    for (QOVAButton *button : buttons)
        if (buttonRole(button) == ButtonRole::Reject && usable(button, this))
            return button;
    // A dialog with one way out (OK, Close) leaves by it; a button that acts
    // is no way out.
    QOVAButton *only = onlyButton(buttons, this);
    return only && buttonRole(only) != ButtonRole::Action ? only : nullptr;
}

QOVAButton *QOVADialog::defaultButton() const
{
    if (usable(m_default, this) && !destructive(m_default))
        return m_default;
    const QList<QOVAButton *> buttons = shownButtons(this);
    for (QOVAButton *button : buttons)
        if (buttonRole(button) == ButtonRole::Accept && usable(button, this) && !destructive(button))
            return button;
    for (QOVAButton *button : buttons)
        if (button->property(kDefaultProperty).toBool() && usable(button, this) && !destructive(button))
            return button;
    return onlyButton(buttons, this);
}

void QOVADialog::reject()
{
    if (QOVAButton *button = rejectButton())
        button->performClick();
}

void QOVADialog::placeAt(const QPoint &origin)
{
    if (!compositorPlacesWindows())
        move(origin);
}

void QOVADialog::centreOver(const QSize &size, const QWidget *view)
{
    resize(size);
    if (compositorPlacesWindows())
        return;
    QRect content = AppDelegate::mainContentScreenRect();
    if (view)
        content = QRect(view->mapToGlobal(QPoint(0, 0)), view->size());
    move(content.x() + qRound((content.width() - size.width()) * 0.5),
         content.y() + qRound((content.height() - size.height()) * 0.5));
}

void QOVADialog::presentOverContent(const QSize &size, PageMask mask, const QPoint *origin)
{
    takeShownDevice(this);
    m_parentView = AppDelegate::mainContentView();
    if (origin) {
        resize(size);
        placeAt(*origin);
    } else {
        centreOver(size, m_parentView);
    }
    show();
    raise();
    activateWindow();
    AppDelegate *delegate = AppDelegate::sharedDelegate();
    if (!delegate)
        return;
    if (mask == PageMask::Dimming)
        delegate->showWindowMask(true);
    else if (mask == PageMask::Invisible)
        delegate->showInvisibleWindowMask(true);
}

void QOVADialog::dismiss(PageMask mask)
{
    hide();
    AppDelegate *delegate = AppDelegate::sharedDelegate();
    if (!delegate)
        return;
    if (mask == PageMask::Dimming)
        delegate->showWindowMask(false);
    else if (mask == PageMask::Invisible)
        delegate->showInvisibleWindowMask(false);
}

QWidget *QOVADialog::initialControl() const
{
    // The first control in Tab order that leaves Return to the default.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (focusable(w, this) && leavesReturnToDefault(w))
            return w;
    }
    if (QOVAButton *button = defaultButton(); button && focusable(button, this))
        return button;
    // The first control in Tab order that destroys nothing.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (focusable(w, this))
            return w;
    }
    return nullptr;
}

void QOVADialog::takeInitialFocus()
{
    if (QWidget *before = keyHolder(this))
        m_focusBefore = before;
    QWidget *focus = focusWidget();
    if (focus && focus != this && isAncestorOf(focus) && focus->isVisibleTo(this) && !destructive(focus))
        return;
    if (QWidget *first = initialControl()) {
        first->setFocus(Qt::TabFocusReason);
        return;
    }
    if (focus && destructive(focus))
        setFocus(Qt::OtherFocusReason);
}

void QOVADialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    addQuitShortcut();
    takeInitialFocus();
    if (!m_filtering) {
        // Return in a field reaches the default button even where the
        // field would keep it.
        qApp->installEventFilter(this);
        m_filtering = true;
    }
}

void QOVADialog::hideEvent(QHideEvent *event)
{
    if (m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
    QDialog::hideEvent(event);
    if (!event->spontaneous()) {
        // Once the page below takes clicks again (its mask goes after the
        // dialog hides).
        QMetaObject::invokeMethod(this, &QOVADialog::giveFocusBack, Qt::QueuedConnection);
    }
}

void QOVADialog::giveFocusBack()
{
    QWidget *before = m_focusBefore;
    m_focusBefore = nullptr;
    if (!isVisible())
        giveKeysBack(before);
}

void QOVADialog::repairFocus()
{
    m_repairQueued = false;
    if (!isVisible())
        return;
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->window() != this)
        return;   // another window (a chooser opened from the dialog) has it
    if (focus && focus != this && focus->isVisible() && focus->isEnabled())
        return;
    if (QOVAButton *button = defaultButton(); button && button->isVisible()) {
        button->setFocus(Qt::OtherFocusReason);
        return;
    }
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!isAncestorOf(w) || !w->isVisible() || !w->isEnabled() || destructive(w)
            || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        w->setFocus(Qt::OtherFocusReason);
        return;
    }
}

bool QOVADialog::returnChoosesDefault(const QKeyEvent *key)
{
    if (!isReturn(key))
        return false;
    QOVAButton *button = defaultButton();
    if (!button)
        return false;
    if (!key->isAutoRepeat())
        button->performClick();
    return true;
}

void QOVADialog::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QDialog::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Without a reject button Escape does nothing (both choices of the
        // dialog act); the dialog is never hidden behind its owner's back.
        event->accept();
        if (!event->isAutoRepeat())
            reject();
        return;
    }
    if (isReturn(event)) {
        event->accept();
        returnChoosesDefault(event);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool QOVADialog::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::Hide || event->type() == QEvent::Show) && watched->isWidgetType()
        && !m_repairQueued && isAncestorOf(static_cast<QWidget *>(watched))) {
        m_repairQueued = true;
        QMetaObject::invokeMethod(this, &QOVADialog::repairFocus, Qt::QueuedConnection);
        return false;
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    if (widget == this || !isAncestorOf(widget) || !isVisible())
        return false;
    if (!qobject_cast<QLineEdit *>(widget) && !qobject_cast<QAbstractSpinBox *>(widget))
        return false;
    return returnChoosesDefault(static_cast<QKeyEvent *>(event));
}

void QOVADialog::closeEvent(QCloseEvent *event)
{
    // The desktop closing the dialog (its title bar, Alt+F4) is its reject
    // button; a dialog without one stays.
    event->ignore();
    reject();
}

void QOVADialog::addQuitShortcut()
{
    // The Quit menu item belongs to the main window, whose shortcuts do not
    // reach a modal dialog that has the focus: the dialog carries a shortcut
    // of its own that triggers the same item.
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    const QList<QKeySequence> quit = QKeySequence::keyBindings(QKeySequence::Quit);
    for (QAction *action : parent->window()->findChildren<QAction *>()) {
        if (action->menuRole() != QAction::QuitRole && (quit.isEmpty() || !quit.contains(action->shortcut())))
            continue;
        if (action->shortcut().isEmpty() || m_quitActions.contains(action))
            continue;
        m_quitActions.append(action);
        auto *shortcut = new QShortcut(action->shortcut(), this);
        connect(shortcut, &QShortcut::activated, action, [action = QPointer<QAction>(action)] {
            if (action && action->isEnabled())
                action->trigger();
        });
    }
}

void QOVADialog::setDefaultButton(QOVAButton *button)
{
    m_default = button;
}
