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

// Why a write failed, as far as the folder tells: full, not writable, or
// otherwise an I/O error.
const char *reasonKey(const QString &path, qint64 size)
{
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir() || !folder.isWritable() || (target.exists() && !target.isWritable()))
        return "FILE_NOT_SAVED_READ_ONLY";
    const QStorageInfo storage(folder.absoluteFilePath());
    if (storage.isValid() && storage.isReadOnly())
        return "FILE_NOT_SAVED_READ_ONLY";
    if (storage.isValid() && storage.bytesAvailable() < size + 4096)
        return "FILE_NOT_SAVED_DISK_FULL";
    return "FILE_NOT_SAVED_IO_ERROR";
}

} // namespace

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
    int syncError = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        failure = file.errorString();
    } else if (file.write(bytes) != bytes.size()) {
        failure = file.errorString();
    } else if (!file.flush() || file.error() != QFileDevice::NoError) {
        // The bytes may sit in the device's buffer until here: a full disk
        // shows at this flush, not at the write above.
        failure = file.errorString();
    } else if (::fsync(file.handle()) != 0) {
        // On disk before it takes the name: a rename over the earlier file
        // with bytes the disk then cannot keep would lose both.
        syncError = errno;
        failure = QStringLiteral("sync: ") + QString::fromLocal8Bit(std::strerror(syncError));
    }
    if (!failure.isEmpty()) {
        if (file.isOpen()) {
            file.cancelWriting();
            file.commit(); // removes the temporary file
        }
    } else if (!file.commit()) {
        // The rename is the commit's last step: when it fails the earlier
        // file is untouched, and once it succeeded the path holds the new
        // file. Nothing is removed after it either way.
        failure = file.errorString();
    }
    if (failure.isEmpty()) {
        QOVA_LOG(INFO, UI, "Saved %lld bytes to %s", static_cast<long long>(bytes.size()), qUtf8Printable(path));
        return std::nullopt;
    }
    const char *reason = syncError == ENOSPC || syncError == EDQUOT ? "FILE_NOT_SAVED_DISK_FULL"
                                                                    : reasonKey(path, bytes.size());
    QOVA_LOG(ERROR, UI, "Could not save %s (%s): %s", qUtf8Printable(path), reason, qUtf8Printable(failure));
    return notSavedText(path, reason);
}

bool saveOrTell(const QString &path, const QByteArray &bytes, QWidget *origin)
{
    const std::optional<QString> failure = save(path, bytes);
    if (failure)
        QOVANotificationWindow::showNew(false, *failure, origin);
    return !failure;
}

} // namespace QOVAFileSaver
