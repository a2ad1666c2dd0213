#pragma once
// Base of the side menu's cells, a kit clickable: a left-button press
// followed by a release counts as a click, also when the release happens
// outside the cell.
//
// The menu the cells belong to is one Tab stop: the keys a cell does not
// take for itself (the arrows, Home, End, letters) are the menu's, which
// moves the focus among its cells and opens and closes its groups. Return
// or Space clicks a cell, and the cell draws the kit's focus ring.
// Assistive technology reads a list item named by the cell's title,
// selected while the cell shows as chosen; a group header with a list also
// reads as expanded or collapsed, and says when that changes.

#include "QOVAAtspiStates.h"
#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFocus.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

class QOVAMenuCell;

// The owner of a menu's cells, told the keys they leave to it.
class QOVAMenuKeyHandler {
public:
    virtual ~QOVAMenuKeyHandler() = default;
    // Whether the key was the menu's (the cell then takes it).
    virtual bool menuKeyPressed(QOVAMenuCell *cell, QKeyEvent *event) = 0;
};

class QOVAMenuCell : public QOVAClickable {
    Q_OBJECT
public:
    explicit QOVAMenuCell(QWidget *parent = nullptr)
        : QOVAClickable(parent)
    {
        connect(static_cast<QAbstractButton *>(this), &QAbstractButton::clicked, this, [this] { cellClicked(); });
    }

    bool isMouseDown() const { return m_mouseDown; }
    // Whether the cell shows as the chosen one.
    bool isShownSelected() const { return m_shownSelected; }

    // A group header with a list under it says whether the list is open.
    bool isExpandable() const { return m_expandable; }
    bool isExpanded() const { return m_expanded; }
    void setExpandable(bool expandable) { m_expandable = expandable; }
    void setExpanded(bool expanded)
    {
        if (expanded == m_expanded)
            return;
        m_expanded = expanded;
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
        // Qt's AT-SPI bridge does not pass this change on.
        QOVAAtspiStates::expandedChanged(this, expanded);
    }

    // QOVAAccessibleItem
    QAccessible::Role accessibleRole() const override { return QAccessible::ListItem; }
    void addAccessibleStates(QAccessible::State &state) const override
    {
        // Every cell takes the focus by the menu's keys, also while Tab
        // stops at another.
        state.focusable = true;
        state.selectable = true;
        state.selected = m_shownSelected;
        if (m_expandable) {
            state.expandable = true;
            state.expanded = m_expanded;
            state.collapsed = !m_expanded;
        }
    }

protected:
    // Sent on a click (the pointer's, a key's, assistive technology's); the
    // cell reports it to its delegate.
    virtual void cellClicked() = 0;

    void setShownSelected(bool selected)
    {
        if (selected == m_shownSelected)
            return;
        m_shownSelected = selected;
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }

    void drawFocus(QPainter &painter)
    {
        drawFocusRing(painter, QRectF(rect()), 0,
                      {colorWithString(QStringLiteral("fbfbfb"), 1.0), colorWithString(QStringLiteral("f1f1f1"), 1.0)});
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        drawFocus(painter);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            if (auto *menu = dynamic_cast<QOVAMenuKeyHandler *>(w)) {
                if (menu->menuKeyPressed(this, event)) {
                    event->accept();
                    return;
                }
                break;
            }
        }
        QOVAClickable::keyPressEvent(event);
    }

    // A press followed by a release, wherever the release happens.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton) {
            QWidget::mousePressEvent(event);
            return;
        }
        m_mouseDown = true;
        update();
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || !m_mouseDown) {
            QWidget::mouseReleaseEvent(event);
            return;
        }
        m_mouseDown = false;
        update();
        click();
    }

    void mouseMoveEvent(QMouseEvent *event) override { QWidget::mouseMoveEvent(event); }

private:
    bool m_mouseDown = false;
    bool m_shownSelected = false;
    bool m_expandable = false;
    bool m_expanded = false;
};
