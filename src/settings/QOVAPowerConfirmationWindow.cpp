/*
 * Builds a confirmation window with a bold title, a wrapped description and one Close button, all
 * sized from windowSize() when the window is constructed. Nothing lays the views out again later,
 * so a different size after construction leaves them where they were placed. A click on Close
 * calls close() on the window.
 */
#include "QOVAPowerConfirmationWindow.h"

#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVALabel.h"


#include <cmath>

QOVAPowerConfirmationWindow::QOVAPowerConfirmationWindow(double width, double height)
    : QOVAWindow(width, height)
{
    setObjectName(QStringLiteral("powerConfirmationWindow"));
    setupConfirmationUI();
}

void QOVAPowerConfirmationWindow::setupConfirmationUI()
{
    const int width = int(std::lround(windowSize().width()));
    const int height = int(std::lround(windowSize().height()));

    // Geometry bottom() is the last pixel row, so each "+ 1" places the next view on the first
    // free row below the view above it.
    m_titleLabel = new QOVALabel(this);
    m_titleLabel->setFont(fontWithSFProDisplay(14, QOVAFontBold));
    m_titleLabel->setTextColor(colorWithString(QStringLiteral("000000"), 0.85));
    m_titleLabel->setStringValue(qtTrId("STRING_RESTART_DEVICE"));
    // The title is measured unwrapped up to 1000 wide, and 2 is added to the rounded-up width.
    const QSizeF titleSize = m_titleLabel->textSize(1000);
    m_titleLabel->setGeometry(32, 27, int(std::ceil(titleSize.width())) + 2, int(std::ceil(titleSize.height())));

    m_descriptionLabel = new QOVALabel(this);
    m_descriptionLabel->setFont(systemFontOfSize(13));
    m_descriptionLabel->setTextColor(colorWithString(QStringLiteral("252525"), 1.0));
    m_descriptionLabel->setStringValue(qtTrId("STRING_VASKO_USB_INJECTOR"));
    m_descriptionLabel->setGeometry(32, m_titleLabel->geometry().bottom() + 1 + 16, 360,
                                    int(std::ceil(m_descriptionLabel->textSize(360).height())));

    m_closeButton = new QOVAButton(this);
    formatButton(m_closeButton, true, false);
    m_closeButton->setTextString(qtTrId("STRING_CLOSE"));
    setButtonRole(m_closeButton, ButtonRole::Reject);
    m_closeButton->setTextColor(colorWithString(QStringLiteral("000000"), 0.85));
    m_closeButton->setTextFont(fontWithSFProDisplay(14, QOVAFontRegular));
    // The button is never narrower than 67. It sits 20.5 from the right and bottom edges, rounded
    // with lround: at 420 x 170 with width 67, x = lround(332.5) = 333 and y = lround(130.5) =
    // 131.
    const int buttonWidth = int(std::ceil(qMax(m_closeButton->textLength(), 67.0)));
    m_closeButton->setGeometry(int(std::lround(width - 20.5 - buttonWidth)), int(std::lround(height - 20.5 - 19)),
                               buttonWidth, 19);
    // The clicked signal's button argument is ignored.
    connect(m_closeButton, &QOVAButton::clicked, this, [this](QOVAButton *) { closeWarningWindow(); });
}

void QOVAPowerConfirmationWindow::closeWarningWindow()
{
    close();
}
