#pragma once
// Base of the side menu's cells: a left-button press followed by a release
// counts as a click, also when the release happens outside the cell.
//
// Tab reaches a cell, Return or Space clicks it, Up and Down move the focus
// to the cell above or below (headers and the rows of an open list alike),
// and the cell draws the kit's focus ring. Assistive technology reads a list
// item named by the cell's title, selected while the cell shows as chosen.

#include "QOVAAccessibility.h"
#include "QOVAColor.h"
#include "QOVAFocus.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

class QOVAMenuCell : public QWidget, public QOVAAccessibleItem {
public:
    explicit QOVAMenuCell(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        QOVAAccessibility::install();
        setFocusPolicy(Qt::TabFocus);
    }

    bool isMouseDown() const { return m_mouseDown; }
    // Whether the cell shows as the chosen one.
    bool isShownSelected() const { return m_shownSelected; }

    // QOVAAccessibleItem
    QAccessible::Role accessibleRole() const override { return QAccessible::ListItem; }
    void addAccessibleStates(QAccessible::State &state) const override
    {
        state.selectable = true;
        state.selected = m_shownSelected;
    }
    void accessiblePress() override { clicked(); }

protected:
    // Sent on a click; the cell reports it to its delegate.
    virtual void clicked() = 0;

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
        if (QOVAFocus::showsFocus(this))
            QOVAFocus::drawRing(painter, rect(), 0,
                                {colorWithString(QStringLiteral("fbfbfb"), 1.0),
                                 colorWithString(QStringLiteral("f1f1f1"), 1.0)});
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        drawFocus(painter);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (QOVAFocus::isActivationKey(event)) {
            event->accept();
            clicked();
            return;
        }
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
        QWidget::keyPressEvent(event);
    }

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
        clicked();
    }

private:
    bool m_mouseDown = false;
    bool m_shownSelected = false;
};
