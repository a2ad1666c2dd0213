/*
 * Builds a fixed-size dialog showing a bold title, the five translated name rules one per line and
 * a Close button, all placed once at construction from their measured text. Close lifts the page
 * dimming, hides the window and schedules its deletion.
 */
#include "QOVANameRuleWindow.h"

#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVALabel.h"

#include "QOVAShell.h"

#include <QStringList>
#include <QtMath>

#include <algorithm>

QOVANameRuleWindow::QOVANameRuleWindow(double width, double height)
    : QOVAWindow(width, height)
{
    setupUI();
}

QString QOVANameRuleWindow::ruleText()
{
    // The rules are joined by line feeds with none after the last, so the rule label measures
    // exactly five lines.
    return QStringList{qtTrId("STRING_TIP_VASKO_NAME_RULE_1"), qtTrId("STRING_TIP_VASKO_NAME_RULE_2"),
                       qtTrId("STRING_TIP_VASKO_NAME_RULE_3"), qtTrId("STRING_TIP_VASKO_NAME_RULE_4"),
                       qtTrId("STRING_TIP_VASKO_NAME_RULE_5")}
        .join(QLatin1Char('\n'));
}

void QOVANameRuleWindow::setupUI()
{
    m_titleLabel = new QOVALabel(this);
    m_titleLabel->setFont(fontWithSFProDisplay(14, QOVAFontBold));
    m_titleLabel->setTextColor(colorWithString(QStringLiteral("000000"), 0.85));
    m_titleLabel->setStringValue(qtTrId("STRING_NAME_RULE"));
    m_titleLabel->setToolTip(QString());

    m_describeLabel = new QOVALabel(this);
    m_describeLabel->setFont(fontWithSFProDisplay(13, QOVAFontRegular));
    m_describeLabel->setTextColor(colorWithString(QStringLiteral("252525"), 1.0));
    m_describeLabel->setStringValue(ruleText());
    m_describeLabel->setToolTip(QString());

    m_closeButton = new QOVAButton(this);
    m_closeButton->setTextString(qtTrId("STRING_CLOSE"));
    setButtonRole(m_closeButton, ButtonRole::Reject);
    QOVAWindow::formatButton(m_closeButton, true, false);
    m_closeButton->setTextColor(colorWithString(QStringLiteral("000000"), 0.85));
    connect(m_closeButton, &QOVAButton::clicked, this, [this] { closeWindow(); });

    // Title and rules as large as their text, from the top left; Close in
    // the bottom right corner.
    const QSize title = m_titleLabel->sizeHint();
    m_titleLabel->setGeometry(37, 17, title.width(), title.height());
    const QSizeF rules = m_describeLabel->textSize(1000);
    // The rules start 13 below the title's bottom, with the rounded-up text width plus 2.
    m_describeLabel->setGeometry(37, 17 + title.height() + 13, qCeil(rules.width()) + 2, qCeil(rules.height()));
    // Close is at least 67 wide and sits 20.5 in from the right and bottom edges: in a 420 by 210
    // window with a 67-wide button its box starts at 332.5, 170.5 before conversion to whole
    // pixels.
    const double closeWidth = std::max(m_closeButton->textLength(), 67.0);
    const QSizeF size = windowSize();
    m_closeButton->setGeometry(QRectF(size.width() - 20.5 - closeWidth, size.height() - 20.5 - 19, closeWidth, 19)
                                   .toRect());
}

void QOVANameRuleWindow::closeWindow()
{
    // The page is usable again before the window goes; nobody else holds
    // the window, so it goes for good.
    if (QOVAShell *shell = QOVAShell::current())
        shell->dimPage(false);
    hide();
    // deleteLater rather than delete, so the click handler that called here returns before the
    // window is destroyed.
    deleteLater();
}
