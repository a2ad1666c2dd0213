#include "QOVAFileSaver.h"

#include "QOVANotificationWindow.h"
#include "log/log.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QSaveFile>
#include <QStorageInfo>

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace QOVAFileSaver {
namespace {

// The file's own name, shortened in the middle when long: a toast has one
// line for it.
QString shownName(const QString &path)
{
    QString name = QFileInfo(path).fileName();
    if (name.isEmpty())
        name = path;
    constexpr int kLongest = 48;
    if (name.size() > kLongest)
        name = name.left(kLongest / 2 - 1) + QChar(0x2026) + name.right(kLongest / 2);
    return name;
}

// Why a save failed, from the system's error number of the step that
// failed: a full disk and a folder or disk that cannot be written have texts
// of their own, an I/O error too; any other error is told in the system's
// own words (a folder that takes no files, such as one under /proc, says
// "No such file or directory", which is not a full disk). Without an error
// number (0: a step failed without one), the folder is looked at instead.
QString reasonText(const QString &path, qint64 size, int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return qtTrId("FILE_NOT_SAVED_DISK_FULL");
    case EROFS:
    case EACCES:
    case EPERM:
        return qtTrId("FILE_NOT_SAVED_READ_ONLY");
    case EIO:
        return qtTrId("FILE_NOT_SAVED_IO_ERROR");
    case 0:
        break;
    default:
        return qtTrId("FILE_NOT_SAVED_SYSTEM_REASON").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir() || !folder.isWritable() || (target.exists() && !target.isWritable()))
        return qtTrId("FILE_NOT_SAVED_READ_ONLY");
    const QStorageInfo storage(folder.absoluteFilePath());
    if (storage.isValid() && storage.isReadOnly())
        return qtTrId("FILE_NOT_SAVED_READ_ONLY");
    // (A file system without a size, /proc say, is not full.)
    if (storage.isValid() && storage.bytesTotal() > 0 && storage.bytesAvailable() < size + 4096)
        return qtTrId("FILE_NOT_SAVED_DISK_FULL");
    return qtTrId("FILE_NOT_SAVED_IO_ERROR");
}

} // namespace

QString savedText(const QString &path)
{
    return qtTrId("NOTIFICATION_FILE_SAVED").arg(shownName(path));
}

QString notSavedText(const QString &path, const char *reasonKey)
{
    return qtTrId("NOTIFICATION_FILE_NOT_SAVED").arg(shownName(path), qtTrId(reasonKey));
}

std::optional<QString> save(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        return notSavedText(path, "FILE_NOT_SAVED_IO_ERROR");
    QSaveFile file(path);
    QString failure;
    // The system's error number of the step that failed, read as it
    // returns (0 when it set none).
    int error = 0;
    const auto step = [&](const auto &attempt) {
        errno = 0;
        if (attempt())
            return true;
        error = errno;
        failure = file.errorString();
        return false;
    };
    const bool written = step([&] { return file.open(QIODevice::WriteOnly); })
                         && step([&] { return file.write(bytes) == bytes.size(); })
                         // The bytes may sit in the device's buffer until
                         // here: a full disk shows at this flush, not at the
                         // write above.
                         && step([&] { return file.flush() && file.error() == QFileDevice::NoError; });
    if (written && ::fsync(file.handle()) != 0) {
        // On disk before it takes the name: a rename over the earlier file
        // with bytes the disk then cannot keep would lose both.
        error = errno;
        failure = QStringLiteral("sync: ") + QString::fromLocal8Bit(std::strerror(error));
    }
    if (!failure.isEmpty()) {
        if (file.isOpen()) {
            file.cancelWriting();
            file.commit(); // removes the temporary file
        }
    } else {
        // The rename is the commit's last step: when it fails the earlier
        // file is untouched, and once it succeeded the path holds the new
        // file. Nothing is removed after it either way.
        step([&] { return file.commit(); });
    }
    if (failure.isEmpty()) {
        QOVA_LOG(INFO, UI, "Saved %lld bytes to %s", static_cast<long long>(bytes.size()), qUtf8Printable(path));
        return std::nullopt;
    }
    const QString reason = reasonText(path, bytes.size(), error);
    QOVA_LOG(ERROR, UI, "Could not save %s (%s): %s", qUtf8Printable(path), qUtf8Printable(reason),
             qUtf8Printable(failure));
    return qtTrId("NOTIFICATION_FILE_NOT_SAVED").arg(shownName(path), reason);
}

bool saveOrTell(const QString &path, const QByteArray &bytes, QWidget *origin)
{
    const std::optional<QString> failure = save(path, bytes);
    if (failure)
        QOVANotificationWindow::showNew(false, *failure, origin);
    return !failure;
}

bool saveAndTell(const QString &path, const QByteArray &bytes, const QOVANotificationWindow::Subject &subject,
                 const QString &doneText)
{
    const std::optional<QString> failure = save(path, bytes);
    QOVANotificationWindow::showNew(!failure, failure ? *failure : doneText.isEmpty() ? savedText(path) : doneText,
                                    subject);
    return !failure;
}

} // namespace QOVAFileSaver
