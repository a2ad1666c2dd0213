/*
 * Builds a fixed white status panel with a device image, a large name, a hidden battery readout,
 * and title/value rows for name, firmware version, serial number and reference. setupUI creates
 * every widget once. layoutUI then derives each position from the text heights of the fonts in
 * use, and resizeEvent repeats layoutUI so the image stays anchored to the right edge.
 */
#include "QOVAStatusView.h"

#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"

#include <QPainter>
#include <QPaintEvent>

#include <cmath>

QOVAStatusView::QOVAStatusView(QWidget *parent) : QWidget(parent)
{
    // The size is set before setupUI, because layoutUI reads width() to place the device image.
    resize(619, 544);
    setupUI();
}

QOVALabel *QOVAStatusView::makeLabel(const QString &name, int fontType, double size)
{
    // Each label is made a child of this view, so Qt deletes it along with the view.
    auto *label = new QOVALabel(this);
    label->setObjectName(name);
    label->setFont(fontWithSFProDisplay(size, fontType));
    return label;
}

void QOVAStatusView::setupUI()
{
    m_deviceImage = new QOVAImageView(this);
    m_deviceImage->setObjectName(QStringLiteral("deviceImage"));
    m_deviceNameBig = makeLabel(QStringLiteral("deviceNameBig"), QOVAFontBoldItalic, 18);
    m_deviceNameBig->setMaximumNumberOfLines(1);
    m_batteryLabel = makeLabel(QStringLiteral("batteryLabel"), QOVAFontRegular, 10);
    // A placeholder text, so the hidden battery label still has a measurable size when layoutUI
    // runs.
    m_batteryLabel->setStringValue(QStringLiteral("100%"));
    m_batteryLabel->setTextColor(Qt::black);
    m_deviceBatteryIcon = new QOVAImageView(this);
    m_deviceBatteryIcon->setObjectName(QStringLiteral("deviceBatteryIcon"));
    m_deviceNameTitle = makeLabel(QStringLiteral("deviceNameTitle"), QOVAFontBoldItalic, 12);
    m_deviceNameTitle->setStringValue(qtTrId("STRING_DEVICE_NAME"));
    // Value labels use font type 0 and the title labels use the bold italic type; both are at size
    // 12, so a row's height measured from a title also fits its value.
    m_deviceName = makeLabel(QStringLiteral("deviceName"), 0, 12);
    m_deviceName->setMaximumNumberOfLines(1);
    m_softwareVersionTitle = makeLabel(QStringLiteral("softwareVersionTitle"), QOVAFontBoldItalic, 12);
    m_softwareVersionTitle->setStringValue(qtTrId("STRING_FIRMWARE_VERSION"));
    m_softwareVersion = makeLabel(QStringLiteral("softwareVersion"), 0, 12);
    m_serialNumberTitleLabel = makeLabel(QStringLiteral("serialNumberTitleLabel"), QOVAFontBoldItalic, 12);
    m_serialNumberTitleLabel->setStringValue(qtTrId("STRING_SERIAL_NUMBER"));
    m_serialNumberLabel = makeLabel(QStringLiteral("serialNumberLabel"), 0, 12);
    m_referenceTitleLabel = makeLabel(QStringLiteral("referenceTitleLabel"), QOVAFontBoldItalic, 12);
    m_referenceTitleLabel->setStringValue(qtTrId("STRING_REFERENCE"));
    m_referenceLabel = makeLabel(QStringLiteral("referenceLabel"), 0, 12);
    m_referenceLabel->setTextColor(colorWithString(QStringLiteral("#2d7baa"), 1.0));
    // Character wrapping is limited to one line, so a long reference text is cut at a character
    // boundary instead of wrapping under the next row.
    m_referenceLabel->setLineBreakMode(QOVALabel::ByCharWrapping);
    m_referenceLabel->setMaximumNumberOfLines(1);

    // The battery label and icon are still positioned by layoutUI; they are only hidden.
    m_batteryLabel->hide();
    m_deviceBatteryIcon->hide();
    // layoutUI dereferences every widget made above, so it must run after all of them exist.
    layoutUI();
}

void QOVAStatusView::layoutUI()
{
    // Heights follow the texts (one line of each font).
    auto lineHeight = [](QOVALabel *label) { return int(std::ceil(label->textSize(1000).height())); };
    // The image is 160 pixels square, 16 from the top and 24 from the right edge: at width 619 its
    // left edge is at 435.
    m_deviceImage->setGeometry(width() - 24 - 160, 16, 160, 160);
    m_deviceNameBig->setGeometry(36, 30, 430, qMax(lineHeight(m_deviceNameBig), 22));
    // The name's top plus its height: with a 22-pixel line, 30 + 22 = 52.
    const int bigBottom = m_deviceNameBig->geometry().bottom() + 1;

    const QSizeF battery = m_batteryLabel->textSize(1000);
    m_batteryLabel->setGeometry(36, bigBottom + 13, int(std::ceil(battery.width())) + 2,
                                int(std::ceil(battery.height())));
    // The icon sits 8 pixels right of the battery text, and its 24-pixel height is centred on the
    // text's centre line.
    m_deviceBatteryIcon->setGeometry(m_batteryLabel->geometry().right() + 1 + 8,
                                     m_batteryLabel->geometry().center().y() - 12, 24, 24);

    const int rowHeight = qMax(lineHeight(m_deviceNameTitle), 15);
    // Rows start 41 pixels under the big name and step by rowHeight + 10. With bigBottom 52 and a
    // 15-pixel row, the rows are at 93, 118 and 143, and the reference row is at 168.
    int top = bigBottom + 41;
    for (auto [title, value] : {std::pair{m_deviceNameTitle, m_deviceName},
                                std::pair{m_softwareVersionTitle, m_softwareVersion},
                                std::pair{m_serialNumberTitleLabel, m_serialNumberLabel}}) {
        title->setGeometry(36, top, 112, rowHeight);
        // The value column starts at 172: the 36 margin, the 112-wide title, and a 24-pixel gap.
        value->setGeometry(36 + 112 + 24, top, 178, rowHeight);
        top += rowHeight + 10;
    }
    m_referenceTitleLabel->setGeometry(36, top, 112, rowHeight);
    const QSizeF reference = m_referenceLabel->textSize(1000);
    // Unlike the other values, the reference label's width follows its current text, so it is only
    // as wide as the link.
    m_referenceLabel->setGeometry(36 + 112 + 24, top, int(std::ceil(reference.width())) + 2, rowHeight);
}

void QOVAStatusView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The base class handles the event first; then the layout is redone for the new width.
    layoutUI();
}

void QOVAStatusView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Only the region being repainted is filled white; the child widgets draw themselves on top.
    painter.fillRect(event->rect(), Qt::white);
}
