/*
 * Builds the frame that the network dialogs share, and drives how they appear and go away. The
 * constructors record the requested size and whether show() centres the dialog. setupBaseUI then
 * makes a content widget covering the window and a hidden holder widget, and creates the picture
 * and the title through their lazy getters. show() presents the dialog over the page with dimming,
 * passing the current position only when the dialog was built from a frame. orderOut dismisses it
 * and moves the content's direct children into the holder, so they outlive the visible window. A
 * close request from the window system is turned into orderOut.
 */
#include "QOVAWifiBaseWindow.h"

#include "QOVAShell.h"
#include "QOVAWindow.h"

#include "QOVAFont.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"

#include <QCloseEvent>
#include <QPainter>
#include <QtMath>

QOVAWifiBaseWindow::QOVAWifiBaseWindow(double width, double height)
    : QOVADialog(QOVAShell::parentWindow())
    , m_windowSize(width, height)
    , m_defaultCenter(true)
{
    resize(qRound(width), qRound(height));
    setupBaseUI();
}

QOVAWifiBaseWindow::QOVAWifiBaseWindow(const QRectF &frame)
    : QOVADialog(QOVAShell::parentWindow())
    , m_windowSize(frame.size())
    , m_windowFrame(frame)
    , m_defaultCenter(false)
{
    resize(frame.size().toSize());
    // The frame's origin is applied now, because show() later reads pos() as the origin to present
    // at.
    placeAt(frame.topLeft().toPoint());
    setupBaseUI();
}

QOVAWifiBaseWindow::~QOVAWifiBaseWindow() = default;

void QOVAWifiBaseWindow::setupBaseUI()
{
    m_contentView = new QWidget(this);
    // The content widget is sized to the whole window here and again in resizeEvent, so it always
    // covers the dialog.
    m_contentView->setGeometry(rect());
    m_removedViews = new QWidget(this);
    // The holder is a hidden child of the dialog, so views moved into it stay owned and alive but
    // are never drawn.
    m_removedViews->hide();
    // Calling the getters creates the picture and the title at once, and the title receives its
    // default text.
    wifiImageView();
    titleLabel();
}

QOVAImageView *QOVAWifiBaseWindow::wifiImageView()
{
    if (!m_wifiImageView) {
        // The content widget must exist before this runs; setupBaseUI creates it before calling
        // this getter.
        m_wifiImageView = new QOVAImageView(m_contentView);
        m_wifiImageView->setImageScaling(QOVAImageView::ScaleAxesIndependently);
        m_wifiImageView->setImageName(QStringLiteral("wifi"));
        m_wifiImageView->setGeometry(24, 14, 72, 72);
    }
    return m_wifiImageView;
}

QOVALabel *QOVAWifiBaseWindow::titleLabel()
{
    if (!m_titleLabel) {
        m_titleLabel = new QOVALabel(m_contentView);
        m_titleLabel->setFont(fontWithSFProDisplay(13, QOVAFontBold));
        m_titleLabel->setTextColor(Qt::black);
        // setTitleText calls titleLabel() again, but m_titleLabel is already set, so it returns at
        // once without recursing.
        setTitleText(qtTrId("STRING_FIND_JOIN_WIFI_NETWORK"));
    }
    return m_titleLabel;
}

void QOVAWifiBaseWindow::setTitleText(const QString &text)
{
    QOVALabel *label = titleLabel();
    label->setStringValue(text);
    setWindowTitle(text);
    // The height is measured for text wrapped at the label's 256 width and rounded up. For
    // example, 31.2 becomes 32, and a negative result clamps to 0.
    const int height = qMax(0, qCeil(label->textSize(256).height()));
    label->setGeometry(144, 18, 256, height);
}

void QOVAWifiBaseWindow::show()
{
    const QSize size(qRound(m_windowSize.width()), qRound(m_windowSize.height()));
    if (m_defaultCenter) {
        presentOverContent(size, PageMask::Dimming);
    } else {
        // This is where placeAt put the dialog, or wherever it has been moved since.
        const QPoint origin = pos();
        presentOverContent(size, PageMask::Dimming, &origin);
    }
}

void QOVAWifiBaseWindow::adjustToSize(double width, double height)
{
    // The dialog is centred over its parent view, or over the shell's page area when it has none.
    // m_windowSize is left unchanged, so the next show() uses the original size.
    centreOver(QSize(qRound(width), qRound(height)), parentView() ? parentView() : QOVAShell::pageArea());
}

void QOVAWifiBaseWindow::orderOut()
{
    dismiss(PageMask::Dimming);
    // Only direct children move; their own children go with them.
    const QList<QWidget *> views = m_contentView->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *view : views)
        view->setParent(m_removedViews);
}

void QOVAWifiBaseWindow::formatButton(QOVAButton *button, bool enabled, bool highlighted)
{
    // The same three looks as every dialog button of the application.
    QOVAWindow::formatButton(button, enabled, highlighted);
}

void QOVAWifiBaseWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(0xbd, 0xbd, 0xbd));
    // The rectangle is shrunk by one pixel so the outline's right and bottom edges fall inside the
    // widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void QOVAWifiBaseWindow::closeEvent(QCloseEvent *event)
{
    // The desktop closing the dialog ends it like the dialog's own buttons.
    event->ignore();
    orderOut();
}

void QOVAWifiBaseWindow::resizeEvent(QResizeEvent *event)
{
    // The base handler runs first, then the content widget is stretched to the new size.
    QOVADialog::resizeEvent(event);
    m_contentView->setGeometry(rect());
}
