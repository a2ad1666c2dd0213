#include "QOVAPageFocus.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace QOVAPageFocus {

namespace {

QWidget *resolved(QWidget *widget)
{
    // A widget that hands its focus on (a password entry to its field that
    // shows) counts as the widget it hands it to.
    for (int i = 0; widget && widget->focusProxy() && i < 8; ++i)
        widget = widget->focusProxy();
    return widget;
}

constexpr const char *kHolderProperty = "qova_focus_holder";
// What the page's own rules last said of a control (setUsable), and whether
// a request under way holds it (setHeld): it is usable when both allow it.
constexpr const char *kWantedProperty = "qova_usable_wanted";
constexpr const char *kHeldProperty = "qova_held_under_way";

// The widget that keeps the focus while it is disabled now (see apply).
const QWidget *keptInPlace = nullptr;

// Whether the widget's class keeps a focus in place while it is disabled
// (its focusNextPrevChild asks keepsFocusWhenDisabled).
bool canKeepFocus(const QWidget *widget)
{
    return widget && (widget->inherits("QOVAClickable") || widget->inherits("ITSwitch"));
}
constexpr const char *kScopeName = "qova_keyboard_scope";

// The mark of a scope's root: a child object that holds the extras.
class ScopeMark : public QObject {
public:
    explicit ScopeMark(QWidget *root)
        : QObject(root)
    {
        setObjectName(QLatin1String(kScopeName));
    }
    QList<QPointer<QWidget>> extras;
};

ScopeMark *markOf(const QWidget *root)
{
    if (!root)
        return nullptr;
    for (QObject *child : root->children()) {
        if (auto *mark = dynamic_cast<ScopeMark *>(child))
            return mark;
    }
    return nullptr;
}

// Settles a hold once its control is hidden (a row that shows its result
// in place of the button), on the next turn: what the row shows instead is
// on screen then.
class HoldWatch : public QObject {
public:
    explicit HoldWatch(QWidget *control)
        : QObject(control)
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && watched == parent()) {
            QPointer<QWidget> control(static_cast<QWidget *>(watched));
            QMetaObject::invokeMethod(
                this,
                [control] {
                    if (control && !control->isVisible())
                        settleHold(control);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

HoldWatch *watchOf(QWidget *control)
{
    for (QObject *child : control->children()) {
        if (auto *watch = dynamic_cast<HoldWatch *>(child))
            return watch;
    }
    return nullptr;
}

} // namespace

bool takesFocus(const QWidget *widget)
{
    return widget && widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

QWidget *firstControl(QWidget *root)
{
    if (!root)
        return nullptr;
    // The focus chain holds every widget of the window once; a bound keeps a
    // broken chain from looping.
    const int bound = int(root->window()->findChildren<QWidget *>().size()) + 2;
    QWidget *widget = root->nextInFocusChain();
    for (int i = 0; widget && widget != root && i < bound; ++i, widget = widget->nextInFocusChain()) {
        if (!widget->focusProxy() && root->isAncestorOf(widget) && takesFocus(widget))
            return widget;
    }
    return nullptr;
}

void arrive(QWidget *root, QWidget *preferred)
{
    if (!root)
        return;
    QWidget *target = resolved(preferred);
    if (!takesFocus(target))
        target = firstControl(root);
    if (target) {
        target->setFocus(Qt::TabFocusReason);
        return;
    }
    dropHiddenFocus(root);
}

void dropHiddenFocus(QWidget *root)
{
    if (!root)
        return;
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->window() == root->window() && !focus->isVisible())
        focus->clearFocus();
}

void keepOrArrive(QWidget *root, QWidget *preferred)
{
    if (!root)
        return;
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->window() == root->window() && focus->isVisible())
        return;
    arrive(root, preferred);
}

void setKeyboardScope(QWidget *root, const QList<QWidget *> &extras)
{
    if (!root)
        return;
    ScopeMark *mark = markOf(root);
    if (!mark)
        mark = new ScopeMark(root);
    mark->extras.clear();
    for (QWidget *extra : extras) {
        if (extra)
            mark->extras.append(extra);
    }
}

QList<QWidget *> scopeExtras(const QWidget *root)
{
    QList<QWidget *> out;
    if (const ScopeMark *mark = markOf(root)) {
        for (const QPointer<QWidget> &extra : mark->extras) {
            if (extra)
                out.append(extra);
        }
    }
    return out;
}

QWidget *keyboardScope(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    for (const QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (markOf(w) && w->isVisible())
            return const_cast<QWidget *>(w);
    }
    for (QObject *object : widget->window()->findChildren<QObject *>(QLatin1String(kScopeName))) {
        auto *mark = dynamic_cast<ScopeMark *>(object);
        auto *root = mark ? qobject_cast<QWidget *>(mark->parent()) : nullptr;
        if (root && root->isVisible() && mark->extras.contains(const_cast<QWidget *>(widget)))
            return root;
    }
    return nullptr;
}

bool inScope(const QWidget *root, const QWidget *widget)
{
    if (!root || !widget)
        return false;
    return root == widget || root->isAncestorOf(widget) || scopeExtras(root).contains(const_cast<QWidget *>(widget));
}

namespace {

void apply(QWidget *control, bool usable)
{
    if (!usable) {
        QWidget *focus = control->window()->focusWidget();
        const bool holdsFocus = control->isEnabled() && focus && (focus == control || control->isAncestorOf(focus));
        if (holdsFocus && canKeepFocus(focus)) {
            // The control keeps the focus, disabled: the user is where
            // they were, a screen reader hears one state change and no
            // focus moves (Qt would give the focus to the next widget).
            keptInPlace = focus;
            control->setEnabled(false);
            keptInPlace = nullptr;
            if (control->window()->focusWidget() == focus)
                return;
        }
        if (holdsFocus && control->window()->focusWidget() == focus) {
            QWidget *holder = control->parentWidget();
            while (holder && !holder->isWindow() && !holder->isEnabled())
                holder = holder->parentWidget();
            if (holder && holder->isEnabled()) {
                holder->setFocus(Qt::OtherFocusReason);
                control->setProperty(kHolderProperty, QVariant::fromValue(static_cast<QObject *>(holder)));
                if (!watchOf(control))
                    new HoldWatch(control);
            }
        }
        control->setEnabled(false);
        return;
    }
    control->setEnabled(true);
    const QVariant held = control->property(kHolderProperty);
    if (!held.isValid())
        return;
    control->setProperty(kHolderProperty, QVariant());
    // The holder is an ancestor of the control, so it outlives it.
    auto *holder = qobject_cast<QWidget *>(held.value<QObject *>());
    if (!holder || !holder->isAncestorOf(control))
        return;
    QWidget *focus = control->window()->focusWidget();
    if ((!focus || focus == holder) && takesFocus(control))
        control->setFocus(Qt::OtherFocusReason);
}

bool wanted(const QWidget *control)
{
    const QVariant wanted = control->property(kWantedProperty);
    return wanted.isValid() ? wanted.toBool() : !control->testAttribute(Qt::WA_ForceDisabled);
}

} // namespace

bool keepsFocusWhenDisabled(const QWidget *widget)
{
    return widget && widget == keptInPlace;
}

void setUsable(QWidget *control, bool usable)
{
    if (!control)
        return;
    control->setProperty(kWantedProperty, usable);
    // A control held by a request under way stays as it is: what the page
    // says is given to it once the request ends (setHeld), so that the
    // page's own rules, applied many times as it redraws, never free it
    // for a moment.
    const bool state = usable && !isHeld(control);
    if (state == !control->testAttribute(Qt::WA_ForceDisabled) && !(state && control->property(kHolderProperty).isValid()))
        return;
    apply(control, state);
}

void setHeld(QWidget *control, bool held)
{
    if (!control || isHeld(control) == held)
        return;
    if (!control->property(kWantedProperty).isValid())
        control->setProperty(kWantedProperty, !control->testAttribute(Qt::WA_ForceDisabled));
    control->setProperty(kHeldProperty, held);
    const bool state = wanted(control) && !held;
    if (state != !control->testAttribute(Qt::WA_ForceDisabled))
        apply(control, state);
}

bool isHeld(const QWidget *control)
{
    return control && control->property(kHeldProperty).toBool();
}

void wantedNow(QWidget *control, bool usable)
{
    if (control)
        control->setProperty(kWantedProperty, usable);
}

void settleHold(QWidget *control)
{
    if (!control || takesFocus(control))
        return;
    const QVariant held = control->property(kHolderProperty);
    if (!held.isValid())
        return;
    control->setProperty(kHolderProperty, QVariant());
    auto *holder = qobject_cast<QWidget *>(held.value<QObject *>());
    if (!holder || !holder->isAncestorOf(control) || control->window()->focusWidget() != holder)
        return;
    const int bound = int(control->window()->findChildren<QWidget *>().size()) + 2;
    const auto nearest = [&](bool before) -> QWidget * {
        QWidget *w = before ? control->previousInFocusChain() : control->nextInFocusChain();
        for (int i = 0; w && w != control && i < bound; ++i) {
            if (!w->focusProxy() && w != holder && holder->isAncestorOf(w) && takesFocus(w))
                return w;
            w = before ? w->previousInFocusChain() : w->nextInFocusChain();
        }
        return nullptr;
    };
    QWidget *target = nearest(true);
    if (!target)
        target = nearest(false);
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

void passHold(QWidget *control)
{
    if (!control)
        return;
    const QVariant held = control->property(kHolderProperty);
    if (!held.isValid())
        return;
    auto *holder = qobject_cast<QWidget *>(held.value<QObject *>());
    if (!holder || !holder->isAncestorOf(control) || control->window()->focusWidget() != holder)
        return;
    control->setProperty(kHolderProperty, QVariant());
    const int bound = int(control->window()->findChildren<QWidget *>().size()) + 2;
    const auto nearest = [&](bool before) -> QWidget * {
        QWidget *w = before ? control->previousInFocusChain() : control->nextInFocusChain();
        for (int i = 0; w && w != control && i < bound; ++i) {
            if (!w->focusProxy() && w != holder && takesFocus(w))
                return w;
            w = before ? w->previousInFocusChain() : w->nextInFocusChain();
        }
        return nullptr;
    };
    QWidget *target = nearest(false);
    if (!target)
        target = nearest(true);
    if (target)
        target->setFocus(Qt::TabFocusReason);
    else
        holder->clearFocus();
}

} // namespace QOVAPageFocus
