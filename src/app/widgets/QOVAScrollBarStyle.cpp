/*
 * A proxy style over the application's own style that replaces the scroll bar and the check box
 * indicator and passes everything else to the base style. Scroll bars have no arrow buttons.
 * thumbOf() gives the thumb's place and length, and subControlRect() builds every scroll bar part
 * from it. Hit testing and painting both go through subControlRect(), so what is drawn and what
 * takes a click always match. The check box is drawn as a square edge, a fill for its state, an
 * optional focus ring, and a tick or a dash.
 */
#include "QOVAScrollBarStyle.h"

#include "QOVAColor.h"
#include "QOVAFocus.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>

#include <algorithm>

namespace {

// Where the thumb lies along the bar, and how long it is.
struct Thumb {
    int start = 0;
    int length = 0;
};

// The thumb's length is the bar length times page / (page + range). For a 200-long bar with
// pageStep 50 and range 150, that is 200 * 50 / 200 = 50.
Thumb thumbOf(const QStyleOptionSlider &bar)
{
    const bool horizontal = bar.orientation == Qt::Horizontal;
    const int length = horizontal ? bar.rect.width() : bar.rect.height();
    // The 64-bit arithmetic keeps maximum - minimum and length * page from overflowing int at
    // extreme ranges.
    const qint64 range = qint64(bar.maximum) - bar.minimum;
    Thumb thumb;
    thumb.length = length;
    if (range > 0) {
        // A negative pageStep counts as 0, which gives the minimum thumb length.
        const qint64 page = std::max(0, bar.pageStep);
        const qint64 proportional = qint64(length) * page / (page + range);
        // Never shorter than the minimum, nor longer than a bar that is
        // itself shorter than that.
        thumb.length = int(std::min<qint64>(std::max<qint64>(proportional, QOVAScrollBarStyle::kMinimumThumbLength), length));
    }
    // The thumb can only move through the space the bar has beyond its own length. When the thumb
    // fills the whole bar, that space is 0 and the start is 0. upsideDown reverses the direction.
    thumb.start = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition,
                                                  length - thumb.length, bar.upsideDown);
    return thumb;
}

// Turns a start and a length along the bar into a rectangle across its full width. A length of 0
// or less gives an empty rectangle, for example the sub-page when the thumb sits at the start.
QRect along(const QStyleOptionSlider &bar, int start, int length)
{
    const QRect r = bar.rect;
    if (length <= 0)
        return QRect();
    return bar.orientation == Qt::Horizontal ? QRect(r.x() + start, r.y(), length, r.height())
                                             : QRect(r.x(), r.y() + start, r.width(), length);
}

} // namespace

QColor QOVAScrollBarStyle::trackColor()
{
    return colorWithString(QStringLiteral("f6f6f6"), 1.0);
}

QColor QOVAScrollBarStyle::thumbColor()
{
    return colorWithString(QStringLiteral("b0b0b0"), 1.0);
}

QColor QOVAScrollBarStyle::activeThumbColor()
{
    return colorWithString(QStringLiteral("8a8a8a"), 1.0);
}

QOVAScrollBarStyle::QOVAScrollBarStyle(QStyle *base)
    : QProxyStyle(base)
{
}

// The style already being this proxy ends the call, so calling it twice does not wrap twice. The
// base is a new instance made from the current style's name, because setStyle() deletes the old
// application style and the proxy takes ownership of its base.
void QOVAScrollBarStyle::installOnApplication()
{
    if (!qApp || qobject_cast<QOVAScrollBarStyle *>(QApplication::style()))
        return;
    QApplication::setStyle(new QOVAScrollBarStyle(QStyleFactory::create(QApplication::style()->name())));
}

// These values tell Qt how thick the bar is and how short the thumb may be, matching the thumb
// length thumbOf() uses.
int QOVAScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return kExtent;
    case PM_ScrollBarSliderMin:
        return kMinimumThumbLength;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

// The pages are the parts of the bar on either side of the thumb. With a thumb at 30 of length 50
// on a 200-long bar, the sub-page covers 0 to 30 and the add-page covers 80 to 200. visualRect()
// mirrors the result for right-to-left layouts.
QRect QOVAScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                                         const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, sub, widget);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? bar->rect.width() : bar->rect.height();
    const Thumb thumb = thumbOf(*bar);
    QRect rect;
    switch (sub) {
    case SC_ScrollBarGroove:
        rect = bar->rect;
        break;
    case SC_ScrollBarSlider:
        rect = along(*bar, thumb.start, thumb.length);
        break;
    case SC_ScrollBarSubPage:
        rect = along(*bar, 0, thumb.start);
        break;
    case SC_ScrollBarAddPage:
        rect = along(*bar, thumb.start + thumb.length, length - thumb.start - thumb.length);
        break;
    default:
        // No arrow buttons.
        return QRect();
    }
    return visualRect(bar->direction, bar->rect, rect);
}

QStyle::SubControl QOVAScrollBarStyle::hitTestComplexControl(ComplexControl control,
                                                            const QStyleOptionComplex *option, const QPoint &pos,
                                                            const QWidget *widget) const
{
    if (control != CC_ScrollBar || !qstyleoption_cast<const QStyleOptionSlider *>(option))
        return QProxyStyle::hitTestComplexControl(control, option, pos, widget);
    // The thumb is tested before the pages, and a point on none of them gives SC_None.
    for (SubControl sub : {SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage}) {
        if (subControlRect(control, option, sub, widget).contains(pos))
            return sub;
    }
    return SC_None;
}

void QOVAScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                            QPainter *painter, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    painter->save();
    painter->fillRect(bar->rect, trackColor());
    const QRect slider = subControlRect(control, option, SC_ScrollBarSlider, widget);
    // When maximum equals minimum, nothing can scroll, so only the track is drawn.
    if (bar->maximum > bar->minimum && slider.isValid()) {
        // The thumb darkens only while it is itself pressed or under the mouse, not when another
        // part of the bar is.
        const bool onThumb = bar->activeSubControls & SC_ScrollBarSlider;
        const bool active = onThumb && (bar->state & (State_Sunken | State_MouseOver));
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(active ? activeThumbColor() : thumbColor());
        const QRectF thumb = QRectF(slider).adjusted(kThumbMargin, kThumbMargin, -kThumbMargin, -kThumbMargin);
        painter->drawRoundedRect(thumb, kThumbRadius, kThumbRadius);
    }
    painter->restore();
}

QColor QOVAScrollBarStyle::checkBoxEdgeColor(bool enabled)
{
    // 4.5:1 on white (3.9:1 on the platform's light grey window); disabled
    // 3.7:1 on white.
    return colorWithString(QLatin1String(enabled ? "767676" : "858585"), 1.0);
}

void QOVAScrollBarStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                       const QWidget *widget) const
{
    if (element != PE_IndicatorCheckBox || !qstyleoption_cast<const QStyleOptionButton *>(option)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const bool enabled = option->state & State_Enabled;
    const QColor around = option->palette.color(QPalette::Window);
    // The inside: the field colour, a light grey while pressed (the edge
    // keeps 3:1 on it) and when disabled.
    QColor fill = option->palette.color(QPalette::Active, QPalette::Base);
    if (!enabled)
        fill = colorWithString(QStringLiteral("f4f4f4"), 1.0);
    else if (option->state & State_Sunken)
        fill = colorWithString(QStringLiteral("e0e0e0"), 1.0);
    // Without a widget, the ring needs both focus and a keyboard focus change, so focus given by a
    // click shows no ring.
    const bool focused = enabled && (widget ? QOVAFocus::showsFocus(widget)
                                            : (option->state & State_HasFocus)
                                                  && (option->state & State_KeyboardFocusChange));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->setPen(QPen(checkBoxEdgeColor(enabled), 1));
    painter->setBrush(fill);
    painter->drawRect(box);
    if (focused) {
        // The kit's ring colour, two points wide, over the edge.
        painter->setPen(QPen(QOVAFocus::ringColor({fill, around}), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(option->rect).adjusted(1, 1, -1, -1));
    }
    const QColor mark = enabled ? option->palette.color(QPalette::Active, QPalette::Text) : checkBoxEdgeColor(false);
    const QRectF r = QRectF(option->rect).adjusted(3, 3, -3, -3);
    // A partial state is a 2-high bar across the inner square, which is inset by 3. A checked
    // state is a tick, and an unchecked box gets no mark.
    if (option->state & State_NoChange) {
        painter->fillRect(QRectF(r.left(), r.center().y() - 1, r.width(), 2), mark);
    } else if (option->state & State_On) {
        QPainterPath tick;
        // For a 16 x 16 box the inner square runs from 3 to 13, so the tick goes from (3, 8)
        // through (6.8, 12) to (13, 4).
        tick.moveTo(r.left(), r.top() + r.height() * 0.5);
        tick.lineTo(r.left() + r.width() * 0.38, r.bottom() - r.height() * 0.1);
        tick.lineTo(r.right(), r.top() + r.height() * 0.1);
        painter->setPen(QPen(mark, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(tick);
    }
    painter->restore();
}
