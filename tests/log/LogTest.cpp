// The log core against a temporary folder: line format, the 2303-byte cut,
// rotation at start and while running, the writer without a file.
#include "log/log.h"
#include "log/log_qt.h"
#include "platform/TimeScale.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every log file name is the folder, a slash, this prefix, the index and ".log"; the
// default-folder test spells the same text out in its own paths.
const std::string kPrefix = "Zentaro\xC2\xAE Orvalinde";

// Shared by fixedClock and the tests: a test installs fixedClock and sets fixedNow before each
// record, so the header shows exactly these seconds and microseconds.
struct timeval fixedNow;
void fixedClock(struct timeval *now) { *now = fixedNow; }

// A file that is missing or can't be opened reads as an empty string, which lines() turns into no
// lines, so the pollers keep waiting for the file to appear.
std::string readFile(const std::string &path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}

// Splits on '\n' and keeps each newline in its piece, so tests compare whole lines with their
// terminator; a tail without a newline becomes a last piece of its own, e.g. "a\nb" gives {"a\n",
// "b"}, and empty text gives no pieces.
std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            out.push_back(text.substr(pos));
            break;
        }
        out.push_back(text.substr(pos, end - pos + 1));
        pos = end + 1;
    }
    return out;
}

// Any entry counts, folders included, which the root checks of the default-folder test rely on.
bool fileExists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An assertion failing in SetUp ends the test before its body runs, so no test writes
        // outside the temporary folder.
        ASSERT_TRUE(tmp.isValid());
        // The file-open retry of the writer runs on the scaled clock.
        if (!getenv("ORVALINDE_TIME_SCALE"))
            platform::setTimeScale(0.01);
        // The logs folder is only named here, not made; makeFile creates it when a test needs
        // files in place before the start.
        folder = tmp.path().toStdString() + "/logs";
        log_set_folder(folder.c_str());
        log_set_clock(nullptr);
        // UTC makes the calendar part of each header follow directly from the epoch seconds, e.g.
        // 1709294400 prints as 2024-03-01 12:00:00; tzset makes the C library reread TZ.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override
    {
        // The writer is stopped before the folder and clock are reset; tests that stopped it
        // themselves are stopped a second time here.
        log_stop();
        log_set_folder(nullptr);
        log_set_clock(nullptr);
    }

    std::string file(int index) const
    {
        // For example, index 3 gives the folder, a slash, kPrefix and "3.log".
        return folder + "/" + kPrefix + std::to_string(index) + ".log";
    }

    // Waits until the file holds at least n lines (the writer is a thread of
    // its own; it writes on its own schedule).
    std::vector<std::string> waitForLines(const std::string &path, size_t n)
    {
        // At most 2000 polls 5 ms apart, about ten seconds, after which the current lines are
        // returned anyway, so the caller's size assertion reports the shortfall instead of
        // hanging.
        for (int i = 0; i < 2000; ++i) {
            auto l = lines(readFile(path));
            if (l.size() >= n)
                return l;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return lines(readFile(path));
    }

    void makeFile(int index, const std::string &content, off_t size = 0)
    {
        QDir().mkpath(QString::fromStdString(folder));
        // Raw POSIX calls, so the size on disk is exactly what the case asks for.
        int fd = ::open(file(index).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, content.data(), content.size()), ssize_t(content.size()));
        // ftruncate pads the file with zero bytes after the content, e.g. "old4\n" with 0x300000 -
        // 10 ends ten bytes short of 0x300000; a size of 0 keeps only the content.
        if (size > 0) {
            ASSERT_EQ(::ftruncate(fd, size), 0);
        }
        ::close(fd);
    }

    QTemporaryDir tmp;
    std::string folder;
};

// After the seconds dot comes the whole count of milliseconds since the epoch, truncated:
// 1709294400 s and 250000 µs give 1709294400250, 999 µs adds nothing and 7000 µs ends in 007.
// Level and module fields are padded to 9 and 14 characters, and 2024-12-30 shows its calendar
// year.
TEST_F(LogTest, LineFormatWithWholeMillisecondCountAndCalendarYear)
{
    struct Case {
        time_t seconds;
        long usec;
        int level;
        int module;
        const char *expectedHead;
    };
    // 1 March 2024 12:00:00.250 UTC; 30 December 2024, which belongs to ISO
    // week 1 of 2025 but is still in 2024.
    const Case cases[] = {
        {1709294400, 250000, LOG_LEVEL_INFO, LOG_MODULE_HID,
         "2024-03-01 12:00:00.1709294400250   [PID:%PID%][TID:%TID%] [INFO]   [HID]         "},
        {1735560000, 999, LOG_LEVEL_WARNING, LOG_MODULE_SOFTCLIENT,
         "2024-12-30 12:00:00.1735560000000   [PID:%PID%][TID:%TID%] [WARNING][SOFTCLIENT]  "},
        {1735560000, 7000, LOG_LEVEL_DEBUG, LOG_MODULE_OTHERS,
         "2024-12-30 12:00:00.1735560000007   [PID:%PID%][TID:%TID%] [DEBUG]  [OTHERS]      "},
        {1735560000, 0, LOG_LEVEL_ERROR, LOG_MODULE_UI,
         "2024-12-30 12:00:00.1735560000000   [PID:%PID%][TID:%TID%] [ERROR]  [UI]          "},
    };
    log_set_clock(fixedClock);
    log_start();
    for (const Case &c : cases) {
        fixedNow.tv_sec = c.seconds;
        fixedNow.tv_usec = c.usec;
        // &c - cases is the case's position, 0 to 3, so each line can be matched to its message in
        // the check below.
        log_message(c.level, c.module, "message %d", int(&c - cases));
    }
    auto got = waitForLines(file(0), std::size(cases));
    ASSERT_EQ(got.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string expected = cases[i].expectedHead;
        expected.replace(expected.find("%PID%"), 5, std::to_string(getpid()));
        // The thread id expected is the test thread's, not the writer's, so the header records the
        // thread that called log_message.
        expected.replace(expected.find("%TID%"), 5, std::to_string(gettid()));
        expected += "message " + std::to_string(i) + "\n";
        EXPECT_EQ(got[i], expected);
    }
}

TEST_F(LogTest, LongMessageIsCutAndTheNextLineStaysApart)
{
    log_start();
    const std::string big(3000, 'x');
    log_message(LOG_LEVEL_INFO, LOG_MODULE_UI, "%s", big.c_str());
    log_message(LOG_LEVEL_INFO, LOG_MODULE_UI, "after");
    auto got = waitForLines(file(0), 2);
    ASSERT_EQ(got.size(), 2u);
    // 2303 bytes in all, counting the header, the start of the message and the newline, which is
    // kept so the next record begins a line of its own.
    EXPECT_EQ(got[0].size(), 2303u);
    EXPECT_EQ(got[0].back(), '\n');
    EXPECT_NE(got[0].find("[UI]          xxxx"), std::string::npos);
    EXPECT_EQ(got[1].substr(got[1].size() - 6), "after\n");
}

// At start the writer closes gaps in the numbering and, when five files exist and the last is
// full, drops file 0 and shifts the rest down: in the first case old1 to old4 land in files 0 to 3
// and file 4 is new. A last file that is not full gets the new line appended; a full one leads to
// the next index.
TEST_F(LogTest, RotationAtStart)
{
    const off_t full = 0x300000;
    struct Case {
        const char *name;
        std::vector<std::pair<int, off_t>> before;  // index, size (0: small)
        // content marker expected per index after start and one line; "new"
        // means the file holds only the new line.
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"five files, file 4 full",
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, full}},
         {"old1", "old2", "old3", "old4", "new"}},
        {"gap: files 0 and 2", {{0, 0}, {2, 0}}, {"old0", "old2+new"}},
        {"current file full", {{0, 0}, {1, full}}, {"old0", "old1", "new"}},
        {"no files", {}, {"new"}},
        {"five files, none full", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}},
         {"old0", "old1", "old2", "old3", "old4+new"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder and a fresh start, since the writer was stopped at
        // the end of the previous case.
        QDir(QString::fromStdString(folder)).removeRecursively();
        for (auto [index, size] : c.before)
            makeFile(index, "old" + std::to_string(index) + "\n", size);
        log_start();
        log_message(LOG_LEVEL_INFO, LOG_MODULE_OTHERS, "the new line");
        const size_t last = c.after.size() - 1;
        // Only the last expected file takes the new line: it then holds two lines when appended to
        // an old file, else one.
        const bool appended = c.after[last].find("+new") != std::string::npos;
        waitForLines(file(int(last)), appended ? 2 : 1);
        // Stopped before the files are read, so the next case starts the writer again on its own
        // files.
        log_stop();
        for (size_t i = 0; i < c.after.size(); ++i) {
            const std::string content = readFile(file(int(i)));
            const std::string &want = c.after[i];
            if (want == "new") {
                EXPECT_EQ(lines(content).size(), 1u) << i;
                EXPECT_NE(content.find("the new line"), std::string::npos) << i;
            } else {
                // The first four characters name the old content, e.g. "old2+new" checks that the
                // file begins with "old2\n".
                const std::string marker = want.substr(0, 4) + "\n";
                EXPECT_EQ(content.compare(0, marker.size(), marker), 0) << i << ": " << want;
                // The new line may appear only in the last file and only when its case says
                // "+new".
                EXPECT_EQ(content.find("the new line") != std::string::npos, appended && i == last)
                    << i;
            }
        }
        // No file beyond the expected ones: with five files, for example, index 5 must not exist.
        EXPECT_FALSE(fileExists(file(int(c.after.size()))));
    }
}

TEST_F(LogTest, RotationWhileRunning)
{
    // File 4 of five nearly full: the line that fills it still goes there, the
    // next one drops file 0 and opens a new file 4.
    for (int i = 0; i < 4; ++i)
        makeFile(i, "old" + std::to_string(i) + "\n");
    makeFile(4, "old4\n", 0x300000 - 10);
    log_start();
    log_message(LOG_LEVEL_INFO, LOG_MODULE_HID, "fills file four");
    // The first piece counted is "old4\n"; the second, the zero padding plus the record, appears
    // once the record has reached file 4.
    waitForLines(file(4), 2);
    log_message(LOG_LEVEL_INFO, LOG_MODULE_HID, "first of the new file");
    // Ends once file 4 no longer begins with "old4", which also holds while file 4 is briefly
    // missing during the shift, since readFile then gives an empty string; waitForLines below then
    // waits for the new record.
    for (int i = 0; i < 2000 && readFile(file(4)).substr(0, 4) == "old4"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto got = waitForLines(file(4), 1);
    log_stop();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].find("first of the new file"), std::string::npos);
    // After the shift each old file sits one index lower: old1 in file 0, and old4 with the line
    // that filled it in file 3.
    EXPECT_EQ(readFile(file(0)).substr(0, 5), "old1\n");
    EXPECT_EQ(readFile(file(3)).substr(0, 5), "old4\n");
    EXPECT_NE(readFile(file(3)).find("fills file four"), std::string::npos);

    // Fewer than five: the next index is opened.
    QDir(QString::fromStdString(folder)).removeRecursively();
    // A single nearly full file: nothing is dropped or renamed, and the record after the one that
    // fills it goes to file 1.
    makeFile(0, "old0\n", 0x300000 - 10);
    log_start();
    log_message(LOG_LEVEL_INFO, LOG_MODULE_HID, "fills file zero");
    waitForLines(file(0), 2);
    log_message(LOG_LEVEL_INFO, LOG_MODULE_HID, "into file one");
    // Left running; TearDown stops the writer.
    got = waitForLines(file(1), 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].find("into file one"), std::string::npos);
}

TEST_F(LogTest, RecordsWhileStoppedAreDropped)
{
    // Logged before any start, so it must not reach the file later either, as the one-line check
    // at the end shows.
    log_message(LOG_LEVEL_INFO, LOG_MODULE_UI, "before start");
    EXPECT_FALSE(log_is_running());
    log_start();
    EXPECT_TRUE(log_is_running());
    log_message(LOG_LEVEL_INFO, LOG_MODULE_UI, "while running");
    waitForLines(file(0), 1);
    log_stop();
    EXPECT_FALSE(log_is_running());
    log_message(LOG_LEVEL_INFO, LOG_MODULE_UI, "after stop");
    // The macro takes the level and module as bare names and is dropped as well while stopped.
    QOVA_LOG(INFO, UI, "after stop %s", "through the macro");
    const auto got = lines(readFile(file(0)));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].find("while running"), std::string::npos);
}

TEST_F(LogTest, MacroDoesNotEvaluateArgumentsWhileStopped)
{
    int evaluated = 0;
    // Counts its calls, so the test sees whether the macro evaluated its arguments.
    auto arg = [&] { ++evaluated; return 1; };
    QOVA_LOG(INFO, UI, "%d", arg());
    EXPECT_EQ(evaluated, 0);
    log_start();
    // Once running, the argument is evaluated exactly once.
    QOVA_LOG(INFO, UI, "%d", arg());
    EXPECT_EQ(evaluated, 1);
}

// Standard output of the process goes to a file for the scope's life.
class StdoutCapture {
public:
    explicit StdoutCapture(const std::string &path) : path(path)
    {
        // Flushing first sends output already buffered to the real standard output rather than
        // into the capture.
        fflush(stdout);
        // saved keeps a copy of descriptor 1 for the destructor to put back; after dup2 the file
        // is descriptor 1 and its own descriptor is no longer needed.
        saved = dup(1);
        int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        dup2(fd, 1);
        ::close(fd);
    }
    ~StdoutCapture()
    {
        // Flushes what the scope printed into the file before descriptor 1 goes back to the saved
        // copy.
        fflush(stdout);
        dup2(saved, 1);
        ::close(saved);
    }
    // Reads the file as it is now; text still buffered in stdio shows up only after
    // fflush(stdout).
    std::string text() const { return readFile(path); }

private:
    std::string path;
    int saved;
};

// All 1500 records are printed while no file can be opened, but only the newest 1024 are kept, so
// once the file opens it holds records 476 to 1499, since 1500 - 1024 = 476.
TEST_F(LogTest, WriterWithoutFileKeepsPrintingAndKeepsABoundedBacklog)
{
    // "logs" can't be made: its parent is a regular file.
    const std::string blocker = tmp.path().toStdString() + "/blocked";
    makeFile(0, "");  // creates the folder so the path below is ours
    QDir(QString::fromStdString(folder)).removeRecursively();
    { QFile f(QString::fromStdString(blocker)); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }
    folder = blocker + "/logs";
    log_set_folder(folder.c_str());

    StdoutCapture capture(tmp.path().toStdString() + "/stdout.txt");
    log_start();
    const int total = 1500;
    for (int i = 0; i < total; ++i)
        log_message(LOG_LEVEL_INFO, LOG_MODULE_UI, "record %04d", i);
    // Waits for the last record on standard output; the first is checked too, so printing dropped
    // nothing.
    for (int i = 0; i < 2000 && capture.text().find("record 1499") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    fflush(stdout);
    ASSERT_NE(capture.text().find("record 1499"), std::string::npos);
    ASSERT_NE(capture.text().find("record 0000"), std::string::npos);

    // The folder becomes possible: the writer opens the file within about a
    // (scaled) second and writes the newest 1024 records it kept.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(blocker)));
    auto got = waitForLines(file(0), 1024);
    log_stop();
    ASSERT_EQ(got.size(), 1024u);
    EXPECT_NE(got.front().find("record 0476"), std::string::npos);
    EXPECT_NE(got.back().find("record 1499"), std::string::npos);
}

TEST_F(LogTest, DefaultFolderUnderTheDataFolderAndNeverAtTheRoot)
{
    // HOME and XDG_DATA_HOME are saved to be restored at the end, since the test unsets both.
    const char *oldHome = getenv("HOME");
    const std::string home = oldHome ? oldHome : "";
    const char *oldXdg = getenv("XDG_DATA_HOME");
    const std::string xdg = oldXdg ? oldXdg : "";

    // With no folder set the writer uses a folder under XDG_DATA_HOME, whose full path is spelled
    // out below.
    log_set_folder(nullptr);
    setenv("XDG_DATA_HOME", tmp.path().toUtf8().constData(), 1);
    log_start();
    log_message(LOG_LEVEL_INFO, LOG_MODULE_UI, "in the data folder");
    // folder is repointed so that file(0) names the default location.
    folder = tmp.path().toStdString() + "/Zentaro\xC2\xAE Orvalinde/logs";
    EXPECT_EQ(waitForLines(file(0), 1).size(), 1u);
    log_stop();

    // Neither a data folder nor a home: standard output only.
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    // Whether this folder already existed at the root decides whether its absence can be checked
    // afterwards.
    const bool rootHadFolder = fileExists("/Zentaro\xC2\xAE Orvalinde");
    {
        // The writer has taken the line once it has printed it: a file it
        // made for it would be there by then.
        StdoutCapture capture(tmp.path().toStdString() + "/stdout-nowhere.txt");
        log_start();
        log_message(LOG_LEVEL_INFO, LOG_MODULE_UI, "nowhere to go");
        for (int i = 0; i < 2000 && capture.text().find("nowhere to go") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        fflush(stdout);
        EXPECT_NE(capture.text().find("nowhere to go"), std::string::npos);
        log_stop();
    }
    if (!rootHadFolder) {
        EXPECT_FALSE(fileExists("/Zentaro\xC2\xAE Orvalinde"));
    }
    // Nor may the writer have put the log file itself at the root.
    EXPECT_FALSE(fileExists("/" + kPrefix + "0.log"));

    // Variables that were unset before the test stay unset.
    if (oldHome)
        setenv("HOME", home.c_str(), 1);
    if (oldXdg)
        setenv("XDG_DATA_HOME", xdg.c_str(), 1);
}

} // namespace

// Lines written through Qt's message functions (the application's qInfo,
// the toolkit's warnings) reach the log file as log lines: the header, a
// level from the message type and a module from its category.
TEST_F(LogTest, QtMessagesReachTheLogFileWithTheHeader)
{
    // The handler is installed before the start; the fixed clock with tv_usec 0 gives the fraction
    // 1709294400000 in the head below.
    log_install_qt_message_handler();
    log_set_clock(fixedClock);
    fixedNow.tv_sec = 1709294400;
    fixedNow.tv_usec = 0;
    log_start();
    // Static, so the lambda without captures can use it; this category's messages come out under
    // OTHERS, while those without a category land in UI.
    static const QLoggingCategory toolkit("qt.widgets.test");
    struct Case {
        std::function<void()> write;
        const char *field;   // level and module as the line shows them
        const char *text;
    };
    // Message types map to levels: info to INFO, debug to DEBUG, warning to WARNING, critical to
    // ERROR. Each field holds the module padded to 12 characters, and the two spaces added in the
    // check bring it to the 14 of the core's own lines.
    const Case cases[] = {
        {[] { qInfo("Log Collector Clicked!"); }, "[INFO]   [UI]        ", "Log Collector Clicked!"},
        {[] { qDebug() << "received device match notification:" << 3; }, "[DEBUG]  [UI]        ",
         "received device match notification: 3"},
        {[] { qWarning("cannot listen on %s", "x"); }, "[WARNING][UI]        ", "cannot listen on x"},
        {[] { qCritical("broken"); }, "[ERROR]  [UI]        ", "broken"},
        {[] { qCWarning(toolkit) << "QWidget::setMinimumSize: negative"; }, "[WARNING][OTHERS]    ",
         "QWidget::setMinimumSize: negative"},
    };
    for (const Case &c : cases)
        c.write();
    auto got = waitForLines(file(0), std::size(cases));
    ASSERT_EQ(got.size(), std::size(cases));
    const std::string head = "2024-03-01 12:00:00.1709294400000   [PID:" + std::to_string(getpid()) + "][TID:"
                             + std::to_string(gettid()) + "] ";
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(got[i], head + cases[i].field + "  " + cases[i].text + "\n");

    // Stopped, the log takes nothing: the message goes where Qt sends it.
    log_stop();
    qInfo("after the stop");
    EXPECT_EQ(lines(readFile(file(0))).size(), std::size(cases));
}
