/*
 * Builds one device tile as a clickable: the picture on top, a band child holding the name and
 * user labels, then the veil and an outline widget stacked above both. updateWithItem picks band
 * metrics and fonts from the large flag, then sets the veil, texts, tooltip and picture and lays
 * the tile out again; every resize also lays it out. setCellLargeStyle only stores the flag, so it
 * must come before updateWithItem to take effect. paintEvent fills the rounded background and the
 * band colour beneath the children. A left press and release inside the tile become click(), which
 * the constructor passes on as clicked(this).
 */
#include "QOVACollectionViewItem.h"

#include "QOVABoundedText.h"
#include "QOVACollectionCellMaskView.h"

#include "QOVAColor.h"
#include "QOVAFocus.h"
#include "QOVAFont.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Shared by the outline, the background clip and the focus ring so that their corners match.
constexpr double kCornerRadius = 12;

// The tile's outline, drawn above the picture and the band, and the focus
// ring while the tile has the focus.
class TileOutline : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colorWithString(QStringLiteral("cbcbcb"), 1.0), 1));
        p.setBrush(Qt::NoBrush);
        // A half-pixel inset keeps the 1-pixel pen inside the widget, so no edge is clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
        // The ring is drawn by the outline, the topmost child, so it shows over the veil; focus is
        // asked of the tile, not the outline.
        if (QOVAFocus::showsFocus(parentWidget()))
            QOVAFocus::drawRing(p, rect(), kCornerRadius,
                                {colorWithString(QStringLiteral("fbfbfb"), 1.0),
                                 colorWithString(QStringLiteral("e9f7fe"), 1.0)});
    }
};

// Picture name of a product id, or nothing for an id of no family.
QString imageNameFor(const QString &productId, bool large)
{
    // Each family covers two ids, and the suffix picks the size: "6e17" with large set gives
    // "Orbrin_Large".
    const char *suffix = large ? "_Large" : "_Normal";
    if (productId == QLatin1String("5c01") || productId == QLatin1String("5c02"))
        return QLatin1String("Pirok") + QLatin1String(suffix);
    if (productId == QLatin1String("6e17") || productId == QLatin1String("6e18"))
        return QLatin1String("Orbrin") + QLatin1String(suffix);
    if (productId == QLatin1String("6e12") || productId == QLatin1String("6e13"))
        return QLatin1String("Vasko") + QLatin1String(suffix);
    return QString();
}

} // namespace

QOVACollectionViewItem::QOVACollectionViewItem(QWidget *parent)
    : QOVAClickable(parent)
{
    // The cast selects QAbstractButton's own clicked(), which the class's clicked(item) signal
    // hides.
    connect(static_cast<QAbstractButton *>(this), &QAbstractButton::clicked, this, [this] { emit clicked(this); });
    // Only the keyboard gives the tile focus; a mouse click does not.
    setFocusPolicy(Qt::TabFocus);
    setupUI();
}

QString QOVACollectionViewItem::accessibleText() const
{
    const QString name = m_nameLabel->stringValue().trimmed();
    const QString user = m_userLabel->stringValue().trimmed();
    // Name "X" with no user name gives "X"; with user name "Desk" it gives "X, Desk".
    return user.isEmpty() ? name : QStringLiteral("%1, %2").arg(name, user);
}

QString QOVACollectionViewItem::accessibleDescriptionText() const
{
    // Visible relative to the tile, so the note is read whenever updateWithItem has shown the
    // veil, whether or not the tile itself is on screen.
    return m_maskView->isVisibleTo(this) ? m_maskView->tipLabel()->stringValue() : QString();
}

void QOVACollectionViewItem::keyPressEvent(QKeyEvent *event)
{
    // Arrow moves stay among sibling tiles, selected by the predicate. Keys it does not handle,
    // such as Return or Space, go to the base class.
    if (QOVAFocus::moveInGroup(this, event->key(), parentWidget(), [](const QWidget *w) {
            return qobject_cast<const QOVACollectionViewItem *>(w) != nullptr;
        })) {
        event->accept();
        return;
    }
    QOVAClickable::keyPressEvent(event);
}

void QOVACollectionViewItem::setupUI()
{
    m_deviceImageView = new QOVAImageView(this);
    m_deviceView = new QWidget(this);
    // The band lets presses through to the tile, so a click on the name still opens it.
    m_deviceView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_nameLabel = new QOVALabel(m_deviceView);
    m_nameLabel->setFont(fontWithSFProDisplay(16, QOVAFontBoldItalic));
    m_nameLabel->setTextColor(colorWithString(QStringLiteral("0273b7"), 1.0));
    m_nameLabel->setBackgroundColor(Qt::transparent);
    m_nameLabel->setCloseUserInteraction(true);
    m_nameLabel->setMaximumNumberOfLines(1);
    m_nameLabel->setLineBreakMode(QOVALabel::ByTruncatingTail);
    m_userLabel = new QOVALabel(m_deviceView);
    m_userLabel->setFont(fontWithSFProDisplay(14, QOVAFontRegular));
    m_userLabel->setTextColor(colorWithString(QStringLiteral("4a4b4c"), 1.0));
    m_userLabel->setBackgroundColor(Qt::transparent);
    m_userLabel->setLineBreakMode(QOVALabel::ByTruncatingTail);
    m_userLabel->setMaximumNumberOfLines(1);
    m_userLabel->setCloseUserInteraction(true);
    m_maskView = new QOVACollectionCellMaskView(this);
    m_maskView->hide();
    m_outline = new TileOutline(this);
    m_outline->setAttribute(Qt::WA_TransparentForMouseEvents);
    layoutContent();
}

void QOVACollectionViewItem::setCellLargeStyle(bool large)
{
    m_largeStyle = large;
}

void QOVACollectionViewItem::updateWithItem(QOVADeviceListItem &item, bool withSerial)
{
    const QString normal = imageNameFor(item.productId, false);
    if (!normal.isEmpty())
        item.imageName = normal;
    // A known family's large picture replaces the normal one. An unknown id leaves the item's
    // existing imageName untouched; the name chosen is written back into the item.
    if (m_largeStyle) {
        const QString large = imageNameFor(item.productId, true);
        if (!large.isEmpty())
            item.imageName = large;
    }

    if (m_largeStyle) {
        m_bandHeight = 76;
        m_nameTop = 16;
        m_userGap = 6;
        m_nameLabel->setFont(fontWithSFProDisplay(16, QOVAFontBoldItalic));
        m_userLabel->setFont(fontWithSFProDisplay(14, QOVAFontRegular));
    } else {
        m_bandHeight = 50;
        m_nameTop = 7;
        m_userGap = 4;
        m_nameLabel->setFont(fontWithSFProDisplay(14, QOVAFontBoldItalic));
        m_userLabel->setFont(fontWithSFProDisplay(10, QOVAFontRegular));
    }

    if (item.status == 0) {
        m_maskView->hide();
    } else {
        m_maskView->show();
        // Status 1 shows the recovery veil; any other non-zero status, such as 2, shows the
        // updating veil.
        m_maskView->updateWithType(item.status == 1 ? 1 : 0);
    }

    m_nameLabel->setStringValue(item.productName);
    // Pirok devices show no user-given name. With withSerial the serial is appended, or shown
    // alone when there is no user-given name.
    QString user = item.isPirok() ? QString() : item.productDeviceName;
    if (withSerial && !item.serialNumber.isEmpty())
        user = user.isEmpty() ? item.serialNumber : qtTrId("STRING_TOAST_DEVICE_WITH_SERIAL").arg(user, item.serialNumber);
    m_userLabel->setStringValue(user);
    m_deviceImageView->setImageName(item.imageName);
    // The tooltip uses the user-given name when there is one and the device is not a Pirok, and
    // the product name otherwise.
    setToolTip(deviceToolTip(item.isPirok() || item.productDeviceName.isEmpty() ? item.productName
                                                                                : item.productDeviceName,
                             item.serialNumber));
    layoutContent();
    update();
}

void QOVACollectionViewItem::layoutContent()
{
    // Picture above the band; the band across the bottom; inside the band the
    // name 18 from the left and the user-given name under it.
    const int w = width();
    const int h = height();
    // The picture takes the height above the band: a 320-high large tile gets 244, with the band
    // from 244 to 320. Heights are clamped at 0.
    m_deviceImageView->setGeometry(0, 0, w, std::max(0, h - m_bandHeight));
    m_deviceView->setGeometry(0, h - m_bandHeight, w, m_bandHeight);
    const QSize name = m_nameLabel->sizeHint();
    // The name keeps its natural width but never more than w − 28, so a long name is truncated at
    // its tail.
    m_nameLabel->setGeometry(18, m_nameTop, std::min(std::max(name.width(), 0), std::max(0, w - 28)),
                             std::max(name.height(), 0));
    // The user line sits m_userGap below the name's actual height, at a fixed height of 20.
    m_userLabel->setGeometry(18, m_nameTop + m_nameLabel->height() + m_userGap, std::max(0, w - 18 - 10),
                             20);
    // The reserved height is set before the geometry, so the veil's own resize layout already
    // keeps clear of the band.
    m_maskView->setReservedBottom(m_bandHeight);
    m_maskView->setGeometry(rect());
    m_outline->setGeometry(rect());
    // Raise order: the veil above the picture and band, then the outline above the veil.
    m_maskView->raise();
    m_outline->raise();
}

void QOVACollectionViewItem::resizeEvent(QResizeEvent *event)
{
    QOVAClickable::resizeEvent(event);
    layoutContent();
}

void QOVACollectionViewItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    // The clip gives the square fills below the tile's rounded corners.
    p.setClipPath(shape);
    p.fillRect(rect(), colorWithString(QStringLiteral("fbfbfb"), 1.0));
    // The band is a direct child, so its geometry is already in tile coordinates.
    p.fillRect(m_deviceView->geometry(), colorWithString(QStringLiteral("e9f7fe"), 1.0));
}

void QOVACollectionViewItem::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms a click; any other button disarms it.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void QOVACollectionViewItem::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the tile, or after a non-left press, cancels the click, so dragging off
    // the tile aborts it.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    // click() goes through the button machinery, so clicked() fires and the constructor's
    // connection re-emits it with the tile.
    if (click)
        this->click();
}
