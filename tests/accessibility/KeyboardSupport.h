#pragma once
// Keyboard-only use and the accessibility tree, for tests that drive the real
// application: keys go to the widget that has the focus (never to a widget
// the test picks), Tab walks record where the focus went, and the tree check
// reads every control through QAccessible as a screen reader would.

#include <QAccessible>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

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

struct TabWalk {
    QList<QPointer<QWidget>> visited;   // in order, the start last when the walk closed
    bool closed = false;                 // Tab came back to where it started
    QStringList faults;
};

// Presses Tab from the focus widget until the focus comes back to it. A
// trap (the focus never returns), a stop on a hidden or disabled widget, a
// focus that leaves the window and a reachable control Tab never visits are
// faults.
inline TabWalk tabWalk(QWidget *window, int limit = 150)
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
    for (QWidget *control : tabControls(window)) {
        if (control != start && !walk.visited.contains(control))
            walk.faults << QStringLiteral("Tab never reaches ") + describe(control);
    }
    walk.faults.removeDuplicates();
    return walk;
}

// Kit widgets that react to a click, whether or not they take the focus.
inline bool isClickable(const QWidget *w)
{
    for (const char *name : {"QAbstractButton", "QComboBox", "QOVAButton", "QOVACollectionViewItem", "QOVAMenuCell",
                             "QOVASegmentItem", "HyperlinkTextField", "ITSwitch"}) {
        if (w->inherits(name))
            return true;
    }
    return false;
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
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->window() != window || !w->isVisible())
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
        if (clickable && w->isEnabled() && !iface->state().disabled) {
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
