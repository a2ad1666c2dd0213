#include "QOVAHalvexOOBBaseView.h"

#include "QOVAHalvexPageControlView.h"
#include "QOVAHalvexPageIndicatorView.h"

#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVAGeometry.h"
#include "QOVALabel.h"
#include "QOVANotificationWindow.h"
#include "QOVAPageFocus.h"
#include "QOVAPageAccessible.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {
// The title keeps this much of the page free at either side.
constexpr int kTitleMargin = 36;
} // namespace

QOVAHalvexOOBBaseView::QOVAHalvexOOBBaseView(QWidget *parent)
    : QWidget(parent)
{
    setGeometry(0, 0, 820, 544);
    // A screen reader names the page by its step as the focus enters it.
    QOVAPageAccessible::setTitle(this, QString());
    setupBaseOOBView();
}

QOVALabel *QOVAHalvexOOBBaseView::titleLabel()
{
    if (!m_titleLabel) {
        m_titleLabel = new QOVALabel(this);
        m_titleLabel->setFont(fontWithSFProDisplay(24, 5));
        // The product name a device reports may be long: one line that ends
        // in an ellipsis inside the page.
        m_titleLabel->setMaximumNumberOfLines(1);
        m_titleLabel->setLineBreakMode(QOVALabel::ByTruncatingTail);
        m_titleLabel->setTextColor(Qt::black);
        m_titleLabel->setStringValue(qtTrId("ZENTARO_HALVEX"));
        m_titleLabel->setToolTip(QString());
    }
    return m_titleLabel;
}

QOVALabel *QOVAHalvexOOBBaseView::subTitleLabel()
{
    if (!m_subTitleLabel) {
        m_subTitleLabel = new QOVALabel(this);
        m_subTitleLabel->setFont(fontWithSFProDisplay(20, 5));
        m_subTitleLabel->setTextColor(Qt::black);
    }
    return m_subTitleLabel;
}

QOVAHalvexPageControlView *QOVAHalvexOOBBaseView::pageControlView()
{
    if (!m_pageControlView) {
        m_pageControlView = new QOVAHalvexPageControlView(this);
        m_pageControlView->setHidden(true);
        m_pageControlView->setPageControlDelegate(this);
    }
    return m_pageControlView;
}

QOVAHalvexPageIndicatorView *QOVAHalvexOOBBaseView::pageIndicatorView()
{
    if (!m_pageIndicatorView) {
        m_pageIndicatorView = new QOVAHalvexPageIndicatorView(this);
        m_pageIndicatorView->setHidden(true);
    }
    return m_pageIndicatorView;
}

void QOVAHalvexOOBBaseView::setupBaseOOBView()
{
    setAutoFillBackground(false);
    titleLabel();
    subTitleLabel();
    pageIndicatorView();
    pageControlView();
    layoutFrame();
}

void QOVAHalvexOOBBaseView::setTitleText(const QString &text)
{
    titleLabel()->setStringValue(text);
    layoutFrame();
}

void QOVAHalvexOOBBaseView::setSubTitleText(const QString &text)
{
    subTitleLabel()->setStringValue(text);
    subTitleLabel()->setToolTip(QString());
    QOVAPageAccessible::setTitle(this, text);
    layoutFrame();
}

void QOVAHalvexOOBBaseView::layoutFrame()
{
    const int w = width();
    // A few points over the text's own width, so that rounding never makes
    // a one-line title wrap.
    const QSize title = titleLabel()->sizeHint() + QSize(8, 0);
    const int titleWidth = std::min(title.width(), std::max(0, w - 2 * kTitleMargin));
    titleLabel()->setGeometry((w - titleWidth) / 2, 32, titleWidth, title.height());
    // The whole title as a tool tip only where it had to be shortened.
    titleLabel()->setToolTip(titleWidth < title.width() ? QOVALabel::toolTipForText(titleLabel()->stringValue())
                                                        : QString());
    const QSize sub = subTitleLabel()->sizeHint() + QSize(8, 0);
    subTitleLabel()->setGeometry((w - sub.width()) / 2, titleLabel()->geometry().bottom() + 1 + 10, sub.width(),
                                 sub.height());
    pageIndicatorView()->setupPageIndicatorView();
    const QSize indicator = pageIndicatorView()->size();
    qovaSetFrame(pageIndicatorView(), (w - indicator.width()) / 2.0, 64, indicator.width(), indicator.height());
    qovaSetFrame(pageControlView(), (w - 280) / 2.0, 133, 280, 24);
}

void QOVAHalvexOOBBaseView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutFrame();
}

void QOVAHalvexOOBBaseView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
}

void QOVAHalvexOOBBaseView::formatButton(QOVAButton *button)
{
    if (!button)
        return;
    button->setQovaButtonType(1);
    button->setTextColor(colorWithString(QStringLiteral("0277bd"), 1.0));
}

void QOVAHalvexOOBBaseView::showNotificationWindow(bool success, const QString &text)
{
    QOVANotificationWindow::showNew(success, text, this);
}

void QOVAHalvexOOBBaseView::pageControlGoPrevious(QOVAHalvexPageControlView *)
{
    if (auto *delegate = baseViewDelegate())
        delegate->pageControlGoBack();
}

void QOVAHalvexOOBBaseView::pageControlSkip(QOVAHalvexPageControlView *)
{
    if (auto *delegate = baseViewDelegate())
        delegate->pageControlSkip();
}

void QOVAHalvexOOBBaseView::takeFocusOnArrival()
{
    // The bar is made before the page's own controls: it is put after the
    // last of them, its buttons from left to right.
    QOVAHalvexPageControlView *bar = pageControlView();
    QWidget *last = nullptr;
    const int bound = int(window()->findChildren<QWidget *>().size()) + 2;
    QWidget *widget = nextInFocusChain();
    for (int i = 0; widget && widget != this && i < bound; ++i, widget = widget->nextInFocusChain()) {
        if (isAncestorOf(widget) && widget != bar && !bar->isAncestorOf(widget))
            last = widget;
    }
    std::vector<QWidget *> buttons;
    for (QWidget *button : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (button->focusPolicy() & Qt::TabFocus)
            buttons.push_back(button);
    }
    std::sort(buttons.begin(), buttons.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    for (QWidget *button : buttons) {
        if (last)
            QWidget::setTabOrder(last, button);
        last = button;
    }
    QWidget *first = firstField();
    if (m_awaitedField)
        m_awaitedField->removeEventFilter(this);
    m_awaitedField = nullptr;
    if (first && QOVAPageFocus::takesFocus(first->focusProxy() ? first->focusProxy() : first)) {
        QOVAPageFocus::arrive(this, first);
        return;
    }
    if (first && first->isVisibleTo(this) && !first->isEnabled()) {
        // The field waits for the device: meanwhile the page, a panel a
        // screen reader names by the step, keeps the focus, and hands it to
        // the field once the field can take it (unless the user moved on).
        m_awaitedField = first;
        first->installEventFilter(this);
        setFocus(Qt::OtherFocusReason);
        return;
    }
    // Never a switch: the step's first key is often the Return that was
    // Next on the step before.
    QWidget *standIn = nullptr;
    for (QWidget *control : tabCycle()) {
        if (isAncestorOf(control) && control != bar->previousButton() && !control->inherits("ITSwitch")) {
            standIn = control;
            break;
        }
    }
    QOVAPageFocus::arrive(this, standIn);
}

void QOVAHalvexOOBBaseView::keyPressEvent(QKeyEvent *event)
{
    QOVAHalvexPageControlView *bar = pageControlView();
    QOVAButton *next = bar->nextButton();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        && bar->isVisibleTo(this) && next->isVisibleTo(bar)) {
        // Taken here while Next waits (a network not joined yet), so that
        // it goes no further up the window.
        event->accept();
        if (!event->isAutoRepeat() && next->isEnabled())
            bar->clickNextButton();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QOVAHalvexOOBBaseView::setTabCycleExtras(const QList<QWidget *> &extras)
{
    for (QWidget *old : QOVAPageFocus::scopeExtras(this))
        old->removeEventFilter(this);
    // The page is the keys' scope: what a check of the keyboard is to find
    // reachable, and the cycle below.
    QOVAPageFocus::setKeyboardScope(this, extras);
    // Tab on an extra comes back into the page.
    for (QWidget *extra : QOVAPageFocus::scopeExtras(this))
        extra->installEventFilter(this);
}

QList<QWidget *> QOVAHalvexOOBBaseView::tabCycle() const
{
    QList<QWidget *> cycle;
    QWidget *self = const_cast<QOVAHalvexOOBBaseView *>(this);
    const int bound = int(window()->findChildren<QWidget *>().size()) + 2;
    QWidget *widget = self->nextInFocusChain();
    for (int i = 0; widget && widget != self && i < bound; ++i, widget = widget->nextInFocusChain()) {
        if (!widget->focusProxy() && isAncestorOf(widget) && QOVAPageFocus::takesFocus(widget))
            cycle.append(widget);
    }
    for (QWidget *extra : QOVAPageFocus::scopeExtras(this)) {
        if (QOVAPageFocus::takesFocus(extra) && !cycle.contains(extra))
            cycle.append(extra);
    }
    return cycle;
}

bool QOVAHalvexOOBBaseView::focusNextPrevChild(bool next)
{
    const QList<QWidget *> cycle = tabCycle();
    QWidget *focus = QApplication::focusWidget();
    const qsizetype at = cycle.indexOf(focus);
    if (!isVisible() || cycle.isEmpty() || at < 0)
        return QWidget::focusNextPrevChild(next);
    const qsizetype to = (at + (next ? 1 : cycle.size() - 1)) % cycle.size();
    cycle[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool QOVAHalvexOOBBaseView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_awaitedField && event->type() == QEvent::EnabledChange) {
        QWidget *field = m_awaitedField;
        if (field->isEnabled()) {
            field->removeEventFilter(this);
            m_awaitedField = nullptr;
            if (isVisible() && window()->focusWidget() == this)
                QOVAPageFocus::arrive(this, field);
        }
    }
    // Tab on one of the extras, while this page is the one shown.
    if (event->type() == QEvent::KeyPress && isVisible()) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            if (watched == QApplication::focusWidget() && focusNextPrevChild(!back)) {
                key->accept();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
