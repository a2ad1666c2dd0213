#pragma once
// Every file the application writes for the user (a configuration export,
// device logs and crash files, an audio test recording, a certificate
// signing request) is written here: whole or not at all. The bytes go to a
// temporary file next to the target; each write, the flush, the sync to the
// disk and the commit are checked, and only a file the disk holds whole
// replaces the target (nothing is removed once it has). On
// any failure (a full disk, an I/O error, a folder that cannot be written)
// no new file is left behind and an earlier file of that name stays as it
// was.
//
//   if (QOVAFileSaver::saveOrTell(path, bytes, page))
//       QOVANotificationWindow::showNew(true, ...);

#include "QOVANotificationWindow.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;

namespace QOVAFileSaver {

// Writes the file. Nothing when it is on disk whole; otherwise the text the
// user is told, naming the file and why it was not saved.
std::optional<QString> save(const QString &path, const QByteArray &bytes);

// The same, and a failure is toasted (about origin's device when given).
bool saveOrTell(const QString &path, const QByteArray &bytes, QWidget *origin = nullptr);

// Writes the file the user asked of a device and says how it went, saved
// or not, with the file's name, under the device it was asked of (captured
// when it was asked): told wherever the user is by then. A saved file is
// told with doneText when given.
bool saveAndTell(const QString &path, const QByteArray &bytes, const QOVANotificationWindow::Subject &subject,
                 const QString &doneText = QString());

// The text for a file that was saved whole.
QString savedText(const QString &path);

// The text for a file that was not saved, for a caller that failed before
// it had bytes to write.
QString notSavedText(const QString &path, const char *reasonKey);

} // namespace QOVAFileSaver
