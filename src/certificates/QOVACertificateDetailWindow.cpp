/*
 * Builds and runs the certificate detail window. The constructor lays out a title, a read-only
 * plain-text view, and Delete and Close buttons in a window of the given size. Delete and Close
 * both close the window and schedule its deletion. Delete first hands the window itself to the
 * delete delegate, at most once per window, so the delegate reads the certificate type stored on
 * it. The text view draws no frame, so the window paints a focus ring around it and repaints
 * whenever the view gains or loses focus.
 */
#include "QOVACertificateDetailWindow.h"

#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFocus.h"
#include "QOVAFont.h"
#include "QOVALabel.h"

#include <QEvent>
#include <QPainter>
#include <QPlainTextEdit>

#include <algorithm>

QOVACertificateDetailWindow::QOVACertificateDetailWindow(double width, double height)
    : QOVAWindow(width, height)
{
    layoutCertificateDetailView();
}

void QOVACertificateDetailWindow::layoutCertificateDetailView()
{
    // The window size is truncated to whole pixels. The title and buttons are placed from it,
    // while the text view sits at fixed coordinates.
    const int w = int(windowSize().width());
    const int h = int(windowSize().height());

    m_titleLabel = new QOVALabel(this);
    m_titleLabel->setFont(fontWithSFProDisplay(14, QOVAFontBold));
    m_titleLabel->setTextColor(colorWithString(QStringLiteral("000000"), 0.85));
    m_titleLabel->setStringValue(qtTrId("STRING_CERTIFICATE_DETAILS"));
    m_titleLabel->setGeometry(20, 12, w - 40, 20);

    // The device's text is shown as it is: plain, never interpreted.
    m_detailTextView = new QPlainTextEdit(this);
    m_detailTextView->setObjectName(QStringLiteral("detailTextView"));
    m_detailTextView->setReadOnly(true);
    m_detailTextView->setAccessibleName(qtTrId("STRING_CERTIFICATE_DETAILS"));
    m_detailTextView->setFrameShape(QFrame::NoFrame);
    // The text draws no frame: the window rings it while it has the focus.
    m_detailTextView->installEventFilter(this);
    m_detailTextView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_detailTextView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_detailTextView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Ten points of the desktop, as a long dump stays readable in.
    QFont font = systemFontOfSize(10);
    font.setPointSizeF(10);
    m_detailTextView->setFont(font);
    m_detailTextView->setGeometry(20, 44, 380, 230);

    m_deleteButton = new QOVAButton(this);
    m_deleteButton->setObjectName(QStringLiteral("deleteButton"));
    m_deleteButton->setTextString(qtTrId("STRING_DELETE"));
    formatButton(m_deleteButton, true, false);
    connect(m_deleteButton, &QOVAButton::clicked, this, [this] { deleteCertificate(); });

    m_closeButton = new QOVAButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setTextString(qtTrId("STRING_CLOSE"));
    setButtonRole(m_closeButton, ButtonRole::Reject);
    formatButton(m_closeButton, true, false);
    connect(m_closeButton, &QOVAButton::clicked, this, [this] { closeWindow(); });
    // Return closes the window; deleting takes the Delete button itself.
    setButtonRole(m_deleteButton, ButtonRole::Destructive);
    setDefaultButton(m_closeButton);

    // Each button is at least 67 wide, or wider when its text needs it, and both sit 20 above the
    // bottom edge. For example, in a 420 by 360 window with a 50-wide text, Close lands at x = 420
    // - 20 - 67 = 333 and y = 360 - 39 = 321.
    const int deleteWidth = int(std::max(67.0, m_deleteButton->textLength()));
    const int closeWidth = int(std::max(67.0, m_closeButton->textLength()));
    m_deleteButton->setGeometry(20, h - 20 - 19, deleteWidth, 19);
    m_closeButton->setGeometry(w - 20 - closeWidth, h - 20 - 19, closeWidth, 19);
}

void QOVACertificateDetailWindow::setDeleteDelegate(QOVACertificateDetailWindowDelegate *delegate)
{
    m_delegate = delegate;
    // dynamic_cast tells whether the delegate is also a QObject. If it is, the QPointer tracks it
    // and becomes null once that object is destroyed.
    m_delegateObject = dynamic_cast<QObject *>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
}

QOVACertificateDetailWindowDelegate *QOVACertificateDetailWindow::deleteDelegate() const
{
    // A QObject delegate that has since been destroyed reads as no delegate. A delegate that is
    // not a QObject is returned as stored, with no such check.
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

void QOVACertificateDetailWindow::deleteCertificate()
{
    // The window closes on every press, even a repeated one that the flag below stops.
    close();
    // One window deletes its certificate once.
    if (m_deleted)
        return;
    m_deleted = true;
    if (QOVACertificateDetailWindowDelegate *delegate = deleteDelegate())
        delegate->deleteCertificate(this);
    // deleteLater rather than delete, because this runs from the button's clicked handler, whose
    // sender is a child of this window.
    deleteLater();
}

void QOVACertificateDetailWindow::closeWindow()
{
    close();
    deleteLater();
}

void QOVACertificateDetailWindow::paintEvent(QPaintEvent *event)
{
    QOVAWindow::paintEvent(event);
    if (!QOVAFocus::showsFocus(m_detailTextView))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = m_detailTextView->palette().color(QPalette::Base);
    // The ring sits 3 pixels outside the text view on every side, drawn in the view's base colour
    // and white.
    QOVAFocus::drawRing(painter, QRectF(m_detailTextView->geometry()).adjusted(-3, -3, 3, 3), 3, {text, Qt::white});
}

bool QOVACertificateDetailWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only the text view's focus changes trigger a repaint, which adds or removes the ring. The
    // event is not consumed here and still reaches the base class filter.
    if (watched == m_detailTextView && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QOVAWindow::eventFilter(watched, event);
}
