/*
 * Paints the close icon scaled to the button's rectangle and then hands the painter to
 * drawFocusRing. The constructor gives the button the pointing-hand cursor and the translated
 * accessible name.
 */
#include "CloseTipButton.h"

#include "QOVAImageView.h"

#include <QPainter>
#include <QSvgRenderer>

CloseTipButton::CloseTipButton(QWidget *parent)
    : QOVAClickable(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(qtTrId("STRING_CLOSE"));
}

void CloseTipButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer renderer(QOVAImageView::imagePath(QStringLiteral("icon_close_tip")));
    renderer.render(&painter, QRectF(rect()));
    // The band behind it is pale red.
    drawFocusRing(painter, QRectF(rect()), 3, {QColor(0xff, 0xe0, 0xe0)});
}
