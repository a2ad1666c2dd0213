/*
 * Builds and lays out a group head made of a one-line title label, an Update All text button, a
 * refresh button and a one-pixel separator, all on a white background. setDeviceCount sets the
 * title and the buttons' accessible names and then lays the views out again. A resize also lays
 * them out again, keeping fixed margins from the widget's edges. Clicks pass through
 * updateAllDevices and refreshStatus to the delegate, which is optional and receives this header
 * so it can tell groups apart.
 */
#include "QOVAFirmwareListHeader.h"

#include "QOVAAccessibility.h"
#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QVariantAnimation>

#include <algorithm>

QOVAFirmwareListHeader::QOVAFirmwareListHeader(QWidget *parent)
    : QWidget(parent)
{
    // Without auto-fill, the white Window colour set below would not be painted behind the
    // children.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    m_titleLabel = new QOVALabel(this);
    m_titleLabel->setFont(fontWithSFProDisplay(14, QOVAFontRegular));
    m_titleLabel->setTextColor(colorWithString(QStringLiteral("2e2e2e"), 1.0));
    m_titleLabel->setMaximumNumberOfLines(1);

    m_updateButton = new QOVAButton(this);
    m_updateButton->setTextString(qtTrId("STRING_UPDATE_ALL"));
    m_updateButton->setTextFont(fontWithSFProDisplay(12, QOVAFontRegular));
    m_updateButton->setTextColor(colorWithString(QStringLiteral("0277bd"), 1.0));
    connect(m_updateButton, &QOVAButton::clicked, this, [this] { updateAllDevices(); });

    m_refreshButton = new QOVARefreshButton(this);
    m_refreshButton->setAccessibleName(qtTrId("STRING_CHECK_AGAIN"));
    connect(m_refreshButton, &QAbstractButton::clicked, this, [this] { refreshStatus(); });

    m_separateLine = new QWidget(this);
    m_separateLine->setAutoFillBackground(true);
    QPalette lp = m_separateLine->palette();
    lp.setColor(QPalette::Window, colorWithString(QStringLiteral("cbcbcb"), 1.0));
    m_separateLine->setPalette(lp);

    // The default size of 820 by 52 gives the first layout real dimensions before any parent
    // resizes the header.
    resize(820, 52);
    layoutViews();
}

void QOVAFirmwareListHeader::setDeviceCount(qint64 count, const QString &productName)
{
    // Any other count, 0 included, appends the count directly: "Camera" with 3 gives "Camera(3)"
    // and shows Update All.
    if (count == 1) {
        m_titleLabel->setStringValue(productName);
        m_updateButton->setHidden(true);
    } else {
        m_titleLabel->setStringValue(QStringLiteral("%1(%2)").arg(productName).arg(count));
        m_updateButton->setHidden(false);
    }
    // Each group has these two: a screen reader hears whose they are (told
    // only when it changes: the list is shown anew many times an update).
    QOVAAccessibility::setName(m_refreshButton,
                               qtTrId("STRING_ACTION_FOR_DEVICE").arg(qtTrId("STRING_CHECK_AGAIN"), productName));
    QOVAAccessibility::setName(m_updateButton,
                               qtTrId("STRING_ACTION_FOR_DEVICE").arg(qtTrId("STRING_UPDATE_ALL"), productName));
    layoutViews();
}

void QOVAFirmwareListHeader::setUpdateDisabled(bool disabled)
{
    m_updateButton->setDisabled(disabled);
}

void QOVAFirmwareListHeader::setUpdateButtonHidden(bool hidden)
{
    m_updateButton->setHidden(hidden);
}

void QOVAFirmwareListHeader::updateAllDevices()
{
    // The disabled check is made here as well, so a direct call while updates are disabled does
    // nothing.
    if (m_updateButton->disabled())
        return;
    if (m_delegate)
        m_delegate->updateAllDevices(this);
}

void QOVAFirmwareListHeader::refreshStatus()
{
    // The spin is shown even when no delegate is set.
    m_refreshButton->spin();
    if (m_delegate)
        m_delegate->refreshStatus(this);
}

void QOVAFirmwareListHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutViews();
}

// Positions everything from the current size. At 820 by 52, the update button at its minimum width
// of 98 sits at x 648, y 18, the 12-pixel refresh button sits at x 755, y 20, and the separator
// spans x 44 to 776 at y 50.
void QOVAFirmwareListHeader::layoutViews()
{
    const int w = width();
    const int h = height();
    // The title is measured with 600 as the width passed to textSize and is given two pixels
    // beyond its measured width, centred vertically at a left margin of 44.
    const QSizeF title = m_titleLabel->textSize(600);
    const int titleHeight = int(std::ceil(title.height()));
    m_titleLabel->setGeometry(44, (h - titleHeight) / 2, int(std::ceil(title.width())) + 2, titleHeight);
    // The button is at least 98 pixels wide, or wider when its text needs more, and its right edge
    // stays 74 pixels from the header's right side.
    const int buttonWidth = std::max(98, int(std::ceil(m_updateButton->textLength())));
    m_updateButton->setGeometry(w - 74 - buttonWidth, (h - 16) / 2, buttonWidth, 16);
    m_refreshButton->setGeometry(w - 53 - 12, (h - 12) / 2, 12, 12);
    m_separateLine->setGeometry(44, h - 1 - 1, w - 88, 1);
}
