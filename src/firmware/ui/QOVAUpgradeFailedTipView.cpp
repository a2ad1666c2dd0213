/*
 * Lays a warning icon, a red word-wrapped failure text and a transparent button over one row.
 * showFailedString sets the text and gives the button the same text as its accessible name.
 */
#include "QOVAUpgradeFailedTipView.h"

#include "QOVAAccessibility.h"
#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"

#include <algorithm>

QOVAUpgradeFailedTipView::QOVAUpgradeFailedTipView(QWidget *parent)
    : QWidget(parent)
{
    m_imageView = new QOVAImageView(this);
    m_imageView->setImageName(QStringLiteral("alert crucial"));
    m_textLabel = new QOVALabel(this);
    QFont font = QFont(QStringLiteral("Liberation Sans"));
    font.setPixelSize(12);
    m_textLabel->setFont(font);
    m_textLabel->setTextColor(colorWithString(QStringLiteral("d11b23"), 1.0));
    // No line limit, so the reason wraps at word boundaries over the label's full height.
    m_textLabel->setMaximumNumberOfLines(0);
    m_textLabel->setLineBreakMode(QOVALabel::ByWordWrapping);
    m_tipButton = new QOVAButton(this);
    m_tipButton->setBackgroundColor(Qt::transparent);
    connect(m_tipButton, &QOVAButton::clicked, this, [] { qInfo("1222"); });
    // Tab stops at it as at every clickable: a screen reader meeting it
    // hears the failure it sits on.
}

void QOVAUpgradeFailedTipView::showFailedString(const QString &text)
{
    m_textLabel->setStringValue(text);
    QOVAAccessibility::setName(m_tipButton, text);
}

void QOVAUpgradeFailedTipView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int h = height();
    m_imageView->setGeometry(0, (h - 16) / 2, 16, 16);
    // The icon is 16 square and centred vertically. The text starts at x 24 and is at most 188
    // wide (at width 100 it gets 76). The button covers the rightmost 105 pixels.
    m_textLabel->setGeometry(16 + 8, 0, std::min(188, std::max(0, width() - 16 - 8)), h);
    m_tipButton->setGeometry(width() - 105, 0, 105, h);
}
