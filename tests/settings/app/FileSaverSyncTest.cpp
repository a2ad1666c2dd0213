// The file helper when the disk cannot keep the bytes it was given: the
// write and the flush went through (they only reached the page cache), and
// the sync before the rename fails, as it does on a network share or a USB
// stick pulled mid-save. The save is told as failed, and an earlier file of
// that name stays as it was.
//
// The failing sync is this process's own fsync(), which fails for files
// under the folder a test names and is the system's everywhere else.
//
// And a file that cannot be created at all, in a folder that takes no
// files: told with the system's reason, not as a full disk.

#include "QOVAFileSaver.h"
#include "QOVATranslations.h"

#include <QDir>
#include <QLocale>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// The folder whose files fail to sync, and the error they fail with.
char g_failingFolder[PATH_MAX] = {};
std::atomic<int> g_syncError{0};
std::atomic<int> g_failedSyncs{0};

bool underFailingFolder(int fd)
{
    if (g_syncError.load() == 0 || g_failingFolder[0] == '\0')
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX] = {};
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    const size_t folderLength = std::strlen(g_failingFolder);
    return length > 0 && std::strncmp(target, g_failingFolder, folderLength) == 0
           && target[folderLength] == '/';
}

class FailingSync {
public:
    FailingSync(const QString &folder, int error)
    {
        const QByteArray path = QFile::encodeName(QDir(folder).canonicalPath());
        std::strncpy(g_failingFolder, path.constData(), sizeof g_failingFolder - 1);
        g_failedSyncs = 0;
        g_syncError = error;
    }
    ~FailingSync()
    {
        g_syncError = 0;
        g_failingFolder[0] = '\0';
    }
};

QStringList entries(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class FileSaverSync : public ::testing::Test {
protected:
    // The texts the user is told, as the application has them.
    static void SetUpTestSuite()
    {
        static const bool installed = [] {
            QOVATranslations::installAll(QLocale(QLocale::English));
            return true;
        }();
        Q_UNUSED(installed);
    }
};

extern "C" int fsync(int fd)
{
    if (underFailingFolder(fd)) {
        ++g_failedSyncs;
        errno = g_syncError.load();
        return -1;
    }
    return int(::syscall(SYS_fsync, fd));
}

TEST_F(FileSaverSync, AFailedSyncIsToldAndKeepsTheEarlierFile)
{
    const QByteArray earlier("<config>the earlier export, whole</config>\n");
    const QByteArray newer(4096, 'n');
    const struct {
        const char *name;
        bool earlierFile;
        int error;
        const char *reason;
    } cases[] = {
        {"over an earlier file, I/O error", true, EIO, "FILE_NOT_SAVED_IO_ERROR"},
        {"over an earlier file, no space", true, ENOSPC, "FILE_NOT_SAVED_DISK_FULL"},
        {"a new name, I/O error", false, EIO, "FILE_NOT_SAVED_IO_ERROR"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("BarConfig.xml"));
        if (c.earlierFile) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(earlier), earlier.size());
        }
        const QStringList before = entries(dir);

        std::optional<QString> failure;
        {
            FailingSync failing(dir.path(), c.error);
            failure = QOVAFileSaver::save(path, newer);
            EXPECT_EQ(g_failedSyncs.load(), 1) << "the bytes were never synced";
        }
        ASSERT_TRUE(failure.has_value()) << "a file the disk did not keep was said saved";
        EXPECT_TRUE(failure->contains(QStringLiteral("BarConfig.xml"))) << qPrintable(*failure);
        EXPECT_TRUE(failure->contains(qtTrId(c.reason))) << qPrintable(*failure);
        // The earlier file is there, byte for byte; nothing else is left.
        EXPECT_EQ(entries(dir), before);
        if (c.earlierFile) {
            EXPECT_EQ(contents(path), earlier);
        }
    }
}

// With the disk well, the same save replaces the earlier file whole.
TEST_F(FileSaverSync, ASyncedSaveReplacesTheEarlierFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("BarConfig.xml"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    const QByteArray newer(4096, 'n');
    EXPECT_FALSE(QOVAFileSaver::save(path, newer).has_value());
    EXPECT_EQ(contents(path), newer);
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("BarConfig.xml")});
}

// The kernel's /proc takes no files (and, having no size, always looks
// full): the toast says what the system said to the file's creation.
TEST_F(FileSaverSync, AFileThatCannotBeCreatedIsToldWithTheSystemsReason)
{
    const QString folder = QStringLiteral("/proc");
    // What the system says to a file made there (to root: no such file; to
    // another user: no permission, which is a folder that cannot be written).
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/orvalinde-probe.xml"));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const int error = errno;
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.constData());
    }
    ASSERT_LT(fd, 0) << "/proc took a file";
    const QString reason = error == EACCES ? qtTrId("FILE_NOT_SAVED_READ_ONLY")
                                           : QString::fromLocal8Bit(std::strerror(error));

    const std::optional<QString> failure =
        QOVAFileSaver::save(folder + QStringLiteral("/BarConfig.xml"), QByteArray(4096, 'n'));
    ASSERT_TRUE(failure.has_value()) << "a file that was never made was said saved";
    EXPECT_TRUE(failure->contains(QStringLiteral("BarConfig.xml"))) << qPrintable(*failure);
    EXPECT_TRUE(failure->contains(reason))
        << qPrintable(*failure) << " (the system said: " << std::strerror(error) << ")";
    EXPECT_FALSE(failure->contains(qtTrId("FILE_NOT_SAVED_DISK_FULL"))) << qPrintable(*failure);
}
