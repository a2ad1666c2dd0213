/*
 * Helpers that parse a leading integer from a device text and fit a status label's width or text
 * to one line, ending 10 pixels short of the parent widget's right edge.
 */
#include "QOVAStatusText.h"

#include "QOVALabel.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <limits>

namespace QOVAStatusText {

long long leadingInteger(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    constexpr long long kLimit = std::numeric_limits<int>::max();
    // Digits are read until the first non-digit, and the value is held at the int maximum. So "
    // -42abc" gives -42, "abc" or "+" gives 0, and "99999999999" gives 2147483647. Because value
    // never exceeds that limit before the next multiply, value * 10 cannot overflow a long long.
    for (; i < text.size() && text.at(i).isDigit(); ++i) {
        value = value * 10 + text.at(i).digitValue();
        if (value > kLimit)   // saturate like the integer reading of the device texts
            value = kLimit;
    }
    return negative ? -value : value;
}

void fitWidth(QOVALabel *label)
{
    if (!label || !label->parentWidget())
        return;
    // On a 619-wide page, a label at x 200 gets at most 409 pixels. The text is measured against a
    // very large width so that it is sized as one line, and the result is clamped to 0..room.
    const int room = label->parentWidget()->width() - label->x() - 10;
    const int wanted = int(std::ceil(label->textSize(100000).width())) + 2;
    label->resize(qMax(0, qMin(wanted, room)), label->height());
}

void setReferenceText(QOVALabel *label, const QString &model)
{
    if (!label)
        return;
    const QString help = qtTrId("STRING_HELP");
    const QString whole = QStringLiteral("%1 %2").arg(model, help);
    label->setStringValue(whole);
    const int room = label->parentWidget() ? label->parentWidget()->width() - label->x() - 10 : 0;
    if (room > 0 && std::ceil(label->textSize(100000).width()) + 2 > room) {
        const QFontMetrics metrics(label->font());
        // The model keeps what is left after the space, the help word and two 2-pixel allowances,
        // so the help word is never cut. With no parent, room is 0, the text stays whole, and
        // fitWidth returns early.
        const int modelRoom = std::max(0, room - 2 - metrics.horizontalAdvance(QLatin1Char(' ') + help) - 2);
        label->setStringValue(
            QStringLiteral("%1 %2").arg(metrics.elidedText(model, Qt::ElideRight, modelRoom), help));
    }
    label->setToolTip(whole.left(512));
    fitWidth(label);
}

void showOnOneLine(QOVALabel *label)
{
    label->setMaximumNumberOfLines(1);
    label->setLineBreakMode(QOVALabel::ByTruncatingTail);
}

} // namespace QOVAStatusText
