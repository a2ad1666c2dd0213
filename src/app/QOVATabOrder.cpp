#include "QOVATabOrder.h"

#include "QOVADisplayBaseView.h"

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

struct Placed {
    QWidget *widget;
    double centreY;
    int left;
    QRect rect;
};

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

QList<QWidget *> screenOrder(QWidget *root)
{
    if (!root)
        return {};
    std::vector<detail::Placed> placed;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (w->window() != root->window() || !detail::isStop(w) || singleStopOf(w))
            continue;
        // A part of a compound widget goes with it.
        bool part = false;
        for (QWidget *p = w->parentWidget(); p && p != root && !part; p = p->parentWidget())
            part = detail::isCompound(p);
        if (part)
            continue;
        const QPoint topLeft = w->mapTo(root, QPoint(0, 0));
        placed.push_back({w, topLeft.y() + w->height() / 2.0, topLeft.x(), QRect(topLeft, w->size())});
    }
    // Top to bottom by centre; a control on the row of the one above (see
    // sameRow) joins that row, read left to right.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const detail::Placed &a, const detail::Placed &b) { return a.centreY < b.centreY; });
    QList<QWidget *> out;
    for (std::size_t start = 0; start < placed.size();) {
        std::size_t end = start + 1;
        while (end < placed.size() && sameRow(placed[end - 1].rect, placed[end].rect))
            ++end;
        std::stable_sort(placed.begin() + std::ptrdiff_t(start), placed.begin() + std::ptrdiff_t(end),
                         [](const detail::Placed &a, const detail::Placed &b) { return a.left < b.left; });
        for (std::size_t i = start; i < end; ++i)
            out.append(placed[i].widget);
        start = end;
    }
    return out;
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
