/*
 * Installs a Guard for each page, which watches the page's Show event. When the destructive
 * control holds the focus, the Guard walks the focus chain backwards to find a control outside the
 * page that can take it.
 */
#include "QOVADestructiveFocus.h"

#include "QOVAPageFocus.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

class Guard : public QObject {
public:
    Guard(QWidget *page, QWidget *destructive)
        : QObject(page)
        , m_page(page)
        , m_destructive(destructive)
    {
        page->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_page && event->type() == QEvent::Show) {
            // After the turn that shows the page (and hides the one before,
            // handing its focus on).
            QTimer::singleShot(0, this, [this] { moveOff(); });
            // Checked once now and once on the next turn of the event loop, so a focus handed over
            // after the Show is caught too.
            moveOff();
        }
        // The Show event always goes on to the page.
        return false;
    }

private:
    void moveOff()
    {
        if (!m_page || !m_destructive || QApplication::focusWidget() != m_destructive)
            return;
        QWidget *window = m_page->window();
        // A cap of the window's child widgets plus two ends the walk even if the chain loops
        // without returning to the control.
        const int bound = int(window->findChildren<QWidget *>().size()) + 2;
        QWidget *target = nullptr;
        QWidget *w = m_destructive->previousInFocusChain();
        for (int i = 0; w && w != m_destructive && i < bound; ++i, w = w->previousInFocusChain()) {
            if (w->window() == window && !m_page->isAncestorOf(w) && !w->focusProxy()
                && QOVAPageFocus::takesFocus(w)) {
                target = w;
                break;
            }
        }
        if (target)
            target->setFocus(Qt::OtherFocusReason);
        else
            m_destructive->clearFocus();
    }

    QPointer<QWidget> m_page;
    QPointer<QWidget> m_destructive;
};

} // namespace

namespace QOVADestructiveFocus {

void guard(QWidget *page, QWidget *destructive)
{
    if (page && destructive)
        new Guard(page, destructive);
}

} // namespace QOVADestructiveFocus
