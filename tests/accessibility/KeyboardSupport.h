#pragma once
// Keyboard-only use and the accessibility tree, for tests that drive the real
// application: keys go to the widget that has the focus (never to a widget
// the test picks), Tab walks record where the focus went, and the tree check
// reads every control through QAccessible as a screen reader would.

#include <QAccessible>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include "QOVAPageFocus.h"
#include "QOVATabOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace keyboard {

// Where a key press starts: the focus widget, else the active window.
inline QWidget *keyTarget()
{
    if (QWidget *focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeWindow();
}

inline QString describe(const QWidget *w)
{
    if (!w)
        return QStringLiteral("(nothing)");
    QString text = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        text += QLatin1Char('#') + w->objectName();
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(const_cast<QWidget *>(w))) {
        const QString name = iface->text(QAccessible::Name);
        if (!name.isEmpty())
            text += QStringLiteral(" \"") + name + QLatin1Char('"');
    }
    // Where it is: the chain of its named parents up to the window.
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (!p->objectName().isEmpty() || QByteArray(p->metaObject()->className()).startsWith("QOVA")) {
            text += QStringLiteral(" in ") + QString::fromLatin1(p->metaObject()->className());
            break;
        }
    }
    return text;
}

// One key press (and release) where the focus is, as the keyboard gives it.
inline void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = keyTarget();
    ASSERT_TRUE(target) << "no window has the focus";
    QTest::keyClick(target, Qt::Key(key), modifiers);
    QCoreApplication::processEvents();
}

// Types text where the focus is.
inline void type(const QString &text)
{
    QWidget *target = keyTarget();
    ASSERT_TRUE(target) << "no window has the focus";
    QTest::keyClicks(target, text);
    QCoreApplication::processEvents();
}

// Presses Tab (or Shift+Tab) until the focus is on a widget that matches;
// false when it never got there within limit presses.
inline bool tabTo(const std::function<bool(QWidget *)> &match, int limit = 60, bool backwards = false)
{
    for (int i = 0; i <= limit; ++i) {
        if (QWidget *focus = QApplication::focusWidget(); focus && match(focus))
            return true;
        if (i == limit)
            break;
        QWidget *target = keyTarget();
        if (!target)
            return false;
        QTest::keyClick(target, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::processEvents();
    }
    return false;
}

inline bool tabTo(const QWidget *widget, int limit = 60)
{
    return tabTo([widget](QWidget *focus) { return focus == widget; }, limit);
}

// Reaches a member of a group the arrows move in (tiles, side-menu rows,
// segments): Tab into the group, then the arrows to the widget.
inline bool reach(QWidget *widget, const std::function<bool(QWidget *)> &inGroup, int limit = 60)
{
    if (!tabTo([&](QWidget *focus) { return focus == widget || inGroup(focus); }, limit))
        return false;
    for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_Left}) {
        for (int i = 0; i < 40 && QApplication::focusWidget() != widget; ++i) {
            QWidget *before = QApplication::focusWidget();
            QTest::keyClick(keyTarget(), Qt::Key(key));
            QCoreApplication::processEvents();
            if (QApplication::focusWidget() == before || !inGroup(QApplication::focusWidget()))
                break;
        }
        if (QApplication::focusWidget() == widget)
            return true;
    }
    // A group whose members each take Tab.
    return tabTo(widget, limit);
}

// The controls of a window a keyboard user must be able to reach: shown,
// enabled, taking Tab, not standing in for another widget.
inline QList<QWidget *> tabControls(QWidget *window)
{
    QList<QWidget *> out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->window() != window || !w->isVisible() || !w->isEnabled() || w->focusProxy())
            continue;
        if (!(w->focusPolicy() & Qt::TabFocus))
            continue;
        out << w;
    }
    return out;
}

inline QList<QWidget *> clickables(QWidget *window);

struct TabWalk {
    QList<QPointer<QWidget>> visited;   // in order, the start last when the walk closed
    bool closed = false;                 // Tab came back to where it started
    QStringList faults;
};

// Presses Tab from the focus widget until the focus comes back to it. A
// trap (the focus never returns), a stop on a hidden or disabled widget, a
// focus that leaves the window and a reachable control Tab never visits are
// faults.
//
// Where the focus is in a keyboard scope the application declares (the
// set-up, which confines Tab to its page and the way back; see
// QOVAPageFocus::setKeyboardScope), the walk is judged within it: Tab must
// not leave it, must reach every control and clickable in it, and what a
// pointer can use outside it must be out of Tab altogether (no Tab focus,
// or disabled), so that no control is left in the chain where Tab cannot
// get to it.
inline TabWalk tabWalkOnce(QWidget *window, int limit)
{
    TabWalk walk;
    QWidget *start = QApplication::focusWidget();
    if (!start || start->window() != window) {
        QTest::keyClick(window, Qt::Key_Tab);
        QCoreApplication::processEvents();
        start = QApplication::focusWidget();
    }
    if (!start) {
        walk.faults << QStringLiteral("Tab puts the focus nowhere");
        return walk;
    }
    QPointer<QWidget> scope = QOVAPageFocus::keyboardScope(start);
    const auto inScope = [&](QWidget *w) { return !scope || QOVAPageFocus::inScope(scope, w); };
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(keyTarget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        QWidget *focus = QApplication::focusWidget();
        walk.visited << focus;
        if (!focus) {
            walk.faults << QStringLiteral("Tab put the focus nowhere after %1 presses").arg(i + 1);
            break;
        }
        if (focus == start) {
            walk.closed = true;
            break;
        }
        if (focus->window() != window)
            walk.faults << QStringLiteral("Tab left the window for ") + describe(focus);
        else if (!inScope(focus))
            walk.faults << QStringLiteral("Tab left the keyboard scope of ") + describe(scope) + QStringLiteral(" for ")
                               + describe(focus);
        if (!focus->isVisible())
            walk.faults << QStringLiteral("Tab stops on a hidden ") + describe(focus);
        if (!focus->isEnabled())
            walk.faults << QStringLiteral("Tab stops on a disabled ") + describe(focus);
    }
    if (!walk.closed) {
        walk.faults << QStringLiteral("Tab never comes back to ") + describe(start) + QStringLiteral(" (a trap: it cycles ")
                           + [&] {
                                 QStringList last;
                                 for (qsizetype i = std::max<qsizetype>(0, walk.visited.size() - 4); i < walk.visited.size(); ++i)
                                     last << describe(walk.visited[i]);
                                 return last.join(QStringLiteral(", "));
                             }()
                           + QLatin1Char(')');
        return walk;
    }
    // A member of a group that is one Tab stop (the side menu) is reached
    // when Tab stopped in its group: the arrows take it from there.
    const auto reached = [&](QWidget *control) {
        if (control == start || walk.visited.contains(control)
            || (control->focusProxy() && walk.visited.contains(control->focusProxy())))
            return true;
        QWidget *group = QOVATabOrder::singleStopOf(control);
        if (!group)
            return false;
        if (group->isAncestorOf(start))
            return true;
        return std::any_of(walk.visited.cbegin(), walk.visited.cend(),
                           [group](const QPointer<QWidget> &w) { return w && group->isAncestorOf(w); });
    };
    for (QWidget *control : tabControls(window)) {
        if (!reached(control))
            walk.faults << (inScope(control) ? QStringLiteral("Tab never reaches ")
                                             : QStringLiteral("Tab cannot leave the keyboard scope of ") + describe(scope)
                                                   + QStringLiteral(", yet takes Tab: "))
                               + describe(control);
    }
    // Every control a pointer can use, whether or not it takes Tab; outside
    // a scope, one that takes Tab is found above.
    for (QWidget *control : clickables(window)) {
        if (!reached(control) && inScope(control))
            walk.faults << QStringLiteral("Tab never reaches the clickable ") + describe(control);
    }
    walk.faults.removeDuplicates();
    return walk;
}

// The walk above, made again while the controls Tab must reach changed
// under it (a read came in and freed them, a row appeared): what the walk
// judges is what was there from its first press to its last.
inline TabWalk tabWalk(QWidget *window, int limit = 150)
{
    const auto controls = [window] {
        QList<QWidget *> all = tabControls(window) + clickables(window);
        std::sort(all.begin(), all.end());
        return all;
    };
    for (int walks = 1;; ++walks) {
        const QList<QWidget *> before = controls();
        TabWalk walk = tabWalkOnce(window, limit);
        if (controls() == before || walks == 10)
            return walk;
    }
}

// Whether the widget reacts to a click, found by what it does rather than by
// its class: a button (QAbstractButton, a drop-down), a widget whose
// accessible interface offers a press, a toggle or a menu, or one that takes
// a left click for itself and answers it with a signal of its own (a widget
// that does not care passes the press on to its parent; a panel that only
// swallows clicks says nothing). The menu bar is reached with F10 and Alt,
// not with Tab, and is left to its own checks.
inline bool isClickable(const QWidget *w)
{
    if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w))
        return true;
    auto *widget = const_cast<QWidget *>(w);
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget)) {
        if (QAccessibleActionInterface *actions = iface->actionInterface()) {
            const QStringList names = actions->actionNames();
            if (names.contains(QAccessibleActionInterface::pressAction())
                || names.contains(QAccessibleActionInterface::toggleAction())
                || names.contains(QAccessibleActionInterface::showMenuAction()))
                return true;
        }
    }
    // Scrolling and typing are not clicks; a disabled or hidden widget takes
    // nothing.
    if (!w->isVisible() || !w->isEnabled() || w->inherits("QMenuBar") || w->inherits("QAbstractScrollArea")
        || w->inherits("QScrollBar") || w->inherits("QLineEdit") || w->testAttribute(Qt::WA_TransparentForMouseEvents))
        return false;
    if (w->parentWidget() && w->parentWidget()->inherits("QAbstractScrollArea"))
        return false;   // a viewport
    // Listens to the widget's own signals (not QWidget's) during one click.
    QList<std::shared_ptr<QSignalSpy>> spies;
    const QMetaObject *meta = w->metaObject();
    for (int i = QWidget::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal)
            spies << std::make_shared<QSignalSpy>(widget, (QByteArray("2") + method.methodSignature()).constData());
    }
    const QPointF centre(w->width() / 2.0, w->height() / 2.0);
    // To the widget alone: a press it ignores is not passed on to its parent.
    const bool propagates = !w->testAttribute(Qt::WA_NoMousePropagation);
    widget->setAttribute(Qt::WA_NoMousePropagation);
    QMouseEvent press(QEvent::MouseButtonPress, centre, w->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    const bool taken = press.isAccepted();
    QMouseEvent release(QEvent::MouseButtonRelease, centre, w->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QPointer<QWidget> alive(widget);
    QCoreApplication::sendEvent(widget, &release);
    if (alive)
        widget->setAttribute(Qt::WA_NoMousePropagation, !propagates);
    bool signalled = false;
    for (const auto &spy : spies)
        signalled = signalled || !spy->isEmpty();
    return taken && signalled;
}

// The shown, enabled clickables of a window, without the parts of one
// (a caption or a picture inside a tile).
inline QList<QWidget *> clickables(QWidget *window)
{
    QList<QWidget *> out;
    QList<QPointer<QWidget>> all;
    for (QWidget *w : window->findChildren<QWidget *>())
        all << w;
    for (QWidget *w : all) {
        // A click may take widgets away.
        if (!w)
            continue;
        // A row of a closed list keeps its place but shows nothing.
        if (w->window() != window || !w->isVisible() || !w->isEnabled() || w->visibleRegion().isEmpty()
            || !isClickable(w))
            continue;
        bool part = false;
        for (QWidget *p = w->parentWidget(); p && p != window && !part; p = p->parentWidget())
            part = isClickable(p);
        if (!part)
            out << w;
    }
    return out;
}

inline bool isDialogWindow(const QWidget *w)
{
    for (const char *name : {"QOVAWindow", "QOVAWifiBaseWindow", "QOVAPlainWindow", "QDialog", "QOVACameraSettingWindow"}) {
        if (w->inherits(name))
            return true;
    }
    return false;
}

inline bool reachableInTree(QAccessibleInterface *iface, QAccessibleInterface *top)
{
    for (int depth = 0; iface && depth < 64; ++depth) {
        if (iface == top || iface->object() == top->object())
            return true;
        QAccessibleInterface *parent = iface->parent();
        if (!parent || parent->indexOfChild(iface) < 0)
            return false;
        iface = parent;
    }
    return false;
}

// What a screen reader misses in a window: every control that takes the
// focus or a click needs a name, a role that says what it is, a place in the
// tree and (when clickable) an action; a dialog needs the dialog role and a
// title; a drop-down is named by its label, not by the value it shows.
inline QStringList accessibilityFaults(QWidget *window)
{
    QAccessible::setActive(true);
    QStringList faults;
    QAccessibleInterface *top = QAccessible::queryAccessibleInterface(window);
    if (!top)
        return {QStringLiteral("no accessible interface for the window ") + describe(window)};
    if (isDialogWindow(window)) {
        if (top->role() != QAccessible::Dialog && top->role() != QAccessible::AlertMessage)
            faults << QStringLiteral("dialog without the dialog role: ") + describe(window);
        if (top->text(QAccessible::Name).trimmed().isEmpty())
            faults << QStringLiteral("dialog without a title: ") + describe(window);
    }
    const QList<QAccessible::Role> vague = {QAccessible::NoRole, QAccessible::Client, QAccessible::Pane,
                                            QAccessible::Grouping, QAccessible::Window};
    QList<QPointer<QWidget>> all;
    for (QWidget *w : window->findChildren<QWidget *>())
        all << w;
    for (QWidget *w : all) {
        // A click of the probe may take widgets away.
        if (!w || w->window() != window || !w->isVisible())
            continue;
        // A scroll bar is read out as it is met: it says what it scrolls.
        if (w->inherits("QScrollBar")) {
            QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(w);
            if (bar && !bar->state().invisible && bar->text(QAccessible::Name).trimmed().isEmpty()
                && reachableInTree(bar, top)) {
                QWidget *area = w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr;
                faults << QStringLiteral("nameless scroll bar of ") + describe(area);
            }
            continue;
        }
        const bool focusable = (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
        const bool clickable = isClickable(w);
        if (!focusable && !clickable)
            continue;
        // A part of a clickable kit widget (its picture, its caption) is that widget.
        bool part = false;
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
            part = part || (isClickable(p) && !w->inherits("QLineEdit") && !focusable);
        if (part)
            continue;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        if (!iface) {
            faults << QStringLiteral("no accessible interface: ") + describe(w);
            continue;
        }
        const QString what = describe(w);
        if (vague.contains(iface->role()))
            faults << QStringLiteral("no proper role (%1): ").arg(int(iface->role())) + what;
        const QString name = iface->text(QAccessible::Name).trimmed();
        if (name.isEmpty())
            faults << QStringLiteral("no name: ") + what;
        if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->accessibleName().isEmpty())
            faults << QStringLiteral("drop-down named by its value: ") + what;
        // A slider is worked by its value (the arrows), not by a press.
        if (clickable && w->isEnabled() && !iface->state().disabled && !iface->valueInterface()) {
            const QStringList actions = iface->actionInterface() ? iface->actionInterface()->actionNames() : QStringList();
            if (!actions.contains(QAccessibleActionInterface::pressAction())
                && !actions.contains(QAccessibleActionInterface::toggleAction())
                && !actions.contains(QAccessibleActionInterface::showMenuAction()))
                faults << QStringLiteral("no action: ") + what;
        }
        if (!reachableInTree(iface, top))
            faults << QStringLiteral("not in the accessibility tree: ") + what;
    }
    faults.removeDuplicates();
    return faults;
}

// The main window and every dialog shown over it.
inline QList<QWidget *> shownWindows(QWidget *main)
{
    QList<QWidget *> out{main};
    for (QWidget *w : main->findChildren<QWidget *>()) {
        if (w->isWindow() && w->isVisible() && isDialogWindow(w))
            out << w;
    }
    return out;
}

} // namespace keyboard
