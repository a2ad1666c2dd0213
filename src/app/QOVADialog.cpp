#include "QOVADialog.h"

#include "QOVAAccessibility.h"
#include "QOVAAtspiKeys.h"
#include "QOVAButton.h"
#include "QOVAPageFocus.h"
#include "QOVAShell.h"
#include "WindowCompositing.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace {

const char *const kRoleProperty = "qova_dialog_role";
// The default look of a dialog button (QOVAWindow::formatButton).
const char *const kDefaultProperty = "qova_default";
const char *const kDestructiveProperty = "qova_destructive";
const char *const kDeviceProperty = "qova_device";
const char *const kEndsWithOwnerProperty = "qova_ends_with_owner";
// Set on a window shown unmodal while another program had the keys, until
// it is shown anew, modal (QOVADialog::becomeModal).
const char *const kModalOnceOursProperty = "qova_modal_once_ours";
const char *const kHeldSinceProperty = "qova_click_held_since";
const char *const kTitleLineName = "qova_title_line";

// A dialog shown for the first time belongs to the device whose page is on
// screen, unless its owner named one.
void takeShownDevice(QWidget *dialog)
{
    if (!dialog->property(kDeviceProperty).isValid())
        QOVADialog::setDevice(dialog, QOVAShell::shownDeviceSerial());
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
            control->setFocus(Qt::TabFocusReason);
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

// Whether a dialog may open on the control: Return there acts on nothing
// the user has not seen yet. A field or a slider leaves it to the default
// button, a drop-down opens its list with it; a button, a switch or a list
// would act with it.
bool opensOn(const QWidget *control)
{
    return leavesReturnToDefault(control) || qobject_cast<const QComboBox *>(control);
}

// Whether the control can have the focus in its dialog now.
bool focusable(const QWidget *control, const QWidget *dialog)
{
    return dialog->isAncestorOf(control) && control != dialog && control->isVisibleTo(dialog) && control->isEnabled()
           && !destructive(control) && (control->focusPolicy() & Qt::TabFocus) && !control->focusProxy();
}

// The title line of a platform's dialog (a chooser, an alert) that draws
// its own frame: under Wayland the title bar would be Qt's own drawing,
// which always carries minimise and maximise buttons. It shows the window's
// title above the dialog's content, with a line under it.
class TitleLine : public QLabel {
public:
    static constexpr int kHeight = 30;

    explicit TitleLine(QDialog *dialog)
        : QLabel(dialog)
        , m_dialog(dialog)
    {
        setObjectName(QLatin1String(kTitleLineName));
        setAlignment(Qt::AlignCenter);
        QFont bold = font();
        bold.setBold(true);
        setFont(bold);
        setFocusPolicy(Qt::NoFocus);
        if (QLayout *layout = dialog->layout()) {
            const QMargins margins = layout->contentsMargins();
            layout->setContentsMargins(margins.left(), margins.top() + kHeight, margins.right(), margins.bottom());
        }
        dialog->installEventFilter(this);
        follow();
        show();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog
            && (event->type() == QEvent::Resize || event->type() == QEvent::WindowTitleChange
                || event->type() == QEvent::Show))
            follow();
        return false;
    }

    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(0, height() - 1, width(), height() - 1);
    }

private:
    void follow()
    {
        setText(m_dialog->windowTitle());
        setGeometry(0, 0, m_dialog->width(), kHeight);
        raise();
    }

    QDialog *m_dialog;
};

// A chooser or alert of a dialog ends when that dialog goes (its device
// left, say): it is not left over a window that is no longer there.
class EndsWithOwner : public QObject {
public:
    EndsWithOwner(QDialog *dialog, QWidget *owner)
        : QObject(dialog)
        , m_owner(owner)
    {
        owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_owner && event->type() == QEvent::Hide && !event->spontaneous()) {
            auto *dialog = static_cast<QDialog *>(parent());
            if (dialog->isVisible())
                dialog->reject();
        }
        return false;
    }

private:
    QPointer<QWidget> m_owner;
};

// Keeps the keys with the window they were given back to, until the user
// uses them. Under X11 with a screen reader, the window manager may move
// the keys while the screen reader holds the keyboard, before the window in
// front has gone: they come to the window below while the toolkit, which
// still has the one in front, sends them on to it; once that one goes (a
// chooser deleted on close), the toolkit quietly has no window with the
// keys, or takes the window below for focused without making it active,
// and nothing tells it again (the X server sent the keys there already,
// and a request for them changes nothing). Then no control has the focus,
// no ring shows and no key reaches a control. When the application's keys go to no window,
// the window takes them: told that it has them where the X server sends
// them to it already, asked for them where they go to no window at all.
// They are never taken from another application's window.
class KeysWatch : public QObject {
public:
    static void watch(QWidget *window)
    {
        static QPointer<KeysWatch> shared;
        if (!shared)
            shared = new KeysWatch(qApp);
        shared->m_window = window;
        shared->m_asked = 0;
        shared->takeBack();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The user used the keys (or the pointer): they work.
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress)
            && QOVAAtspiKeys::fromTheUser(event))
            m_window = nullptr;
        return false;
    }

private:
    explicit KeysWatch(QObject *parent)
        : QObject(parent)
    {
        qApp->installEventFilter(this);
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
            if (!focus || !focus->isVisible())
                takeBack();
        });
    }

    void takeBack()
    {
        // A few times at most: a desktop that keeps refusing is not asked
        // forever.
        constexpr int kMostAsks = 3;
        const QWidget *active = QApplication::activeWindow();
        if (!m_window || !m_window->isVisible() || (active && active->isVisible()) || m_asked >= kMostAsks)
            return;
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != m_window && modal->isVisible())
            return;
        // The platform gives the window the keys, and the toolkit, which
        // turned them away while the window in front was up, never took
        // them for it again.
        const QWindow *focus = QGuiApplication::focusWindow();
        if (focus && focus == m_window->windowHandle()) {
            ++m_asked;
            QApplication::setActiveWindow(m_window);
            return;
        }
        if (focus && focus->isVisible())
            return;
        const std::optional<WId> keys = windowcompositing::keysWindow();
        if (!keys)
            return;
        ++m_asked;
        if (*keys == m_window->internalWinId() && *keys != 0)
            QApplication::setActiveWindow(m_window);
        else if (*keys == 0)
            // No program has them: the window the application gave them
            // back to takes them.
            QOVADialog::askKeysFor(m_window, QOVADialog::KeysAsk::ForTheUser);
    }

    QPointer<QWidget> m_window;
    int m_asked = 0;
};

// Gives the keys back to control on the next turn, when what ended has run
// its handlers (a window they opened keeps the keys), and only if `still`
// holds then; whether the application has the keys is taken now, as the
// window in front goes.
void giveKeysBackLater(QPointer<QWidget> control, std::function<bool()> still = {})
{
    const bool ours = QOVADialog::applicationHasKeys();
    QMetaObject::invokeMethod(
        qApp,
        [control, ours, still = std::move(still)] {
            if (!still || still())
                QOVADialog::giveKeysBack(control, ours);
        },
        Qt::QueuedConnection);
}

// The control that had the keys before the menus took them (F10, Alt, a
// menu opened): what a menu's item opens gives them back there, not to the
// menu bar.
class BeforeMenus : public QObject {
public:
    static QWidget *control()
    {
        follow();
        QWidget *control = instance ? instance->m_control.data() : nullptr;
        return control && control->isVisible() && control->window()->isVisible() ? control : nullptr;
    }
    static void follow()
    {
        if (!instance && qApp)
            instance = new BeforeMenus;
    }

private:
    BeforeMenus()
        : QObject(qApp)
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
            if (isMenu(now) && old && !isMenu(old))
                m_control = old;
        });
    }
    static bool isMenu(const QWidget *widget) { return qobject_cast<const QMenuBar *>(widget) || qobject_cast<const QMenu *>(widget); }

    static inline QPointer<BeforeMenus> instance;
    QPointer<QWidget> m_control;
};

bool isReturn(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// Asks the keys for a window once the compositor shows it. Asked for
// before, the window is not in the compositor's stack, and GNOME's
// compositor, asked to raise it (Qt asks through xdg activation once the
// application has had a key or click from it), logs a critical and raises
// nothing. Exposed is not shown: Qt takes a window for exposed at the
// compositor's first configure, before any frame of it was committed. A
// window is on screen once the compositor has shown a frame of it: after it
// was painted, the next update the platform delivers comes with the
// compositor's frame callback for that paint. One ask waits per window; it
// is dropped when the window hides first.
class AskWhenShown : public QObject {
public:
    static void watch(QWidget *window)
    {
        QWindow *handle = window->windowHandle();
        if (!handle || window->findChild<QObject *>(QLatin1String(kName), Qt::FindDirectChildrenOnly))
            return;
        new AskWhenShown(window, handle);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWidget *>(parent());
        if (watched == window && event->type() == QEvent::Hide) {
            drop();
        } else if (watched == window && event->type() == QEvent::Paint && m_step == Step::Painting) {
            // Once the paint is flushed: the update then waits for the
            // compositor to have shown it.
            m_step = Step::Showing;
            QMetaObject::invokeMethod(
                this, [this] { if (m_handle) m_handle->requestUpdate(); }, Qt::QueuedConnection);
        } else if (watched == m_handle && event->type() == QEvent::UpdateRequest && m_step == Step::Showing) {
            m_step = Step::Shown;
            QMetaObject::invokeMethod(
                this,
                [this, window] {
                    // Unless it has them by now, or a dialog opened
                    // meanwhile keeps them.
                    const QWidget *modal = QApplication::activeModalWidget();
                    if (window->isVisible() && QGuiApplication::focusWindow() != m_handle
                        && !(modal && modal != window && modal->isVisible())) {
                        window->raise();
                        window->activateWindow();
                    }
                    drop();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    static constexpr char kName[] = "qova_ask_keys_when_shown";
    enum class Step { Painting, Showing, Shown };

    // Gone at once for watch(): an ask made in the same turn waits anew.
    void drop()
    {
        setObjectName(QString());
        deleteLater();
    }

    AskWhenShown(QWidget *window, QWindow *handle)
        : QObject(window)
        , m_handle(handle)
    {
        setObjectName(QLatin1String(kName));
        handle->installEventFilter(this);
        window->installEventFilter(this);
        // A window on screen long since paints again too.
        window->update();
    }

    QPointer<QWindow> m_handle;
    Step m_step = Step::Painting;
};

} // namespace

QOVADialog::QOVADialog(QWidget *parent, Frame frame)
    : QDialog(parent ? parent : QOVAShell::parentWindow())
{
    takeDialogFlags(this, frame);
    BeforeMenus::follow();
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

QWidget *QOVADialog::openerWindow(const QWidget *opener, const QWidget *opening)
{
    if (opener && opener->window() != opening && opener->window()->isVisible())
        return opener->window();
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != opening && modal->isVisible())
        return modal;
    return QOVAShell::parentWindow();
}

void QOVADialog::openModal(QDialog *dialog, Frame frame)
{
    // It stands on the window it was opened from (a chooser of a dialog on
    // that dialog, transient for it), whatever window its maker gave it.
    QPointer<QWidget> opener = keyHolder(dialog);
    if (QWidget *owner = openerWindow(opener, dialog); owner && owner != dialog && dialog->parentWidget() != owner)
        dialog->setParent(owner);
    else if (!dialog->parentWidget())
        dialog->setParent(QOVAShell::parentWindow());
    if (QWidget *owner = dialog->parentWidget(); owner && owner != QOVAShell::parentWindow()
                                                 && !dialog->property(kEndsWithOwnerProperty).toBool()) {
        dialog->setProperty(kEndsWithOwnerProperty, true);
        new EndsWithOwner(dialog, owner);
    }
    // An alert says what it is about in its title.
    if (dialog->windowTitle().isEmpty())
        dialog->setWindowTitle(qtTrId("STRING_PRODUCT_NAME"));
    const bool ownTitle = frame == Frame::Titled && compositorPlacesWindows();
    takeDialogFlags(dialog, ownTitle ? Frame::None : frame);
    if (ownTitle && !dialog->findChild<QLabel *>(QLatin1String(kTitleLineName), Qt::FindDirectChildrenOnly))
        new TitleLine(dialog);
    // On the turn after it ended: its own handlers (what it chose) have run
    // then, and a window they opened keeps the keys.
    connect(dialog, &QDialog::finished, qApp, [opener] { giveKeysBackLater(opener); });
    takeShownDevice(dialog);
    showWithoutKeysUnlessOurs(dialog);
    // (Opened by a device's answer while the user is in another program, it
    // waits unmodal until the user is back.)
    dialog->setWindowModality(modalOnceOurs(dialog, true) ? Qt::NonModal : Qt::WindowModal);
    dialog->show();
}

bool QOVADialog::modalOnceOurs(QDialog *dialog, bool takesKeys)
{
    const bool waits = takesKeys && !applicationHasKeys() && QGuiApplication::platformName() == QLatin1String("xcb");
    dialog->setProperty(kModalOnceOursProperty, waits);
    QOVAAccessibility::setWaitingForTheUser(dialog, waits);
    if (waits && !dialog->findChild<QObject *>(QLatin1String(kModalOnceOursProperty), Qt::FindDirectChildrenOnly)) {
        auto *watch = new QObject(dialog);
        watch->setObjectName(QLatin1String(kModalOnceOursProperty));
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, watch, [dialog](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                QMetaObject::invokeMethod(dialog, [dialog] { becomeModal(dialog); }, Qt::QueuedConnection);
        });
    }
    return waits;
}

QWidget *QOVADialog::keyHolder(const QWidget *opening)
{
    QWidget *holder = nullptr;
    if (QWidget *focus = QApplication::focusWidget(); focus && focus->isVisible() && focus->window() != opening) {
        holder = focus;
    } else {
        QWidget *modal = QApplication::activeModalWidget();
        QWidget *window = modal && modal != opening && modal->isVisible() ? modal : QOVAShell::parentWindow();
        QWidget *kept = window ? window->focusWidget() : nullptr;
        holder = kept && kept->isVisible() ? kept : nullptr;
    }
    // A window opened from a menu: the keys were on a control before the
    // menus took them.
    if (qobject_cast<QMenuBar *>(holder) || qobject_cast<QMenu *>(holder)) {
        if (QWidget *control = BeforeMenus::control(); control && control->window() != opening)
            return control;
    }
    return holder;
}

bool QOVADialog::applicationHasKeys()
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive || QApplication::activeWindow();
}

void QOVADialog::showWithoutKeysUnlessOurs(QWidget *window)
{
    if (window && !window->isVisible())
        window->setAttribute(Qt::WA_ShowWithoutActivating, !applicationHasKeys());
}

void QOVADialog::askKeysFor(QWidget *window, KeysAsk ask)
{
    if (!window || !window->isVisible())
        return;
    if (ask == KeysAsk::IfTheApplicationHasThem && !applicationHasKeys())
        return;
    if (compositorPlacesWindows()) {
        AskWhenShown::watch(window);
        return;
    }
    window->raise();
    window->activateWindow();
}

void QOVADialog::giveKeysBack(QWidget *control, bool applicationHadKeys)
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
    // Another program that took the keys meanwhile (the user went to it,
    // and the window in front closed by itself: its device left) keeps
    // them: the window is neither raised nor activated, and the control is
    // where its keys go once the user comes back to it.
    if (!applicationHadKeys && !applicationHasKeys()) {
        if (target)
            target->setFocus(Qt::TabFocusReason);
        return;
    }
    // The window takes the keys itself, whatever the desktop did when the
    // window in front went (no window manager, one that leaves it to the
    // application, one that gives them to the main window below a dialog,
    // or one that gave them to nothing while the application was busy):
    // asked even where the toolkit takes it for active already.
    askKeysFor(window, KeysAsk::ForTheUser);
    // As by Tab: the focus ring shows where the keys are.
    if (target)
        target->setFocus(Qt::TabFocusReason);
    KeysWatch::watch(window);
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
    QOVAButton *button = rejectButton();
    if (!button)
        return;
    // The button acts on the next turn of the loop, and stays silent if its
    // view changed by then (a device's answer came first and put Close where
    // Cancel was). Leaving belongs to no view: the way out the dialog has
    // then takes it, so the key is not lost.
    auto acted = std::make_shared<bool>(false);
    const QMetaObject::Connection heard =
        connect(button, &QOVAButton::clicked, this, [acted] { *acted = true; });
    button->performClick();
    QMetaObject::invokeMethod(
        this,
        [this, acted, heard, pressed = QPointer<QOVAButton>(button)] {
            disconnect(heard);
            // Acted, or acts yet (still there to act).
            if (*acted || !isVisible() || (pressed && pressed->isVisible() && pressed->isEnabled()))
                return;
            if (QOVAButton *now = rejectButton(); now && now != pressed)
                now->performClick();
        },
        Qt::QueuedConnection);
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
    QRect content = QOVAShell::pageAreaOnScreen();
    if (view)
        content = QRect(view->mapToGlobal(QPoint(0, 0)), view->size());
    move(content.x() + qRound((content.width() - size.width()) * 0.5),
         content.y() + qRound((content.height() - size.height()) * 0.5));
}

void QOVADialog::presentOverContent(const QSize &size, PageMask mask, const QPoint *origin)
{
    takeShownDevice(this);
    m_parentView = QOVAShell::pageArea();
    if (origin) {
        resize(size);
        placeAt(*origin);
    } else {
        centreOver(size, m_parentView);
    }
    // A window the user cannot act in (one that only says that something
    // is under way) leaves the keys where they are: it is neither modal nor
    // activated, and the window manager gives it no focus (under X11 a
    // modal window asks for the keys as it is mapped, which may come after
    // it was hidden again and its owner took them back: the keys then went
    // nowhere). The window below hears no key while it is up (eventFilter).
    const bool keys = m_takesKeys;
    const bool ours = applicationHasKeys();
    if (windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) == keys)
        setWindowFlag(Qt::WindowDoesNotAcceptFocus, !keys);
    setAttribute(Qt::WA_ShowWithoutActivating, !keys || !ours);
    // Shown while another program has the keys (opened by a device's
    // answer), the window waits unmodal, behind the page's mask, until the
    // user comes back to the application (modalOnceOurs).
    setWindowModality(keys && !modalOnceOurs(this, keys) ? Qt::WindowModal : Qt::NonModal);
    const bool wasShown = isVisible();
    show();
    if (keys) {
        // A compositor that places windows shows a dialog new on screen
        // over the window that has the keys and gives them to it by itself:
        // there only one shown already is asked for.
        if (!compositorPlacesWindows() || wasShown)
            askKeysFor(this);
    } else
        raise();
    QOVAShell *shell = QOVAShell::current();
    if (!shell)
        return;
    if (mask == PageMask::Dimming)
        shell->dimPage(true);
    else if (mask == PageMask::Invisible)
        shell->blockPageClicks(true);
}

void QOVADialog::dismiss(PageMask mask)
{
    hide();
    QOVAShell *shell = QOVAShell::current();
    if (!shell)
        return;
    if (mask == PageMask::Dimming)
        shell->dimPage(false);
    else if (mask == PageMask::Invisible)
        shell->blockPageClicks(false);
}

QWidget *QOVADialog::initialControl() const
{
    // The first control in Tab order (the screen's order) that acts on no
    // Return: a field, a slider, a drop-down.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (focusable(w, this) && opensOn(w))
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

void QOVADialog::becomeModal(QDialog *dialog)
{
    if (!dialog->property(kModalOnceOursProperty).toBool() || !applicationHasKeys())
        return;
    // Back by a click on this window: the window manager gave it the keys
    // as the button went down, and lets the press through to it after.
    // Hidden and shown anew before that, the window would not be there to
    // take the press (it would land on the window below, or on nothing):
    // the click the user came back with, a chooser's button say, would be
    // lost. The window is shown anew once the button is up, when the press
    // has reached it, or after a while.
    constexpr int kLetGoPollMs = 20;
    constexpr qint64 kLongestHoldMs = 3000;
    const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    const QVariant heldSince = dialog->property(kHeldSinceProperty);
    if (windowcompositing::pointerButtonDown().value_or(false)
        && (!heldSince.isValid() || now - heldSince.toLongLong() < kLongestHoldMs)) {
        if (!heldSince.isValid())
            dialog->setProperty(kHeldSinceProperty, now);
        QTimer::singleShot(kLetGoPollMs, dialog, [dialog] { becomeModal(dialog); });
        return;
    }
    dialog->setProperty(kHeldSinceProperty, QVariant());
    dialog->setProperty(kModalOnceOursProperty, false);
    QOVAAccessibility::setWaitingForTheUser(dialog, false);
    if (!dialog->isVisible())
        return;
    // A window's modality changes with its next show: hidden and shown again
    // at once, as the same opening (nothing it ended gives the keys back,
    // nothing deleted on close goes).
    auto *own = qobject_cast<QOVADialog *>(dialog);
    const bool deleteOnClose = dialog->testAttribute(Qt::WA_DeleteOnClose);
    if (own)
        own->m_showingAnew = true;
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->QDialog::setVisible(false);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_ShowWithoutActivating, false);
    dialog->QDialog::setVisible(true);
    dialog->setAttribute(Qt::WA_DeleteOnClose, deleteOnClose);
    if (own)
        own->m_showingAnew = false;
    askKeysFor(dialog, KeysAsk::ForTheUser);
    // The user came back to this very window (Alt+Tab to it, a click): it
    // had the keys as it was hidden, and the platform gives them back to
    // it before the toolkit has heard they left. The toolkit then keeps it
    // for its focus window, which no longer is its active window: no
    // control would have the focus, and no key would reach one. It is
    // made active again, its focus control with it.
    KeysWatch::watch(dialog);
}

void QOVADialog::takeInitialFocus()
{
    if (QWidget *before = keyHolder(this); before && !m_showingAnew)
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
    if (!event->spontaneous() && !m_showingAnew) {
        // Once the page below takes clicks again (its mask goes after the
        // dialog hides).
        // Asked of the application, not of the dialog: a dialog deleted as
        // it hides still gives the keys back.
        giveKeysBackLater(std::exchange(m_focusBefore, nullptr),
                          [self = QPointer<QOVADialog>(this)] { return !self || !self->isVisible(); });
        // A window of one opening goes with its close (out of the
        // accessibility tree too); its owners hold it by QPointer.
        if (testAttribute(Qt::WA_DeleteOnClose))
            deleteLater();
    }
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
    if (!m_takesKeys && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && watched->isWidgetType() && isVisible() && parentWidget()) {
        // The window below waits with this one: its controls take no key
        // (the application's shortcuts, Quit among them, still work).
        const bool below = static_cast<QWidget *>(watched)->window() == parentWidget()->window();
        if (below && event->type() == QEvent::KeyPress && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
            keyWhileWaiting(static_cast<QKeyEvent *>(event));
        return below;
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

bool QOVADialog::isModifierKey(const QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Insert:
        return true;
    default:
        return false;
    }
}

void QOVADialog::leaveKeysWithOwner()
{
    m_takesKeys = false;
}

void QOVADialog::setDefaultButton(QOVAButton *button)
{
    m_default = button;
}
