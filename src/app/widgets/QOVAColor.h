#pragma once
// Colours of the interface are written as six hexadecimal digits (RRGGBB);
// this turns such a text and an alpha into a colour.

#include <QColor>
#include <QString>

// Accepts "0277bd", "#0277BD", "0x0277bd", "0X#0277bd", with blanks or line
// ends around it. The alpha never comes from the text. Anything else (too
// short, eight digits, not hexadecimal) gives the fully transparent colour.
QColor colorWithString(const QString &text, double alpha);

// Text colours for the light fills the pages use, each at 4.5:1 or more
// against them (white, f1f1f1 to fbfbfb, the e9f7fe tint) as drawn, keeping
// the hue of the colour they stand for: small text's smoothed edges come out
// lighter than its colour, so a colour needs a margin over 4.5:1.
namespace QOVATextColor {
// Grey for secondary texts (hints, "no file", scales, notes).
inline constexpr const char *secondary = "6e6e6e";
// The accent blue on a grey or blue-tinted fill (a selected menu row, a
// preset tile).
inline constexpr const char *accentOnTint = "016aa8";
// The failure red on the failure toast's pink.
inline constexpr const char *failure = "be312d";
} // namespace QOVATextColor

namespace QOVAEdgeColor {
// The grey outline of a white control on white (a dialog's secondary
// button, Choose File): 3:1 and more, so the control's edge shows.
inline constexpr const char *control = "8a8a8a";
} // namespace QOVAEdgeColor
