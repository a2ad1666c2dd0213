/*
 * Builds the application font from a size and a type number: Liberation Sans, with Arial as the
 * fallback, bold and italic taken from the type.
 */
#include "QOVAFont.h"

#include <QStringList>

#include <cmath>

QFont fontWithSFProDisplay(double size, int type)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setFamilies(QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    // Layout sizes are points of a 72-dpi grid, which is one pixel each here.
    if (size > 0) {
        // A whole size is used as pixels directly. A fractional one becomes points at 96 dpi: 13.5
        // gives 10.125 pt, which is 13.5 pixels.
        if (std::floor(size) == size)
            font.setPixelSize(int(size));
        else
            font.setPointSizeF(size * 72.0 / 96.0);
    }
    font.setBold(type == QOVAFontBold || type == QOVAFontBoldItalic);
    font.setItalic(type == QOVAFontItalic || type == QOVAFontBoldItalic);
    return font;
}

QFont systemFontOfSize(double size)
{
    return fontWithSFProDisplay(size, QOVAFontRegular);
}
