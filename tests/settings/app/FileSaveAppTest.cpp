// Every file the application saves for the user, on the real application
// with a simulated video bar, to a disk that cannot take it: a full one and
// a read-only one. The user is told which file was not saved and why, no
// success is said, and no file (not even an empty one) is left behind.
//
// The disks are small tmpfs mounts made by the test itself, so it needs to
// run as root (CI does). Run by another user it skips, saying so (a run that
// does not allow skips, the CI presets', then fails: CI runs it). Where root
// cannot mount (a container without the right), it fails; a run that knows
// it has no such rights may set ORVALINDE_TEST_NO_MOUNT=1, and the test then
// skips, saying why.

#include "SettingsAppTestSupport.h"

#include "QOVAButton.h"
#include "QOVATextField.h"
#include "certificates/QOVACertificateFilePanels.h"
#include "certificates/QOVACertificatesView.h"
#include "certificates/QOVACreateCertificateWindow.h"
#include "settings/QOVAAudioDiagnosticsView.h"
#include "settings/QOVAAudioTestWindow.h"
#include "settings/QOVAConfigurationView.h"
#include "settings/QOVALogView.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>

using namespace settingsapptest;

namespace {

class SavePanels : public QOVACertificateFilePanels {
public:
    std::optional<QString> nextSave;
    void chooseFile(const QStringList &, Completion done) override
    {
        QTimer::singleShot(0, [done] { done(std::nullopt); });
    }
    // Answers one panel: a save that failed may open it again, and that
    // one is cancelled.
    void saveFile(const QString &, const QStringList &, Completion done) override
    {
        QTimer::singleShot(0, [done, answer = std::exchange(nextSave, std::nullopt)] { done(answer); });
    }
};

// A small tmpfs mounted over a temporary folder for the life of the object.
class SmallDisk {
public:
    enum Kind { Full, ReadOnly };
    explicit SmallDisk(Kind kind)
    {
        const unsigned long flags = kind == ReadOnly ? MS_RDONLY : 0;
        if (::mount("tmpfs", qPrintable(m_dir.path()), "tmpfs", flags, "size=64k") != 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_mounted = true;
        if (kind == Full) {
            // Filled to the last block: the first write of any file fails.
            QFile filler(m_dir.filePath(QStringLiteral("filler")));
            if (filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
                const QByteArray block(512, 'f');
                while (filler.write(block) == block.size()) {
                }
            }
        }
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(qPrintable(m_dir.path()), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    QStringList entries() const { return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_error;
};

} // namespace

class FileSaveTest : public SettingsAppFixture {
protected:
    void SetUp() override
    {
        SettingsAppFixture::SetUp();
        panels = std::make_shared<SavePanels>();
        QOVACertificateFilePanels::setShared(panels);
    }
    void TearDown() override
    {
        SettingsAppFixture::TearDown();
        QOVACertificateFilePanels::setShared(nullptr);
    }

    void openDiagnosticsEntry(const char *key)
    {
        if (!entryCell(key))
            clickTab("STRING_DIAGNOSTICS");
        ASSERT_TRUE(waitUntil([&] { return entryCell(key) != nullptr; })) << key;
        clickEntry(key);
    }

    std::shared_ptr<SavePanels> panels;
};

TEST_F(FileSaveTest, FileNotSavedIsToldWithItsNameAndLeavesNoFile)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to mount its full and read-only disks (CI runs it as root); this run is user "
                     << geteuid();
    if (qEnvironmentVariableIntValue("ORVALINDE_TEST_NO_MOUNT") == 1)
        GTEST_SKIP() << "ORVALINDE_TEST_NO_MOUNT=1: no tmpfs can be mounted here";
    SimHandle bar = plugDevice(sim::Family::Orbrin, "ORFILES", "1.3.0.5");
    ASSERT_TRUE(waitUntil([&] { return QOVAIOManager::usbManagerShared()->findDevice("ORFILES") != nullptr; }));
    bar.state->setCoredump(QByteArray("core\0dump", 9));

    // Each kind of file: how the user asks for it to be saved, after the
    // save panel has been told to answer with the path.
    const struct {
        const char *name;
        std::function<void()> save;
        // The log's line for a file fetched and not written (none: the
        // toast alone says it).
        const char *notWritten = nullptr;
    } kinds[] = {
        {"configuration export.xml",
         [&] {
             openAdminEntry("STRING_CONFIGURATION");
             auto *view = waitForPage<QOVAConfigurationView>("configurationView");
             ASSERT_TRUE(view);
             click(view->exportLocalFileButton());
         },
         "Export config file failed, reason is failed to write file to local."},
        {"device log.zip",
         [&] {
             openDiagnosticsEntry("STRING_LOGS");
             auto *view = waitForPage<QOVALogView>("logView");
             ASSERT_TRUE(view);
             click(view->sysLogDownloadButton());
         }},
        {"crash files.zip",
         [&] {
             openDiagnosticsEntry("STRING_LOGS");
             auto *view = waitForPage<QOVALogView>("logView");
             ASSERT_TRUE(view && view->coreLogDownloadButton());
             click(view->coreLogDownloadButton());
         },
         "Get coredump log Failure!"},
        {"audio test.tar",
         [&] {
             openDiagnosticsEntry("STRING_AUDIO_TEST");
             auto *view = waitForPage<QOVAAudioDiagnosticsView>("audioDiagnosticsView");
             ASSERT_TRUE(view);
             QOVAAudioTestWindow *before = view->audioTestWindow();
             click(view->startTestButton());
             ASSERT_TRUE(waitUntil([&] { return view->audioTestWindow() && view->audioTestWindow() != before; }));
             ASSERT_TRUE(waitUntil([&] { return bar.state->audioRecording(); }));
             click(view->audioTestWindow()->stopButton());
         }},
        {"signing request.csr",
         [&] {
             openAdminEntry("STRING_CERTIFICATES");
             auto *view = waitForPage<QOVACertificatesView>("certificatesView");
             ASSERT_TRUE(view);
             QOVACreateCertificateWindow *before = view->creatCAWindow();
             click(view->createButton());
             QOVACreateCertificateWindow *window = nullptr;
             ASSERT_TRUE(waitUntil([&] {
                 return (window = view->creatCAWindow()) && window != before && window->isVisible();
             }));
             const QStringList subject = {"NO", "Viken", "Oslo", "Lab", "QA", "bar-01"};
             for (int i = 0; i < QOVACreateCertificateWindow::FieldCount; ++i)
                 QTest::keyClicks(window->field(i), subject.value(i));
             click(window->createButton());
             ASSERT_TRUE(waitUntil([&] { return window->isCreateSuccess(); }));
             ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
             click(window->downloadButton());
         }},
    };
    const struct {
        SmallDisk::Kind disk;
        const char *reason;
    } disks[] = {
        {SmallDisk::Full, "FILE_NOT_SAVED_DISK_FULL"},
        {SmallDisk::ReadOnly, "FILE_NOT_SAVED_READ_ONLY"},
    };
    for (const auto &d : disks) {
        SmallDisk disk(d.disk);
        ASSERT_TRUE(disk.mounted()) << "cannot mount a tmpfs (" << qPrintable(disk.error())
                                    << "): run as root, or set ORVALINDE_TEST_NO_MOUNT=1 to skip";
        const QStringList before = disk.entries();
        for (const auto &k : kinds) {
            SCOPED_TRACE(std::string(k.name) + " / " + d.reason);
            const QString path = disk.filePath(QLatin1String(k.name));
            panels->nextSave = path;
            toasts.clear();
            // From the device page as it opens, with the menu's lists closed.
            ASSERT_TRUE(openDevicePage("ORFILES"));
            k.save();
            ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
            // The toast names the file and why; nothing is said saved.
            const QString told = toasts.texts().first();
            if (d.disk == SmallDisk::Full && &k == &kinds[0])
                shot(mainWindow(), QStringLiteral("file_not_saved_toast"));
            EXPECT_TRUE(told.contains(QLatin1String(k.name))) << qPrintable(told);
            EXPECT_TRUE(told.contains(qtTrId(d.reason))) << qPrintable(told);
            // Told under the device the file was asked of.
            EXPECT_EQ(toasts.subjectsOf(told), QStringList{bar.device->deviceName()});
            EXPECT_FALSE(toasts.shown("NOTIFICATION_COLLECT_LOG_SUCCESSED"));
            // No new file, not even an empty one or a temporary one.
            EXPECT_EQ(disk.entries(), before);
            // Said in the log once per disk.
            const auto lines = [&] { return int(logText().count(QLatin1String(k.notWritten))); };
            if (k.notWritten)
                EXPECT_TRUE(waitUntil([&] { return lines() == int(&d - disks) + 1; })) << lines();
            // The recording, offered again and refused, asks before it goes:
            // the test lets it go, as a user done with it would.
            if (QLatin1String(k.name) == QLatin1String("audio test.tar")) {
                QPointer<QMessageBox> question;
                ASSERT_TRUE(waitUntil([&] {
                    const auto *view = mainWindow()->findChild<QOVAAudioDiagnosticsView *>();
                    question = view ? view->discardQuestion() : nullptr;
                    return question && question->isVisible();
                }));
                const QList<QAbstractButton *> answers = question->buttons();
                const auto discard = std::find_if(answers.cbegin(), answers.cend(), [question](QAbstractButton *b) {
                    return question->buttonRole(b) == QMessageBox::DestructiveRole;
                });
                ASSERT_NE(discard, answers.cend());
                click(*discard);
                ASSERT_TRUE(waitUntil([&] { return !question || !question->isVisible(); }));
            }
        }
    }
    EXPECT_FALSE(logText().contains(QStringLiteral("Export config file successfully")));
}
