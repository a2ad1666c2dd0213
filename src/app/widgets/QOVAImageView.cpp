/*
 * Draws one image source at a time, either an SVG renderer or a pixmap, and each setter clears the
 * other source. targetRect places the image by the scaling mode, the view's opacity applies to all
 * of it, and drawGreyed optionally routes the drawing through an offscreen image. Animation runs
 * on timers owned by the view, and each of their ticks calls setImageName.
 */
#include "QOVAImageView.h"

#include "QOVAAccessibility.h"

#include "platform/TimeScale.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTimer>

QOVAImageView::QOVAImageView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QOVAAccessibility::install();
}

QOVAImageView::~QOVAImageView() = default;

QString QOVAImageView::imagePath(const QString &name)
{
    if (name.isEmpty())
        return {};
    const QString base = QStringLiteral(":/images/") + name;
    // The bare name is tried last, so a resource path or a file path given whole is also accepted.
    for (const QString &candidate : {base + QStringLiteral(".svg"), base + QStringLiteral(".png"), base, name}) {
        if (QFile::exists(candidate))
            return candidate;
    }
    return {};
}

void QOVAImageView::setImageName(const QString &name)
{
    // Both sources are cleared first, so an unknown name or an invalid SVG leaves the view empty;
    // the signal is still emitted.
    m_imageName = name;
    m_svg.reset();
    m_pixmap = QPixmap();
    const QString path = imagePath(name);
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        auto renderer = std::make_unique<QSvgRenderer>(path);
        if (renderer->isValid())
            m_svg = std::move(renderer);
    } else if (!path.isEmpty()) {
        m_pixmap.load(path);
    }
    update();
    emit imageNameChanged(name);
}

void QOVAImageView::setImage(const QPixmap &pixmap)
{
    // The name is cleared, but imageNameChanged is not emitted.
    m_imageName.clear();
    m_svg.reset();
    m_pixmap = pixmap;
    update();
}

bool QOVAImageView::hasImage() const
{
    return m_svg || !m_pixmap.isNull();
}

void QOVAImageView::setOpacity(double opacity)
{
    m_opacity = opacity;
    update();
}

void QOVAImageView::setImageScaling(ImageScaling scaling)
{
    m_scaling = scaling;
    update();
}

// An empty image size fills the bounds. For example, ScaleProportionallyDown with a 200x100 image
// in 100x100 bounds gives 100x50 at y = 25. ScaleNone keeps the native size, centred, even when it
// is larger than the bounds.
QRectF QOVAImageView::targetRect(const QSizeF &imageSize) const
{
    const QRectF bounds = rect();
    if (imageSize.isEmpty())
        return bounds;
    QSizeF size = imageSize;
    switch (m_scaling) {
    case ScaleAxesIndependently:
        return bounds;
    case ScaleNone:
        break;
    case ScaleProportionallyDown:
        if (size.width() > bounds.width() || size.height() > bounds.height())
            size.scale(bounds.size(), Qt::KeepAspectRatio);
        break;
    case ScaleProportionallyUpOrDown:
        size.scale(bounds.size(), Qt::KeepAspectRatio);
        break;
    }
    return QRectF(bounds.center().x() - size.width() / 2, bounds.center().y() - size.height() / 2,
                  size.width(), size.height());
}

QImage greyedImage(const QImage &image)
{
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int g = qGray(line[x]);
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
    return grey;
}

void drawGreyed(QPainter &painter, const QRect &target, double devicePixelRatio,
                const std::function<void(QPainter &)> &paint)
{
    // The buffer is sized in device pixels: a 40x20 target at a ratio of 2 makes an 80x40 image,
    // and the ratio set on it lets paint work in logical units.
    QImage image(target.size() * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    {
        QPainter inner(&image);
        inner.setRenderHints(painter.renderHints());
        // paint draws in the widget's coordinates, so the target's top-left moves to the image's
        // origin. The block ends the inner painter before the image is read.
        inner.translate(-target.topLeft());
        paint(inner);
    }
    painter.save();
    // Multiplied in, so the view's own opacity still applies on top of the greyed fade.
    painter.setOpacity(painter.opacity() * kGreyedImageOpacity);
    painter.drawImage(target.topLeft(), greyedImage(image));
    painter.restore();
}

void QOVAImageView::setGreyedOut(bool greyed)
{
    m_greyed = greyed;
    update();
}

void QOVAImageView::paintEvent(QPaintEvent *)
{
    if (!hasImage())
        return;
    QPainter p(this);
    p.setOpacity(m_opacity);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    const auto draw = [this](QPainter &painter) {
        if (m_svg) {
            m_svg->render(&painter, targetRect(m_svg->defaultSize()));
        } else {
            const QSizeF size = m_pixmap.deviceIndependentSize();
            painter.drawPixmap(targetRect(size), m_pixmap, QRectF(m_pixmap.rect()));
        }
    };
    if (m_greyed)
        drawGreyed(p, rect(), devicePixelRatioF(), draw);
    else
        draw(p);
}

void QOVAImageView::setAnimationImages(const std::optional<QStringList> &names)
{
    m_animationImages = names;
}

void QOVAImageView::startAnimating()
{
    // One timer per call, with its own position; it ends itself once the view
    // has no list any more (or is gone).
    auto *timer = new QTimer(this);
    // Shared, so every copy of the lambda made by connect steps the same position. The timer is a
    // child of the view and is deleted with it.
    auto position = std::make_shared<qsizetype>(0);
    auto tick = [this, timer, position] {
        if (!m_animationImages) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        const QStringList &names = *m_animationImages;
        // The position wraps to 0 again when the list shrank since the last tick. An empty list
        // sets no image, and the position stays at 0.
        if (*position >= names.size())
            *position = 0;
        if (!names.isEmpty())
            setImageName(names.at(*position));
        *position += 1;
        if (*position >= names.size())
            *position = 0;
    };
    connect(timer, &QTimer::timeout, this, tick);
    // The half-second interval goes through platform::scaledMs. The immediate tick shows the first
    // frame at once instead of after the first interval.
    timer->start(platform::scaledMs(500));
    tick();
}

void QOVAImageView::stopAnimating()
{
    m_animationImages.reset();
}
