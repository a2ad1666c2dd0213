#pragma once
// How every open and save dialog of the application starts. In the folder
// last used for that kind of file (kept in the user defaults, one per kind),
// else in the user's Documents folder when there is one, else in the home
// folder - never in the folder the application was started from. At the size
// the user last gave a file dialog, else at one that shows the file list's
// columns (name, size, type, date modified) whole; the size, type and date
// columns always fit what they show, and the name takes the rest.
//
//   auto *dialog = new QFileDialog(parent);
//   QOVAFileDialogFolders::prepare(dialog, QOVAFileDialogFolders::Kind::Configuration);
//
// prepare() starts the dialog so, remembers the folder of the file the user
// accepts and, however the dialog ends, its size.

#include <QSize>
#include <QString>
#include <QStringList>

class QFileDialog;

namespace QOVAFileDialogFolders {

enum class Kind {
    Configuration,   // configuration export and import (.xml)
    DeviceLogs,      // device log and crash-file archives (.zip)
    AudioTests,      // audio test recordings (.tar)
    Certificates,    // certificates, keys and signing requests
    Firmware,        // local firmware files (.dfu)
};

// The kind of the files a dialog offers, from the suffixes it filters by.
Kind kindForSuffixes(const QStringList &suffixes);

// The folder a dialog for this kind starts in.
QString startFolder(Kind kind);
// Remembers the folder of a chosen file for its kind (an empty path is
// ignored).
void remember(Kind kind, const QString &chosenFile);

// A file dialog's size when the user has not given one yet.
QSize defaultDialogSize();

void prepare(QFileDialog *dialog, Kind kind);

} // namespace QOVAFileDialogFolders
