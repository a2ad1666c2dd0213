#include "QOVATabOrder.h"

#include "QOVADisplayBaseView.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace QOVATabOrder {
namespace detail {

const char kSingleStopProperty[] = "qova_singleTabStop";
const char kRegionProperty[] = "qova_tabRegion";

// A region that a page beside the side menu or a single-stop group lies in
// keeps the order of its parts (the menu before the page).
bool holdsOwnOrder(const QWidget *region)
{
    for (const QWidget *w : region->findChildren<QWidget *>()) {
        if (w->property(kSingleStopProperty).toBool())
            return true;
        if (qobject_cast<const QOVADisplayBaseView *>(w) && w->isVisible())
            return true;
    }
    return false;
}

// A widget made of several that take the focus through one of them (its
// focus proxy is inside it): it moves in the chain as one.
bool isCompound(const QWidget *w)
{
    const QWidget *proxy = w->focusProxy();
    return proxy && w->isAncestorOf(proxy);
}

// Whether Tab may stop at the widget itself (not through another).
bool isStop(const QWidget *w)
{
    if (w->isWindow() || !(w->focusPolicy() & Qt::TabFocus))
        return false;
    // A widget that hands its focus to another outside it is not a stop.
    return !w->focusProxy() || isCompound(w);
}

// Qt's own file and colour choosers keep the order Qt gives them.
bool isQtDialog(const QWidget *window)
{
    return window->inherits("QFileDialog") || window->inherits("QColorDialog") || window->inherits("QFontDialog");
}

class Filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            // Once per press: at the widget with the focus, or at the window
            // when nothing has it.
            QWidget *focus = QApplication::focusWidget();
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
                && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
                && watched->isWidgetType()
                && (watched == focus || (!focus && static_cast<QWidget *>(watched)->isWindow())))
                orderWindowOf(static_cast<QWidget *>(watched));
            break;
        }
        case QEvent::Show:
            // A dialog is ordered before it gives its first control the focus.
            if (auto *dialog = qobject_cast<QDialog *>(watched); dialog && dialog->isWindow() && !isQtDialog(dialog))
                orderByGeometry(dialog);
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace detail

void install()
{
    static QPointer<detail::Filter> filter;
    if (filter || !qApp)
        return;
    filter = new detail::Filter(qApp);
    qApp->installEventFilter(filter);
}

bool sameRow(const QRect &a, const QRect &b)
{
    if (std::abs(a.center().y() - b.center().y()) <= kRowTolerance)
        return true;
    const int overlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
    return overlap * 3 >= std::min(a.height(), b.height()) && overlap > 0;
}

namespace detail {

// A scroll area that is no stop itself (a form that scrolls): its content
// stands in the order as one block where the area is, read in its own
// order, whichever part of it is scrolled into view.
bool isScrollBlock(const QWidget *w)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(w);
    return area && area->viewport() && !isStop(w);
}

// The stops under root in screen order; a scroll block's stops are placed
// by its own order, at the block's place.
QList<QWidget *> orderUnder(QWidget *root)
{
    struct Item {
        QList<QWidget *> widgets;
        double centreY;
        int left;
        QRect rect;
    };
    std::vector<Item> items;
    const auto place = [root](QWidget *w) { return QRect(w->mapTo(root, QPoint(0, 0)), w->size()); };
    for (QWidget *w : root->findChildren<QWidget *>()) {
        // A hidden control takes no Tab; it is placed when it shows, by the
        // next Tab.
        if (w->window() != root->window() || singleStopOf(w) || !w->isVisibleTo(root))
            continue;
        // Inside a scroll block under root: the block places it.
        bool inBlock = false;
        // The outermost compound around it under root, if any.
        QWidget *compound = nullptr;
        for (QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget()) {
            if (isScrollBlock(p) && p->isAncestorOf(w))
                inBlock = true;
            if (isCompound(p))
                compound = p;
        }
        if (inBlock)
            continue;
        if (isScrollBlock(w)) {
            QList<QWidget *> inner = orderUnder(static_cast<QAbstractScrollArea *>(w)->viewport());
            if (inner.isEmpty())
                continue;
            const QRect r = place(w);
            items.push_back({inner, r.top() + r.height() / 2.0, r.left(), r});
            continue;
        }
        // A part of a compound widget goes with it.
        if (compound || !isStop(w))
            continue;
        const QRect r = place(w);
        items.push_back({{w}, r.top() + r.height() / 2.0, r.left(), r});
    }
    // Top to bottom by centre; an item on the row of the one above (see
    // sameRow) joins that row, read left to right.
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.centreY < b.centreY; });
    QList<QWidget *> out;
    for (std::size_t start = 0; start < items.size();) {
        std::size_t end = start + 1;
        while (end < items.size() && sameRow(items[end - 1].rect, items[end].rect))
            ++end;
        std::stable_sort(items.begin() + std::ptrdiff_t(start), items.begin() + std::ptrdiff_t(end),
                         [](const Item &a, const Item &b) { return a.left < b.left; });
        for (std::size_t i = start; i < end; ++i)
            out.append(items[i].widgets);
        start = end;
    }
    return out;
}

} // namespace detail

QList<QWidget *> screenOrder(QWidget *root)
{
    if (!root)
        return {};
    return detail::orderUnder(root);
}

void orderByGeometry(QWidget *root)
{
    const QList<QWidget *> order = screenOrder(root);
    if (order.size() < 2)
        return;
    const QSet<QWidget *> members(order.cbegin(), order.cend());
    // Where the block starts: after the last stop before the first of its
    // members in the chain (what lies between takes no Tab).
    QWidget *window = root->window();
    QWidget *before = nullptr;
    QWidget *w = window;
    const qsizetype bound = window->findChildren<QWidget *>().size() + 2;
    for (qsizetype i = 0; i < bound; ++i) {
        w = w->nextInFocusChain();
        if (!w || w == window || members.contains(w))
            break;
        if (w->focusPolicy() != Qt::NoFocus)
            before = w;
    }
    QWidget *previous = before;
    for (QWidget *next : order) {
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

void orderWindowOf(QWidget *widget)
{
    if (!widget)
        return;
    QWidget *window = widget->window();
    if (qobject_cast<QDialog *>(window)) {
        if (!detail::isQtDialog(window))
            orderByGeometry(window);
        return;
    }
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        if (qobject_cast<QOVADisplayBaseView *>(w))
            orderByGeometry(w);
        else if (w->property(detail::kRegionProperty).toBool() && !detail::holdsOwnOrder(w))
            orderByGeometry(w);
    }
}

void setRegion(QWidget *root)
{
    if (root)
        root->setProperty(detail::kRegionProperty, true);
}

void setSingleStop(QWidget *root)
{
    if (root)
        root->setProperty(detail::kSingleStopProperty, true);
}

QWidget *singleStopOf(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->property(detail::kSingleStopProperty).toBool())
            return const_cast<QWidget *>(w);
        if (w->isWindow())
            break;
    }
    return nullptr;
}

} // namespace QOVATabOrder
