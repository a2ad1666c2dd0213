/*
 * Shows a red banner with a translated tip ending in a support link, sized to the wrapped text.
 * Its close button hides and deletes the banner, then tells the delegate.
 */
#include "QOVAUpgradeTipView.h"

#include "CloseTipButton.h"
#include "HyperlinkTextField.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVAImageView.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QTextDocument>

// The text stops short of the close button rather than running under it.
constexpr int kTextWidth = 820 - 18 - 10 - 16 - 8;

const char *const QOVAUpgradeTipView::kSupportUrl = "https://support.zentaro.example/orvalinde/update";


QOVAUpgradeTipView::QOVAUpgradeTipView(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, colorWithString(QStringLiteral("ffe0e0"), 1.0));
    setPalette(p);

    m_tipLabel = new HyperlinkTextField(this);
    const QString tip = qtTrId("STRING_UPGRADE_APP_TIP") + qtTrId("STRING_UPGRADE_APP_TIP2");
    const QString site = qtTrId("STRING_SUPPORT_SITE");
    // The translated strings are HTML-escaped so characters such as < or & show as text; only the
    // link target goes in raw.
    m_tipLabel->setHtml(
        QStringLiteral("<span style=\"color:#c41c22; font-size:13px\">%1<a href=\"%2\" "
                       "style=\"color:#c41c22; text-decoration:underline\">%3</a></span>")
            .arg(tip.toHtmlEscaped(), QString::fromLatin1(kSupportUrl), site.toHtmlEscaped()));

    m_closeButton = new CloseTipButton(this);
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] { closeTipView(); });
    resize(820, preferredHeight());
}

int QOVAUpgradeTipView::preferredHeight() const
{
    QTextDocument *doc = m_tipLabel->document();
    doc->setTextWidth(kTextWidth);
    // The height of the text wrapped at kTextWidth plus 16, matching the 8-pixel top and bottom
    // margins that resizeEvent gives the text.
    return int(std::ceil(doc->size().height())) + 16;
}

void QOVAUpgradeTipView::closeTipView()
{
    hide();
    setParent(nullptr);
    // deleteLater lets the delegate call below and this click's handler finish before the object
    // goes.
    deleteLater();
    if (m_delegate)
        m_delegate->closeUpgradeTipView();
}

void QOVAUpgradeTipView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_tipLabel->setGeometry(18, 8, kTextWidth, std::max(0, height() - 16));
    // The close button sits 10 from the right edge, centred vertically.
    m_closeButton->setGeometry(width() - 10 - 16, (height() - 16) / 2, 16, 16);
}
