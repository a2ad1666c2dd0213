/*
 * Builds the warning dialog's title, two paragraphs and two buttons, and lays them out from the
 * top down. On show it grows the window by however much the two paragraphs run past their minimum
 * heights. A click on either button goes through closeSFB or closeOrvaLinde to delegateSenderTag,
 * which hands that button's tag, 101 or 100, to the window delegate. paintEvent fills the
 * background white and draws a one-pixel grey border.
 */
#include "QOVASFBWindow.h"

#include "QOVASFBWindowDelegate.h"

#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVALabel.h"
#include "QOVAShell.h"

#include <QPainter>

#include <cmath>

namespace {
// The paragraphs' width, which is also the width caculateStringHeight measures at.
constexpr double kTextWidth = 350;
// The least heights the two paragraphs are given, however short their texts are.
constexpr double kInformationMin = 40;
constexpr double kInformation2Min = 48;
}

QOVASFBWindow::QOVASFBWindow(double width, double height)
    : QOVADialog(QOVAShell::parentWindow())
    , m_windowSize(width, height)
{
    resize(qRound(width), qRound(height));
    // Both choices quit a program: neither is chosen by Return or Escape
    // (neither has a role).

    m_warningLabel = new QOVALabel(this);
    m_warningLabel->setFont(fontWithSFProDisplay(14, QOVAFontBold));
    m_warningLabel->setTextColor(colorWithString(QStringLiteral("000000"), 1.0));
    m_warningLabel->setStringValue(qtTrId("STRING_WARNING"));

    m_informationLabel = new QOVALabel(this);
    m_informationLabel->setFont(fontWithSFProDisplay(14, QOVAFontRegular));
    m_informationLabel->setTextColor(colorWithString(QStringLiteral("252525"), 1.0));
    m_informationLabel->setStringValue(qtTrId("STRING_SFB_WARNING"));

    m_informationLabel2 = new QOVALabel(this);
    m_informationLabel2->setFont(fontWithSFProDisplay(14, QOVAFontRegular));
    m_informationLabel2->setTextColor(colorWithString(QStringLiteral("252525"), 1.0));
    m_informationLabel2->setStringValue(qtTrId("STRING_SFB_WARNING_TIP"));

    m_closeButton1 = new QOVAButton(this);
    m_closeButton1->setQovaButtonType(0);
    m_closeButton1->hiddenImage(true);
    m_closeButton1->setTextString(qtTrId("STRING_CLOSE_SFB"));
    // These tags are what the delegate receives: 101 from the first button and 100 from the
    // second.
    m_closeButton1->setTag(101);
    connect(m_closeButton1, &QOVAButton::clicked, this, [this] { closeSFB(); });

    m_closeButton2 = new QOVAButton(this);
    m_closeButton2->setQovaButtonType(0);
    m_closeButton2->hiddenImage(true);
    m_closeButton2->setTextString(qtTrId("STRING_CLOSE_ORVALINDE"));
    m_closeButton2->setTag(100);
    connect(m_closeButton2, &QOVAButton::clicked, this, [this] { closeOrvaLinde(); });

    layoutContent();
}

double QOVASFBWindow::caculateStringHeight(const QString &text)
{
    // An empty text is 0 high, and no probe label is built for it.
    if (text.isEmpty())
        return 0;
    // A throwaway label in the paragraphs' font, used only to measure wrapped text at kTextWidth.
    QOVALabel probe;
    probe.setFont(fontWithSFProDisplay(14, QOVAFontRegular));
    probe.setTextString(text);
    return probe.textSize(kTextWidth).height();
}

void QOVASFBWindow::layoutContent()
{
    // From the top: the title, 12 below it the first paragraph (at least 40
    // high), 5 below that the second (at least 48), 20 below that the first
    // choice and 13 below it the second, both centred and at least 296 wide.
    const int left = 37;
    const QSize warning = m_warningLabel->sizeHint();
    m_warningLabel->setGeometry(left, 20, std::max(warning.width(), 0), std::max(warning.height(), 0));
    const int info1 = int(std::ceil(std::max(kInformationMin,
                                             caculateStringHeight(m_informationLabel->stringValue()))));
    // QRect::bottom() is the last row inside the rectangle, so + 1 is the first row below it. For
    // example, a title at y 20 that is 17 high has bottom 36, which puts the paragraph at 49.
    m_informationLabel->setGeometry(left, m_warningLabel->geometry().bottom() + 1 + 12, int(kTextWidth), info1);
    const int info2 = int(std::ceil(std::max(kInformation2Min,
                                             caculateStringHeight(m_informationLabel2->stringValue()))));
    m_informationLabel2->setGeometry(left, m_informationLabel->geometry().bottom() + 1 + 5, int(kTextWidth), info2);
    // The button is at least 296 wide, wider when its text is longer, and centred with integer
    // division.
    const int w1 = std::max(296, int(std::ceil(m_closeButton1->textLength())));
    m_closeButton1->setGeometry((width() - w1) / 2, m_informationLabel2->geometry().bottom() + 1 + 20, w1, 19);
    const int w2 = std::max(296, int(std::ceil(m_closeButton2->textLength())));
    m_closeButton2->setGeometry((width() - w2) / 2, m_closeButton1->geometry().bottom() + 1 + 13, w2, 19);
}

void QOVASFBWindow::show()
{
    const QRect content = QOVAShell::pageAreaOnScreen();

    // Both overflows are added together, so one paragraph's spare room can offset the other's
    // overflow. For example, heights 60 and 40 give 20 + (-8) = 12.
    const double extra = (caculateStringHeight(m_informationLabel->stringValue()) - kInformationMin)
        + (caculateStringHeight(m_informationLabel2->stringValue()) - kInformation2Min);
    QSizeF size = m_windowSize;
    // With a positive or zero extra the height becomes 280 plus the extra, 292 in that example; a
    // negative extra keeps the height passed to the constructor.
    if (extra >= 0)
        size.setHeight(280 + extra);
    const int w = qRound(size.width());
    const int h = int(std::ceil(size.height()));

    // The base size is centred; a taller window keeps its bottom edge there
    // and grows upwards.
    QPoint origin = pos();
    if (m_defaultCenter) {
        const int baseHeight = qRound(m_windowSize.height());
        const int x = content.x() + qRound((content.width() - size.width()) / 2);
        // For example, a page area 1000 high with a base height of 280 gives a bottom at y + 360 +
        // 280 = y + 640, and a 292-high window then starts at y + 348.
        const int bottom = content.y() + qRound((content.height() - baseHeight) / 2.0) + baseHeight;
        origin = QPoint(x, bottom - h);
    }
    resize(w, h);
    // The layout runs again after the resize so the buttons are centred on the new width.
    layoutContent();
    presentOverContent(QSize(w, h), PageMask::None, &origin);
}

void QOVASFBWindow::orderOut()
{
    dismiss(PageMask::Dimming);
}

void QOVASFBWindow::closeSFB()
{
    delegateSenderTag(m_closeButton1->tag());
}

void QOVASFBWindow::closeOrvaLinde()
{
    delegateSenderTag(m_closeButton2->tag());
}

void QOVASFBWindow::delegateSenderTag(qint64 tag)
{
    // Without a delegate a click does nothing.
    if (m_windowDelegate)
        m_windowDelegate->terminateWithButtonTag(this, tag);
}

void QOVASFBWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(colorWithString(QStringLiteral("cbcbcb"), 1.0));
    // The half-pixel inset puts the one-pixel line on whole pixels just inside the widget's edge.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
