/*
 * Draws one sub-tab row of the side menu: a title label and a thin left bar, both made lazily and
 * transparent to the mouse so every press reaches the cell itself. selected() and disSelected()
 * switch the title colour, the bar and the background through applyLook, and also update the
 * cell's accessible selected state. A click is passed to the delegate, if there is one, and the
 * layout is recomputed on every resize.
 */
#include "QOVASubTabCell.h"

#include "QOVAColor.h"
#include "QOVAFont.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>

#include <cmath>

#include "QOVAMenuPalette.h"

using namespace QOVAMenuPalette;

namespace {

constexpr int kTitleLeft = 50;
constexpr int kBarWidth = 4;
constexpr int kBarMinHeight = 36;

} // namespace

QOVASubTabCell::QOVASubTabCell(const QString &title, QWidget *parent)
    : QOVAMenuCell(parent)
{
    setupCellLayout();
    titleView()->setText(title);
}

// The accessors create the subviews, so placeSubviews always finds both present.
void QOVASubTabCell::setupCellLayout()
{
    titleView();
    verticalCellLine();
    placeSubviews();
}

QLabel *QOVASubTabCell::titleView()
{
    if (!m_titleView) {
        m_titleView = new QLabel(this);
        m_titleView->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_titleView->setTextInteractionFlags(Qt::NoTextInteraction);
        m_titleView->setFrameShape(QFrame::NoFrame);
        m_titleView->setAutoFillBackground(false);
        m_titleView->setFont(fontWithSFProDisplay(12, QOVAFontRegular));
        setTextColor(m_titleView, QStringLiteral("666668"));
    }
    return m_titleView;
}

QWidget *QOVASubTabCell::verticalCellLine()
{
    if (!m_verticalCellLine) {
        m_verticalCellLine = new QWidget(this);
        m_verticalCellLine->setAttribute(Qt::WA_TransparentForMouseEvents);
        fill(m_verticalCellLine, QStringLiteral("0277bd"));
        m_verticalCellLine->hide();
    }
    return m_verticalCellLine;
}

void QOVASubTabCell::placeSubviews()
{
    // The title is centred vertically, shifted by kTitleCentreOffset; were the offset 0, a
    // 40-pixel cell with a 15-pixel font gives a top of lround(20 − 7.5) = 13.
    const double titleHeight = QFontMetricsF(titleView()->font()).height();
    const double centre = height() / 2.0;
    titleView()->setGeometry(kTitleLeft, int(std::lround(centre + kTitleCentreOffset - titleHeight / 2.0)),
                             std::max(0, width() - kTitleRightInset - kTitleLeft), int(std::ceil(titleHeight)));
    // The bar never gets shorter than 36 pixels, even in a shorter cell.
    verticalCellLine()->setGeometry(0, 0, kBarWidth, std::max(kBarMinHeight, height()));
}

void QOVASubTabCell::resizeEvent(QResizeEvent *event)
{
    // The base handler runs first, and then the subviews are laid out again for the new size.
    QWidget::resizeEvent(event);
    placeSubviews();
}

void QOVASubTabCell::applyLook(const QString &titleColor, bool barShown, const QString &background)
{
    m_hasLook = true;
    setTextColor(titleView(), titleColor);
    verticalCellLine()->setVisible(barShown);
    fill(this, background);
    update();
}

QString QOVASubTabCell::accessibleText() const
{
    // Trimmed, so padding spaces in the title are not read aloud.
    return m_titleView ? m_titleView->text().trimmed() : QString();
}

void QOVASubTabCell::selected()
{
    setShownSelected(true);
    applyLook(QLatin1String(QOVATextColor::accentOnTint), true, QStringLiteral("f1f1f1"));
}

void QOVASubTabCell::disSelected()
{
    setShownSelected(false);
    applyLook(QStringLiteral("666668"), false, QStringLiteral("fbfbfb"));
}

void QOVASubTabCell::cellClicked()
{
    // With no delegate set, the click changes nothing.
    if (QOVATabSubViewCellDelegate *delegate = m_delegate.get())
        delegate->didSelectedSubViewCell(this);
}
