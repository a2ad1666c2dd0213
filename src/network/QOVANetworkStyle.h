#pragma once
// Small look helpers shared by the network dialogs.

#include <QFont>
#include <QString>

class QOVAButton;
class QOVALabel;
class QWidget;

namespace qovanet {

// A black, right-aligned one-line row label.
QOVALabel *rowLabel(QWidget *parent, const QString &text, const QFont &font);

// A "Choose File" button: grey title, a 1-point grey border (3:1 on white)
// rounded at 2.
QOVAButton *chooseFileButton(QWidget *parent);
// Its height, and its width beyond its title: the focus ring on its edge
// stays clear of the title on every side.
inline constexpr int kChooseFileHeight = 24;
inline constexpr int kChooseFileMargins = 8;
// The grey "No file chosen" label beside it.
QOVALabel *fileNameLabel(QWidget *parent);

} // namespace qovanet
