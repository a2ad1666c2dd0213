/*
 * Builds the camera's zoom and pan/tilt pad from six image buttons and routes their clicks to a
 * delegate. setupUI makes each button through one lambda that sets its two images, object name,
 * translated accessible name and click handler, then places it at a fixed rectangle in a
 * 124-pixel-wide column. A click logs a fixed line and, if a delegate is set, calls one of its six
 * operations through a member-function pointer. setCameraControlViewEnable switches all six
 * together.
 */
#include "QOVACameraControlView.h"

#include "QOVAColor.h"
#include "QOVAImageView.h"

#include <QDebug>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

QOVAImageButton::QOVAImageButton(const QString &image, const QString &pressedImage, QWidget *parent)
    : QOVAClickable(parent), m_image(image), m_pressedImage(pressedImage)
{
}

void QOVAImageButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The image is picked anew on each paint from isDown(), so the pressed picture shows only
    // while the button is held; both names are looked up under the :/images/ resource prefix.
    const QString name = isDown() ? m_pressedImage : m_image;
    const QIcon icon(QStringLiteral(":/images/%1").arg(name));
    // A disabled button shows its image greyed and faint, so that it does
    // not look as if it could be pressed.
    if (isEnabled())
        icon.paint(&painter, rect(), Qt::AlignCenter);
    else
        drawGreyed(painter, rect(), devicePixelRatioF(),
                   [&](QPainter &p) { icon.paint(&p, rect(), Qt::AlignCenter); });
    // Drawn after the image so the ring lies on top of it, in the colour the pad's own background
    // is filled with.
    drawFocusRing(painter, QRectF(rect()), 6, {colorWithString(QStringLiteral("e9f7fe"), 1.0)});
}

QOVACameraControlView::QOVACameraControlView(QWidget *parent) : QWidget(parent)
{
    setupUI();
}

void QOVACameraControlView::setupUI()
{
    // line is kept as a bare char pointer inside the click handler, which holds because every call
    // below passes a string literal.
    auto make = [this](const char *name, const char *image, const char *pressed, const char *line,
                       void (QOVACameraControlDelegate::*operation)()) {
        auto *button = new QOVAImageButton(QLatin1String(image), QLatin1String(pressed), this);
        button->setObjectName(QLatin1String(name));
        // A picture alone says nothing to a screen reader.
        static const QHash<QByteArray, const char *> names = {
            {"zoomInButton", "STRING_ZOOM_IN"}, {"zoomOutButton", "STRING_ZOOM_OUT"}, {"upButton", "STRING_TILT_UP"},
            {"leftButton", "STRING_PAN_LEFT"}, {"rightButton", "STRING_PAN_RIGHT"}, {"downButton", "STRING_TILT_DOWN"}};
        // The object name is the key into this table, so a new button needs an entry here as well
        // as its make call.
        button->setAccessibleName(qtTrId(names.value(name)));
        connect(button, &QAbstractButton::clicked, this, [this, line, operation] {
            qDebug().noquote() << line;
            // With no delegate set, a click is only logged.
            if (m_delegate)
                (m_delegate->*operation)();
        });
        button->show();
        return button;
    };
    m_zoomInButton = make("zoomInButton", "zoom_in_normal", "zoom_in_press", "zoom in",
                          &QOVACameraControlDelegate::cameraControlZoomIn);
    m_zoomOutButton = make("zoomOutButton", "zoom_out_normal", "zoom_out_press", "zoom out",
                           &QOVACameraControlDelegate::cameraControlZoomOut);
    m_upButton = make("upButton", "up_normal", "up_press", "up", &QOVACameraControlDelegate::cameraControlUp);
    m_leftButton = make("leftButton", "left_normal", "left_press", "left",
                        &QOVACameraControlDelegate::cameraControlLeft);
    m_rightButton = make("rightButton", "right_normal", "right_press", "right",
                         &QOVACameraControlDelegate::cameraControlRight);
    m_downButton = make("downButton", "down_normal", "down_press", "down",
                        &QOVACameraControlDelegate::cameraControlDown);

    const int width = 124;
    // Worked numbers: (124 - 32) / 2 = 46 and, by integer division, (124 - 31) / 2 = 46, so the
    // zoom, up and down buttons share one left edge; the right button's x is 124 - 15 - 31 = 78,
    // mirroring the left one's 15.
    m_zoomInButton->setGeometry((width - 32) / 2, 12, 32, 44);
    m_zoomOutButton->setGeometry((width - 32) / 2, 56, 32, 44);
    m_upButton->setGeometry((width - 31) / 2, 100 + 14, 31, 31);
    m_leftButton->setGeometry(15, 145 + 2, 31, 31);
    m_rightButton->setGeometry(width - 15 - 31, 145 + 2, 31, 31);
    m_downButton->setGeometry((width - 31) / 2, 178 + 2, 31, 31);
}

void QOVACameraControlView::setCameraControlViewEnable(bool enable)
{
    for (QOVAImageButton *button :
         {m_zoomInButton, m_zoomOutButton, m_upButton, m_leftButton, m_rightButton, m_downButton})
        button->setEnabled(enable);
}

void QOVACameraControlView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(path, colorWithString(QStringLiteral("e9f7fe"), 1.0));
}
