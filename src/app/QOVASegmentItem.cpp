/*
 * Draws one navigation-bar segment as a button with an icon view, a caption label and a red dot as
 * children. The constructor builds the children, gives the segment its plain look, then lays them
 * out, and each resize lays them out again. selected and unSelected swap the icon, caption colour
 * and weight and set m_isSelected, which the accessible state reports. The dot's visibility
 * decides the accessible description, and a change in it is announced.
 */
#include "QOVASegmentItem.h"

#include "QOVAColor.h"
#include "QOVAFocus.h"
#include "QOVAFont.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

// The red dot: a filled circle with a thin white ring.
class TipDot : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(colorWithString(QStringLiteral("ff0000"), 1.0));
        // Inset by half a pixel so the 1-pixel ring lies inside the widget rather than being
        // clipped at its edges.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

} // namespace

QOVASegmentItem::QOVASegmentItem(const QString &unselectedImage, const QString &selectedImage,
                                 const QString &title, QWidget *parent)
    : QOVAButton(parent)
    , m_selectedImage(selectedImage)
    , m_unSelectedImage(unselectedImage)
{
    // Must run first: the caption label it creates takes the title, and unSelected and
    // layoutContent use all three children.
    setupUI();
    m_titleLabel->setStringValue(title);
    unSelected();
    layoutContent();
}

void QOVASegmentItem::setupUI()
{
    setBackgroundColor(Qt::transparent);
    hiddenImage(true);
    m_itemImageView = new QOVAImageView(this);
    m_itemImageView->setImageScaling(QOVAImageView::ScaleAxesIndependently);
    m_titleLabel = new QOVALabel(this);
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_titleLabel->setAlignment(QOVALabel::AlignCenter);
    m_titleLabel->setCloseUserInteraction(true);
    m_tipView = new TipDot(this);
    // Clicks on the dot pass through to the segment underneath.
    m_tipView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tipView->hide();
}

int QOVASegmentItem::contentWidth() const
{
    // The caption in its bold (selected) face, so the width does not change
    // with the selection.
    QOVALabel probe;
    probe.setFont(fontWithSFProDisplay(8, QOVAFontBold));
    probe.setTextString(m_titleLabel->textString());
    // For example, a caption 40 wide gives 42; an empty caption still gives 28, the icon's width.
    return std::max(28, probe.sizeHint().width() + 2);
}

void QOVASegmentItem::layoutContent()
{
    // Icon 28 x 28, 6 from the bar's top, centred; caption across the item
    // with its bottom 8 above the bar's bottom; the dot on the icon's
    // top-right corner. The item stands 2 inside the bar at the top and 6 at
    // the bottom.
    const int iconX = (width() - 28) / 2;
    // For a 60-wide item the icon sits at x 16 and the dot at x 34, its 10 x 10 square flush with
    // the icon's right edge.
    m_itemImageView->setGeometry(iconX, 4, 28, 28);
    const int captionHeight = std::max(m_titleLabel->sizeHint().height(), 10);
    // The caption is at least 10 high even when the label's hint is smaller, and its bottom sits 2
    // above the item's bottom.
    m_titleLabel->setGeometry(0, height() - 2 - captionHeight, width(), captionHeight);
    m_tipView->setGeometry(iconX + 28 - 10, 4, 10, 10);
}

void QOVASegmentItem::resizeEvent(QResizeEvent *event)
{
    QOVAButton::resizeEvent(event);
    layoutContent();
}

void QOVASegmentItem::selected()
{
    if (m_isSelected)
        return;
    // Read before hiding, so the description change is announced only when the dot really
    // disappears.
    const bool dotShown = m_tipView->isVisibleTo(this);
    m_tipView->hide();
    if (dotShown)
        QOVAAccessibility::descriptionChanged(this);
    m_itemImageView->setImageName(m_selectedImage);
    m_titleLabel->setTextColor(colorWithString(QStringLiteral("ffffff"), 1.0));
    m_titleLabel->setFont(fontWithSFProDisplay(8, QOVAFontBold));
    m_titleLabel->update();
    m_isSelected = true;
}

// No early return here: every call restyles, which lets the constructor set the starting look with
// it.
void QOVASegmentItem::unSelected()
{
    m_itemImageView->setImageName(m_unSelectedImage);
    m_titleLabel->setTextColor(colorWithString(QStringLiteral("ffffff"), 0.97));
    m_titleLabel->setFont(fontWithSFProDisplay(8, QOVAFontRegular));
    m_titleLabel->update();
    m_isSelected = false;
}

void QOVASegmentItem::showNotification(bool show)
{
    // Compared before setVisible, because after it the two always match.
    const bool changed = show != m_tipView->isVisibleTo(this);
    m_tipView->setVisible(show);
    if (changed)
        QOVAAccessibility::descriptionChanged(this);
}

QString QOVASegmentItem::accessibleText() const
{
    return m_titleLabel->stringValue().trimmed();
}

QString QOVASegmentItem::accessibleDescriptionText() const
{
    return m_tipView->isVisibleTo(this) ? m_notificationText : QString();
}

void QOVASegmentItem::addAccessibleStates(QAccessible::State &state) const
{
    state.selectable = true;
    state.selected = m_isSelected;
}

void QOVASegmentItem::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // The event is accepted whatever the move does, so Left and Right never reach the button's
        // own handling; the predicate limits the group to segments.
        QOVAFocus::moveInGroup(this, event->key(), parentWidget(),
                               [](const QWidget *w) { return qobject_cast<const QOVASegmentItem *>(w) != nullptr; });
        event->accept();
        return;
    }
    QOVAButton::keyPressEvent(event);
}
