/*
 * Draws one group header of the side menu: an icon and a title, created on first use, placed again
 * on each resize, over a background colour that paintEvent fills itself. The menu drives selection
 * from outside: selected() and disSelected() swap the title colour, the painted background and the
 * icon between the model's two image names through applyLook. Clicks reach cellClicked from the
 * base class and go on to the weakly held delegate, which decides what becomes selected. With no
 * model the icon gets an empty image name and the title stays empty.
 */
#include "QOVATabCell.h"

#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVAImageView.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "QOVAMenuPalette.h"

using namespace QOVAMenuPalette;

namespace {

// Horizontal layout in pixels: the icon sits at x 12 and is 20 square, and the title starts 12
// past the icon's right edge, at x 44.
constexpr int kIconLeft = 12;
constexpr int kIconSize = 20;
constexpr int kTitleGap = 12;

} // namespace

QOVATabCell::QOVATabCell(const QOVATabControlModelRef &model, QWidget *parent)
    : QOVAMenuCell(parent)
    , m_tabControlModel(model)
{
    setupUI();
}

void QOVATabCell::setupUI()
{
    // Both accessors are called only to create their child, so the icon and title exist before
    // placeSubviews positions them.
    imageView();
    titleView();
    // The painted colour and the palette's Window colour are set to the same value, so the
    // auto-filled background and paintEvent's fill agree before any selection.
    setEffectBackgroundColor(colorWithString(QStringLiteral("fbfbfb"), 1.0));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colorWithString(QStringLiteral("fbfbfb"), 1.0));
    setPalette(palette);
    placeSubviews();
}

QOVAImageView *QOVATabCell::imageView()
{
    // Built once; it starts on the model's deselected image, the same one disSelected restores.
    if (!m_imageView) {
        m_imageView = new QOVAImageView(this);
        if (m_tabControlModel)
            m_imageView->setImageName(m_tabControlModel->disSelectedImageName);
    }
    return m_imageView;
}

QLabel *QOVATabCell::titleView()
{
    if (!m_titleView) {
        m_titleView = new QLabel(this);
        // Mouse events pass through the label, so a press on the title still counts as a press on
        // the cell.
        m_titleView->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_titleView->setTextInteractionFlags(Qt::NoTextInteraction);
        m_titleView->setFrameShape(QFrame::NoFrame);
        m_titleView->setAutoFillBackground(false);
        m_titleView->setFont(fontWithSFProDisplay(14, QOVAFontRegular));
        setTextColor(m_titleView, QStringLiteral("666668"));
        if (m_tabControlModel)
            m_titleView->setText(m_tabControlModel->title);
    }
    return m_titleView;
}

void QOVATabCell::placeSubviews()
{
    // For a 44-pixel-high cell the centre is 22 and the icon's y is round(22 - 10) = 12. The title
    // is as tall as the font's line height, rounded up so no text is clipped, and its width is
    // clamped at 0 on a very narrow cell.
    const double centre = height() / 2.0;
    imageView()->setGeometry(kIconLeft, int(std::lround(centre - kIconSize / 2.0)), kIconSize, kIconSize);
    const double titleHeight = QFontMetricsF(titleView()->font()).height();
    const int left = kIconLeft + kIconSize + kTitleGap;
    const int width = std::max(0, this->width() - kTitleRightInset - left);
    titleView()->setGeometry(left, int(std::lround(centre + kTitleCentreOffset - titleHeight / 2.0)), width,
                             int(std::ceil(titleHeight)));
}

void QOVATabCell::resizeEvent(QResizeEvent *event)
{
    // The base handler runs first, then the children follow the new size.
    QWidget::resizeEvent(event);
    placeSubviews();
}

void QOVATabCell::setEffectBackgroundColor(const QColor &color)
{
    // paintEvent fills with this stored colour rather than the palette, so changing it needs a
    // repaint.
    m_effectBackgroundColor = color;
    update();
}

void QOVATabCell::applyLook(const QString &titleColor, const QString &background, const QString &imageName)
{
    // Title colour, painted background (parsed at full opacity) and icon always change together.
    setTextColor(titleView(), titleColor);
    setEffectBackgroundColor(colorWithString(background, 1.0));
    imageView()->setImageName(imageName);
    update();
}

void QOVATabCell::selected()
{
    // An empty image name when there is no model.
    const QString image = m_tabControlModel ? m_tabControlModel->selectedImageName : QString();
    // Only the status header shows its selection by colour; the others show
    // it by their icon alone.
    setShownSelected(true);
    if (m_tag == 0)
        applyLook(QLatin1String(QOVATextColor::accentOnTint), QStringLiteral("F1F1F1"), image);
    else
        applyLook(QStringLiteral("666668"), QStringLiteral("fbfbfb"), image);
}

void QOVATabCell::disSelected()
{
    // The deselected look is the same for every tag.
    setShownSelected(false);
    applyLook(QStringLiteral("666668"), QStringLiteral("fbfbfb"),
              m_tabControlModel ? m_tabControlModel->disSelectedImageName : QString());
}

void QOVATabCell::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    // Only the damaged rectangle is filled; the focus ring is drawn after the fill so it stays on
    // top.
    painter.fillRect(event->rect(), m_effectBackgroundColor);
    drawFocus(painter);
}

QString QOVATabCell::accessibleText() const
{
    // The menu's type-ahead search compares against this, trimmed so leading spaces don't block a
    // match.
    return m_titleView ? m_titleView->text().trimmed() : QString();
}

void QOVATabCell::cellClicked()
{
    // If the delegate is gone the click is dropped.
    if (QOVATabCellDelegate *delegate = m_delegate.get())
        delegate->didSelectedCell(this);
}
