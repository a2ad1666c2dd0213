/*
 * Lays out a fixed-size warning window: an image on the left, a bold title and a description
 * beside it, a two-line solution text below, and a Close button at the bottom right. Each label's
 * height is measured from its own text at a fixed width, and each label below starts from the
 * previous one's bottom. Longer translated texts therefore push the later labels down, while the
 * button stays anchored to the window's corner. Close hides the window and schedules its deletion.
 */
#include "QOVAPowerWarningWindow.h"

#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVAImageView.h"
#include "QOVALabel.h"


#include <cmath>

QOVAPowerWarningWindow::QOVAPowerWarningWindow(double width, double height) : QOVAWindow(width, height)
{
    setObjectName(QStringLiteral("powerWarningWindow"));
    setupUI();
}

void QOVAPowerWarningWindow::setupUI()
{
    // The window size comes as doubles and is rounded once, so the corner arithmetic below uses
    // ints.
    const int width = int(std::lround(windowSize().width()));
    const int height = int(std::lround(windowSize().height()));
    const QFont systemFont = systemFontOfSize(13);

    m_usbImageView = new QOVAImageView(this);
    m_usbImageView->setObjectName(QStringLiteral("usbImageView"));
    m_usbImageView->setImageName(QStringLiteral("GraphicUSB2.0"));
    m_usbImageView->setGeometry(17, 22, 72, 64);

    m_titleLabel = new QOVALabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setFont(fontWithSFProDisplay(14, QOVAFontBold));
    m_titleLabel->setTextColor(colorWithString(QStringLiteral("000000"), 0.85));
    m_titleLabel->setStringValue(qtTrId("STRING_WARNING"));
    // Measured at width 1000 so a short title stays on one line. Two pixels of slack are added to
    // its width.
    const QSizeF titleSize = m_titleLabel->textSize(1000);
    // 100 is the image's left edge 17, plus its width 72, plus an 11-pixel gap. The title and the
    // description both start there.
    const int textLeft = 17 + 72 + 11;
    m_titleLabel->setGeometry(textLeft, 15, int(std::ceil(titleSize.width())) + 2, int(std::ceil(titleSize.height())));

    m_descriptionLabel = new QOVALabel(this);
    m_descriptionLabel->setObjectName(QStringLiteral("descriptionLabel"));
    m_descriptionLabel->setFont(systemFont);
    m_descriptionLabel->setTextColor(colorWithString(QStringLiteral("252525"), 1.0));
    m_descriptionLabel->setStringValue(qtTrId("STRING_VASKO_CHARGE_WARNING_TIP"));
    // A QRect's bottom() is top + height - 1, so adding 1 gives the title's true bottom edge. The
    // description starts 11 pixels below it.
    const int descriptionTop = m_titleLabel->geometry().bottom() + 1 + 11;
    // Height is the text's wrapped height at 290 pixels plus 8 pixels of slack.
    m_descriptionLabel->setGeometry(textLeft, descriptionTop, 290,
                                    int(std::ceil(m_descriptionLabel->textSize(290).height())) + 8);

    m_solutionLabel = new QOVALabel(this);
    m_solutionLabel->setObjectName(QStringLiteral("solutionLabel"));
    m_solutionLabel->setFont(systemFont);
    m_solutionLabel->setTextColor(colorWithString(QStringLiteral("252525"), 1.0));
    m_solutionLabel->setStringValue(QStringLiteral("%1\n%2").arg(qtTrId("STRING_VASKO_CHARGE_WARNING_SOLUTION1"),
                                                                 qtTrId("STRING_VASKO_CHARGE_WARNING_SOLUTION2")));
    const int solutionTop = m_descriptionLabel->geometry().bottom() + 1 + 19;
    // The solution starts at x 34, left of the text column, 19 pixels under the description, and
    // is 352 pixels wide.
    m_solutionLabel->setGeometry(34, solutionTop, 352, int(std::ceil(m_solutionLabel->textSize(352).height())) + 8);

    m_closeButton = new QOVAButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    formatButton(m_closeButton, true, false);
    m_closeButton->setTextString(qtTrId("STRING_CLOSE"));
    setButtonRole(m_closeButton, ButtonRole::Reject);
    m_closeButton->setTextColor(colorWithString(QStringLiteral("000000"), 0.85));
    m_closeButton->setTextFont(fontWithSFProDisplay(14, QOVAFontRegular));
    // The button is never narrower than 67 pixels, and it widens to fit longer text.
    const int buttonWidth = int(std::ceil(qMax(m_closeButton->textLength(), 67.0)));
    // Example: a 300 by 160 window with a 67-pixel button gives x = lround(212.5) = 213 and y =
    // lround(120.5) = 121.
    m_closeButton->setGeometry(int(std::lround(width - 20.5 - buttonWidth)), int(std::lround(height - 20.5 - 19)),
                               buttonWidth, 19);
    connect(m_closeButton, &QOVAButton::clicked, this, [this](QOVAButton *) { closeWarningWindow(); });
}

void QOVAPowerWarningWindow::closeWarningWindow()
{
    close();
    // Deleting later lets the click handler that called this finish before the window is freed.
    deleteLater();
}
