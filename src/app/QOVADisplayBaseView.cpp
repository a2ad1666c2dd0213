/*
 * Base settings page that builds its title label and divider on first use, lays them out again on
 * every resize or title-width change, paints itself white, and keeps its own mouse clicks. The
 * constructor calls setupUI, which creates both widgets before layoutTitle places them. Showing
 * the page puts its tab order in screen order. It also offers a toast call, a time stamp, and two
 * hooks that only log.
 */
#include "QOVADisplayBaseView.h"

#include "QOVANotificationWindow.h"

#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVALabel.h"
#include "QOVATabOrder.h"
#include "log/log.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>

QOVADisplayBaseView::QOVADisplayBaseView(QWidget *parent)
    : QWidget(parent)
{
    QOVATabOrder::install();
    // Fixed page size. The move below uses the same 544 height, so the page's bottom edge meets
    // the parent's bottom edge; with a parent 544 tall, y comes out as 0.
    resize(619, 544);
    if (parent)
        move(211, parent->height() - 544);
    setupUI();
}

QOVALabel *QOVADisplayBaseView::detailViewName()
{
    // Built on the first call only, so later calls return the same label.
    if (!m_detailViewName) {
        m_detailViewName = new QOVALabel(this);
        m_detailViewName->setFont(fontWithSFProDisplay(18, QOVAFontBoldItalic));
        m_detailViewName->setTextColor(colorWithString(QStringLiteral("000000"), 1.0));
        m_detailViewName->setMaximumNumberOfLines(1);
        m_detailViewName->setLineBreakMode(QOVALabel::ByTruncatingTail);
        m_detailViewName->show();
    }
    return m_detailViewName;
}

QWidget *QOVADisplayBaseView::splitLine()
{
    if (!m_splitLine) {
        m_splitLine = new QWidget(this);
        m_splitLine->setAutoFillBackground(true);
        QPalette palette = m_splitLine->palette();
        palette.setColor(QPalette::Window, colorWithString(QStringLiteral("cbcbcb"), 1.0));
        m_splitLine->setPalette(palette);
        m_splitLine->show();
    }
    return m_splitLine;
}

void QOVADisplayBaseView::setupUI()
{
    // Both getters must run before layoutTitle, which uses the two pointers without checking them.
    detailViewName();
    splitLine();
    layoutTitle();
}

void QOVADisplayBaseView::layoutTitle()
{
    // Offsets from the page's top-left corner. Pages set the title's text
    // later, so it gets the divider's width and one line of its font.
    m_detailViewName->setGeometry(36, 13, m_titleWidth, 24);
    m_splitLine->setGeometry(36, 44, 538, 1);
}

void QOVADisplayBaseView::setTitleWidth(int width)
{
    // A negative width becomes 0; for example, -10 leaves the title 0 wide instead of passing a
    // negative width to setGeometry.
    m_titleWidth = std::max(0, width);
    layoutTitle();
}

void QOVADisplayBaseView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the title and divider placed after the page's size changes.
    layoutTitle();
}

void QOVADisplayBaseView::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.fillRect(event->rect(), Qt::white);
}

void QOVADisplayBaseView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs after the base handler, so the tab order follows the controls' geometry each time the
    // page is shown.
    QOVATabOrder::orderByGeometry(this);
}

void QOVADisplayBaseView::mousePressEvent(QMouseEvent *event)
{
    qInfo("mouse down");
    // Accepting the press keeps it from passing on to the parent widget.
    event->accept();
}

void QOVADisplayBaseView::mouseReleaseEvent(QMouseEvent *event)
{
    qInfo("mouse up");
    event->accept();
}

void QOVADisplayBaseView::showNotificationWindow(bool success, const QString &text)
{
    QOVANotificationWindow::showNew(success, text, this);
}

QString QOVADisplayBaseView::getSystemTimestamp()
{
    // Fourteen digits with no separators, in local time.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

void QOVADisplayBaseView::handleDisplayViewEvent()
{
    QOVA_LOG(INFO, UI, "HandleDisplayViewEvent!");
}

void QOVADisplayBaseView::cancelDisplayViewEvent()
{
    QOVA_LOG(INFO, UI, "Cancel DisplayView Event!");
}
