#pragma once
// Base of the side menu's cells, a kit clickable: a left-button press
// followed by a release counts as a click, also when the release happens
// outside the cell.
//
// Tab reaches a cell, Return or Space clicks it, Up and Down move the focus
// to the cell above or below (headers and the rows of an open list alike),
// and the cell draws the kit's focus ring. Assistive technology reads a list
// item named by the cell's title, selected while the cell shows as chosen; a
// group header with a list also reads as expanded or collapsed.

#include "QOVAAtspiStates.h"
#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFocus.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

class QOVAMenuCell : public QOVAClickable {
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
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
            // The cells of one menu live in its scroll area.
            QWidget *menu = parentWidget();
            while (menu && !qobject_cast<QAbstractScrollArea *>(menu) && menu->parentWidget())
                menu = menu->parentWidget();
            QOVAFocus::moveInGroup(this, event->key(), menu,
                                   [](const QWidget *w) { return dynamic_cast<const QOVAMenuCell *>(w) != nullptr; });
            event->accept();
            return;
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
