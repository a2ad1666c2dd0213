/*
 * Draws one labelled level meter: a caption on the left, a rounded bar to its right, and the scale
 * texts standing on the bar, spread evenly from its left end to its right. The owner feeds values
 * through updateIndicator, which clamps them to a range built from the first and last scale
 * entries and repaints only on a change. The bar reads the value back from its owner as it paints.
 */
#include "QOVAAudioIndicatorView.h"

#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVALabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int kMeterCaptionWidth = 130;
constexpr int kMeterBarWidth = 200;
constexpr int kMeterBarHeight = 8;
constexpr int kMeterBarBottomInset = 11;

// The level bar: a rounded grey track filled from the left in the accent
// colour up to the value's share of the range.
class MeterLevelBar final : public QWidget {
public:
    // Holds the owner only to read its range and value while painting; clicks pass through the bar
    // to whatever lies under it.
    MeterLevelBar(QOVAAudioIndicatorView *owner, QWidget *parent) : QWidget(parent), m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel so the one-pixel outline lands on whole pixels.
        const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = track.height() / 2;
        p.setPen(colorWithString(QStringLiteral("c9c9c9"), 1.0));
        p.setBrush(colorWithString(QStringLiteral("ececec"), 1.0));
        p.drawRoundedRect(track, radius, radius);
        const double span = m_owner->maxValue() - m_owner->minValue();
        // An empty range (both ends equal, as with no scale entries) gives a share of 0, so only
        // the track is drawn. Example: range -40 to 0 and value -10 give 30/40 = 0.75 of the
        // width.
        const double share = span > 0 ? (m_owner->doubleValue() - m_owner->minValue()) / span : 0;
        if (share <= 0)
            return;
        QPainterPath clip;
        clip.addRoundedRect(track, radius, radius);
        // The fill is clipped to the rounded track so its ends stay rounded; a share above 1 is
        // cut to the full width.
        p.setClipPath(clip);
        p.setPen(Qt::NoPen);
        p.setBrush(colorWithString(QStringLiteral("0277bd"), 1.0));
        p.drawRect(QRectF(track.left(), track.top(), track.width() * std::min(share, 1.0), track.height()));
    }

private:
    QOVAAudioIndicatorView *m_owner;
};

} // namespace

QOVAAudioIndicatorView::QOVAAudioIndicatorView(const QRect &frame, const QStringList &scaleArray, QWidget *parent)
    : QWidget(parent)
    , m_scaleArray(scaleArray)
{
    setGeometry(frame);
    setupUI();
}

void QOVAAudioIndicatorView::setupUI()
{
    const int h = height();
    m_indicatorLabel = new QOVALabel(this);
    m_indicatorLabel->setFont(fontWithSFProDisplay(13, QOVAFontRegular));
    m_indicatorLabel->setGeometry(0, h - 36, kMeterCaptionWidth, 36);

    // Each end is its scale text's number less 20, so the scale -20 to 20 gives a range of -40 to
    // 0; a text that is no number counts as 0. The value starts at the low end, so the bar starts
    // empty.
    m_minValue = m_scaleArray.isEmpty() ? -20 : m_scaleArray.first().toInt() - 20;
    m_maxValue = m_scaleArray.isEmpty() ? -20 : m_scaleArray.last().toInt() - 20;
    m_value = m_minValue;
    m_indicator = new MeterLevelBar(this, this);
    const int barTop = h - kMeterBarBottomInset - kMeterBarHeight;
    m_indicator->setGeometry(kMeterCaptionWidth, barTop, kMeterBarWidth, kMeterBarHeight);

    const int count = int(m_scaleArray.size());
    // Gap between scale marks: five texts on the 200-wide bar give 200/4 = 50; a single text gets
    // none.
    const int spacing = count > 1 ? int(float(kMeterBarWidth) / float(count - 1)) : 0;
    const QFont scaleFont = fontWithSFProDisplay(10, QOVAFontRegular);
    // Each scale text stands on the bar in a label that holds its line
    // whole: a label draws its line 2 points above its middle, so it is
    // 4 taller than the line (a 12-point label cut the figures' tops off).
    const int scaleHeight = int(std::ceil(QFontMetricsF(scaleFont).lineSpacing())) + 4;
    for (int i = 0; i < count; ++i) {
        auto *label = new QOVALabel(this);
        label->setFont(scaleFont);
        label->setTextColor(colorWithString(QLatin1String(QOVATextColor::secondary), 1.0));
        label->setStringValue(m_scaleArray[i]);
        const int width = int(std::ceil(label->textSize(1000).width())) + 2;
        // Texts centre on their mark, but the first is pinned to the bar's left end and the last
        // ends at its right end, so neither hangs past the bar.
        int x = kMeterCaptionWidth + i * spacing - width / 2;
        if (i == 0)
            x = kMeterCaptionWidth;
        else if (i == count - 1)
            x = kMeterCaptionWidth + kMeterBarWidth - width;
        label->setGeometry(x, barTop - scaleHeight, width, scaleHeight);
        m_scaleLabels << label;
    }
}

void QOVAAudioIndicatorView::updateIndicator(double value)
{
    // NaN would fail every comparison below, so it is taken as the low end.
    if (std::isnan(value))
        value = m_minValue;
    if (value > m_maxValue)
        value = m_maxValue;
    if (value < m_minValue)
        value = m_minValue;
    // An unchanged value, including one clamped to the same end, asks for no repaint.
    if (value == m_value)
        return;
    m_value = value;
    m_indicator->update();
}
