#include "QOVAPageFocus.h"

#include <QApplication>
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

void setUsable(QWidget *control, bool usable)
{
    if (!control)
        return;
    if (!usable) {
        QWidget *focus = control->window()->focusWidget();
        if (control->isEnabled() && focus && (focus == control || control->isAncestorOf(focus))) {
            QWidget *holder = control->parentWidget();
            while (holder && !holder->isWindow() && !holder->isEnabled())
                holder = holder->parentWidget();
            if (holder && holder->isEnabled()) {
                holder->setFocus(Qt::OtherFocusReason);
                control->setProperty(kHolderProperty, QVariant::fromValue(static_cast<QObject *>(holder)));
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

} // namespace QOVAPageFocus
