/*
 * Shows a firmware row's finished state: an image at the left and, to its right, a status line
 * over a date, both in the same green. setViewStatus sets the texts, with 0 giving up-to-date and
 * any other value installed, and resizeEvent places all three children.
 */
#include "QOVAFirmwareStatusView.h"

#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"

QOVAFirmwareStatusView::QOVAFirmwareStatusView(QWidget *parent)
    : QWidget(parent)
{
    m_statusImageView = new QOVAImageView(this);
    m_statusImageView->setImageName(QStringLiteral("update_successful"));
    const QColor green = colorWithString(QStringLiteral("2a5e0f"), 1.0);
    m_statusLabel = new QOVALabel(this);
    m_statusLabel->setFont(fontWithSFProDisplay(12, QOVAFontBoldItalic));
    m_statusLabel->setTextColor(green);
    m_timeLabel = new QOVALabel(this);
    // The date at a size whose strokes reach their colour (drawn at 8 they
    // covered too little of a pixel to read at 4.5:1).
    m_timeLabel->setFont(fontWithSFProDisplay(11, QOVAFontRegular));
    m_timeLabel->setTextColor(green);
}

void QOVAFirmwareStatusView::setViewStatus(qint64 status, const QString &updateTime)
{
    m_statusLabel->setStringValue(status == 0 ? qtTrId("STRING_UP_TO_DATE") : qtTrId("STRING_INSTALLED"));
    m_timeLabel->setStringValue(updateTime);
}

void QOVAFirmwareStatusView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int h = height();
    // The 20-pixel image is centred vertically: at a height of 36 it starts at 8.
    m_statusImageView->setGeometry(0, (h - 20) / 2, 20, 20);
    const int left = 30;
    const int statusHeight = 16;
    m_statusLabel->setGeometry(left, 0, width() - left, statusHeight);
    // The date takes all the height below the 16-pixel status line, so at a height of 36 it gets
    // 20.
    m_timeLabel->setGeometry(left, statusHeight, width() - left, h - statusHeight);
}
