#include "QOVAMainWindow.h"

#include "AppDelegate.h"
#include "TerminationSignals.h"

#include <QCloseEvent>

QOVAMainWindow::QOVAMainWindow()
{
    setObjectName(QStringLiteral("QOVAMainWindow"));
    m_contentView = new QWidget(this);
    m_contentView->setObjectName(QStringLiteral("contentView"));
    m_contentView->setFixedSize(820, 600);
    setCentralWidget(m_contentView);
    setWindowTitle(QStringLiteral("Orvalinde"));
}

void QOVAMainWindow::setContentPage(QWidget *page)
{
    if (m_page == page)
        return;
    if (m_page)
        m_page->hide();
    m_page = page;
    if (!page)
        return;
    page->setParent(m_contentView);
    page->setGeometry(0, 0, 820, 600);
    page->show();
    page->raise();
}

QList<QWidget *> QOVAMainWindow::childWindows(bool visibleOnly) const
{
    QList<QWidget *> out;
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() && (!visibleOnly || child->isVisible()))
            out.append(child);
    }
    return out;
}

void QOVAMainWindow::closeEvent(QCloseEvent *event)
{
    // Not Qt's own quit on the last window closed, which a window that
    // refuses its close drops and which starts no bound: the window stays
    // until every event loop has ended.
    event->ignore();
    if (AppDelegate *delegate = AppDelegate::sharedDelegate())
        delegate->terminate();
    else
        quitApplication();
}
