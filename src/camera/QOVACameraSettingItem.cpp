/*
 * Makes one row of the image settings window: a title, a slider bound to one setting record, its
 * value as text, and a check box for the record's automatic partner. The constructor sizes the
 * slider from the record, fills the controls through reloadData and only then connects the slider
 * and check box, so the first values shown are never reported. A slider move is rounded to the
 * step, stored in the record, redrawn and passed to the delegate; a check box click flips the
 * partner's auto flag instead.
 */
#include "QOVACameraSettingItem.h"

#include "QOVAAccessibility.h"
#include "QOVAColor.h"
#include "QOVAFocus.h"
#include "QOVAFont.h"
#include "QOVAGeometry.h"
#include "QOVALabel.h"

#include <QCheckBox>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>
#include <limits>

namespace {

// QSlider works in int while records hold qint64, so out-of-range ends are pinned: 3000000000
// becomes 2147483647.
int sliderBound(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QColor itemColor(bool supported, const char *color)
{
    return colorWithString(QLatin1String(supported ? color : "9b9b9b"), 1.0);
}

// A slider that shows the kit's focus ring while the keyboard is in use.
class RingedSlider : public QSlider {
public:
    using QSlider::QSlider;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QSlider::paintEvent(event);
        // The ring goes over the finished slider, and only while QOVAFocus::showsFocus allows it.
        if (!QOVAFocus::showsFocus(this))
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QOVAFocus::drawRing(p, QRectF(rect()), 4, {QColor(Qt::white)});
    }
};

} // namespace

QOVACameraSettingItem::QOVACameraSettingItem(QOVACameraSettingModelRef model, QWidget *parent)
    : QWidget(parent), m_model(std::move(model))
{
    resize(kWidth, kHeight);
    const bool supported = m_model->isSupported();

    m_titleLabel = new QOVALabel(this);
    m_titleLabel->setFont(fontWithSFProDisplay(11, 1));
    m_titleLabel->setAlignment(QOVALabel::AlignRight);
    m_titleLabel->setTextColor(itemColor(supported, "2e2e2e"));
    m_titleLabel->setStringValue(QStringLiteral("%1:").arg(m_model->displayName()));
    qovaSetFrame(m_titleLabel, 0, 0, 140, kHeight);

    m_slider = new RingedSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("slider"));
    m_slider->setTracking(true);
    m_slider->setFocusPolicy(Qt::StrongFocus);
    qovaSetFrame(m_slider, 140 + 24, 2, 140, 20);

    m_valueLabel = new QOVALabel(this);
    m_valueLabel->setFont(fontWithSFProDisplay(10, 1));
    m_valueLabel->setTextColor(itemColor(supported, "2e2e2e"));
    qovaSetFrame(m_valueLabel, 140 + 24 + 140 + 16, 0, 26, kHeight);

    m_checkButton = new QCheckBox(this);
    m_checkButton->setObjectName(QStringLiteral("checkButton"));
    // Read as the control it makes automatic, beside the column's "Auto".
    m_checkButton->setAccessibleName(QStringLiteral("%1 %2").arg(m_model->displayName(), qtTrId("STRING_AUTO")));
    qovaSetFrame(m_checkButton, 140 + 24 + 140 + 16 + 26 + 16, (kHeight - 14) / 2.0, 14, 14);

    {
        const QSignalBlocker block(m_slider);
        // The upper end is max(min, max), so a record with an inverted range gets a slider holding
        // the single value min.
        m_slider->setRange(sliderBound(m_model->minValue()), sliderBound(std::max(m_model->minValue(), m_model->maxValue())));
        // A step of 0 or less becomes 1; the page step equals it, so Page Up and Page Down move by
        // one step too.
        m_slider->setSingleStep(int(std::clamp<qint64>(m_model->stepValue(), 1, std::numeric_limits<int>::max())));
        m_slider->setPageStep(m_slider->singleStep());
    }
    QOVAAccessibility::setLabel(m_slider, m_titleLabel);
    reloadData();
    connect(m_slider, &QSlider::valueChanged, this, &QOVACameraSettingItem::sliderValueChanged);
    connect(m_checkButton, &QCheckBox::clicked, this, &QOVACameraSettingItem::selectAuto);
}

// Rounds to the nearest multiple of the step, halves away from zero, counting multiples from zero
// rather than from minValue: with step 10, 14 gives trunc(19) = 19, then 19 / 10 * 10 = 10, while
// 15 gives 20; with step 2 and minValue 1, 3 gives 4.
qint64 QOVACameraSettingItem::roundedValue(double v, qint64 step, qint64 minValue, qint64 maxValue)
{
    const qint64 s = step > 0 ? step : 1;
    const double half = double(s) / 2.0;
    const double shifted = v > 0 ? std::trunc(v + half) : std::trunc(v - half);
    // Out of the range a 64-bit number holds: the nearest end of the range.
    qint64 n;
    // The negated tests also send a NaN to maxValue; 9.2e18 lies just under the qint64 limit, so
    // the cast below stays in range.
    if (!(shifted < 9.2e18))
        n = maxValue;
    else if (!(shifted > -9.2e18))
        n = minValue;
    else
        n = (qint64(shifted) / s) * s;
    // With an inverted range the result is left unclamped.
    if (maxValue >= minValue)
        n = std::clamp(n, minValue, maxValue);
    return n;
}

bool QOVACameraSettingItem::partnerAutoOn() const
{
    const QOVACameraSettingModelRef partner = m_model->autoModel();
    return partner && partner->isSupported() && partner->canAutoSet();
}

void QOVACameraSettingItem::updateSliderEnabled()
{
    // The slider is usable only for a supported control whose partner is not in automatic mode.
    m_slider->setEnabled(m_model->isSupported() && !partnerAutoOn());
}

void QOVACameraSettingItem::showValue(qint64 value)
{
    // Blocked so that moving the slider here does not re-enter sliderValueChanged; the label shows
    // the full 64-bit value even where the slider is pinned.
    const QSignalBlocker block(m_slider);
    m_slider->setValue(sliderBound(value));
    m_valueLabel->setStringValue(QString::number(value));
}

void QOVACameraSettingItem::reloadData()
{
    showValue(m_model->currentValue());
    const QOVACameraSettingModelRef partner = m_model->autoModel();
    // No partner hides the check box; an unsupported partner leaves it shown, disabled and
    // unchecked.
    if (!partner) {
        m_checkButton->hide();
    } else {
        m_checkButton->show();
        m_checkButton->setEnabled(partner->isSupported());
        m_checkButton->setChecked(partner->isSupported() && partner->canAutoSet());
    }
    updateSliderEnabled();
}

void QOVACameraSettingItem::sliderValueChanged(int value)
{
    // Example with step 10: a drag to 14 stores 10 and showValue snaps the slider back to 10; the
    // record is set before the delegate is called, so it reads the new value.
    const qint64 rounded =
        roundedValue(double(value), m_model->stepValue(), m_model->minValue(), m_model->maxValue());
    m_model->setCurrentValue(rounded);
    showValue(rounded);
    if (m_delegate)
        m_delegate->settingItemValueChanged(this, m_model);
}

void QOVACameraSettingItem::selectAuto(bool checked)
{
    const QOVACameraSettingModelRef partner = m_model->autoModel();
    if (!partner)
        return;
    // clicked comes from the user, not from setChecked in reloadData, so reloading never writes an
    // auto mode.
    partner->setCanAutoSet(checked);
    if (m_delegate)
        m_delegate->settingItemSetAutoMode(this, partner);
    // The slider follows the flag just set, without reading the partner again.
    m_slider->setEnabled(m_model->isSupported() && !checked);
}
