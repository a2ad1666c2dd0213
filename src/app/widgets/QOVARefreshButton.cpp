/*
 * Draws the refresh image turned by m_angle, which a QVariantAnimation runs from 0 to 360 over
 * 1000 ms. Each animation step stores the angle and repaints, and the finished handler sets it
 * back to 0 so the image rests upright. The focus ring is drawn after the painter is restored, so
 * it does not turn with the image.
 */
#include "QOVARefreshButton.h"

#include "QOVAImageView.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QVariantAnimation>

QOVARefreshButton::QOVARefreshButton(QWidget *parent)
    : QOVAClickable(parent)
{
    setCursor(Qt::PointingHandCursor);
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(360.0);
    m_animation->setDuration(1000);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_angle = v.toDouble();
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_angle = 0;
        update();
    });
}

void QOVARefreshButton::spin()
{
    // A running animation ignores start(), so stopping it first makes a spin during a spin start
    // over from 0.
    m_animation->stop();
    m_animation->start();
}

bool QOVARefreshButton::isSpinning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void QOVARefreshButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.save();
    // Moving to the centre, rotating, then moving back turns the image about its middle rather
    // than its top-left corner.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(m_angle);
    painter.translate(-width() / 2.0, -height() / 2.0);
    // Read once for every button, not at each frame of the turn.
    static QSvgRenderer renderer(QOVAImageView::imagePath(QStringLiteral("refresh_normal")));
    renderer.render(&painter, QRectF(0, 0, width(), height()));
    painter.restore();
    drawFocusRing(painter, QRectF(rect()), 3, {QColor(Qt::white)});
}
