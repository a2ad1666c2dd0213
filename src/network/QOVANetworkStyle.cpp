#include "QOVANetworkStyle.h"

#include "QOVAButton.h"
#include "QOVAColor.h"
#include "QOVAFont.h"
#include "QOVALabel.h"

namespace qovanet {

QOVAButton *chooseFileButton(QWidget *parent)
{
    auto *button = new QOVAButton(parent);
    button->setQovaButtonType(0);
    button->setBackgroundColor(Qt::white);
    button->setTextString(qtTrId("STRING_CHOOSE_FILE"));
    button->setTextColor(colorWithString(QStringLiteral("616161"), 1.0));
    // A border of the button's own, so that its title is placed inside it,
    // and the size of the file's name beside it.
    button->setTextFont(fontWithSFProDisplay(12, QOVAFontRegular));
    button->setBorder(colorWithString(QLatin1String(QOVAEdgeColor::control), 1.0), 1);
    button->setCornerRadius(2);
    return button;
}

QOVALabel *fileNameLabel(QWidget *parent)
{
    auto *label = new QOVALabel(parent);
    label->setStringValue(qtTrId("STRING_NO_FILE_CHOSEN"));
    label->setTextColor(colorWithString(QLatin1String(QOVATextColor::secondary), 1.0));
    label->setFont(fontWithSFProDisplay(12, QOVAFontRegular));
    label->setMaximumNumberOfLines(1);
    return label;
}

QOVALabel *rowLabel(QWidget *parent, const QString &text, const QFont &font)
{
    auto *label = new QOVALabel(parent);
    label->setStringValue(text);
    label->setFont(font);
    label->setTextColor(Qt::black);
    label->setAlignment(QOVALabel::AlignRight);
    label->setMaximumNumberOfLines(1);
    return label;
}

} // namespace qovanet
