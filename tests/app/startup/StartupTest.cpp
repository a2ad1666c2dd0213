// The real application binary on simulated devices, started and stopped from
// outside: a second start hands over to the first, signals quit through the
// normal shut-down, a bad backend name ends with a message, and what the
// simulated bus logs at start reaches the log; --help, --version and a
// refused command line answer without a display and leave a running instance
// alone; the capture module is found from the executable's own folder.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVALINDE_SIM_SOCKET", home.filePath("sim.socket"));
        env.insert("ORVALINDE_SIM_DEVICES", "orbrin:OR20240001,pirok:PK20240003");
        env.remove("ORVALINDE_BACKEND");
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", home.path());
    }

    void TearDown() override
    {
        for (QProcess *p : {&first, &second}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
        stopXServer();
    }

    // An X server of the test's own (Xvfb); its display name, empty when
    // none could start.
    QString startXServer()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            return QString();
        xserver.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
        if (xserver.waitForStarted(10000) && xserver.waitForReadyRead(20000))
            return QLatin1Char(':') + QString::fromLatin1(xserver.readLine().trimmed());
        return QString();
    }
    void stopXServer()
    {
        if (xserver.state() != QProcess::NotRunning) {
            xserver.terminate();
            if (!xserver.waitForFinished(10000))
                xserver.kill();
        }
    }

    void start(QProcess &p)
    {
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(APP_PATH), {});
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    // Everything the log folder holds, in file order.
    QString log() const
    {
        QString text;
        const QDir dir(home.filePath("data/Zentaro\u00ae Orvalinde/logs"));
        for (const QString &name : dir.entryList({"*.log"}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(f.readAll());
        }
        return text;
    }

    // Waits (polling, the process runs on its own) until the log holds text.
    bool waitForLog(const QString &text, int ms = 60000) const
    {
        QDeadlineTimer deadline(ms);
        while (!log().contains(text)) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    int simctl(const QStringList &args, QString *out = nullptr)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(SIMCTL_PATH), args);
        if (!p.waitForFinished(30000))
            return -1;
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitCode();
    }

    QTemporaryDir home;
    QProcessEnvironment env;
    QProcess first;
    QProcess second;
    QProcess xserver;
};

// Puts a start on that X server (a failure when there is none).
bool onXServer(QProcessEnvironment &env, const QString &display)
{
    if (display.isEmpty()) {
        ADD_FAILURE() << "no X server (Xvfb) for the X11 case";
        return false;
    }
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", display);
    env.remove("WAYLAND_DISPLAY");
    return true;
}

} // namespace

TEST_F(StartupTest, ASecondStartBringsTheFirstToTheFrontAndEnds)
{
    start(first);
    ASSERT_TRUE(waitForLog("did finish launching")) << log().toStdString();

    // The launcher's activation token goes to the running instance, which
    // asks for the front with it; without one the second start says the
    // window may stay behind instead of claiming it came to the front.
    // The later start on a real X server too: Qt's X11 platform takes the
    // startup id out of the environment as it starts.
    const QString display = startXServer();
    struct Case {
        const char *name;
        const char *xdgToken;
        const char *startupId;
        bool onX11;
        const char *said;
        const char *logged;
    };
    const Case cases[] = {
        {"Wayland token", "wl-token-1", nullptr, false, "with the desktop's activation token",
         "another start with the desktop's activation token (Wayland)"},
        {"X11 startup id", nullptr, "launcher-42_TIME1234", false, "with the desktop's activation token",
         "another start with the desktop's activation token (X11 startup id)"},
        {"X11 startup id, on an X server", nullptr, "launcher-43_TIME1235", true,
         "with the desktop's activation token", "another start with the desktop's activation token (X11 startup id)"},
        {"no token", nullptr, nullptr, false, "gave this start no activation token",
         "another start without an activation token from the desktop"},
    };
    const QProcessEnvironment plain = env;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        env = plain;
        if (c.onX11 && !onXServer(env, display))
            continue;
        env.remove("XDG_ACTIVATION_TOKEN");
        env.remove("DESKTOP_STARTUP_ID");
        if (c.xdgToken)
            env.insert("XDG_ACTIVATION_TOKEN", c.xdgToken);
        if (c.startupId)
            env.insert("DESKTOP_STARTUP_ID", c.startupId);
        const int before = log().count(QLatin1String(c.logged));
        start(second);
        ASSERT_TRUE(second.waitForFinished(60000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        const QString said = QString::fromUtf8(second.readAllStandardOutput());
        EXPECT_TRUE(said.contains(QLatin1String(c.said))) << said.toStdString();
        EXPECT_FALSE(said.contains(QLatin1String("was brought to the front"))) << said.toStdString();
        EXPECT_TRUE(waitForLog("bringing the main window to the front"));
        QDeadlineTimer deadline(60000);
        while (log().count(QLatin1String(c.logged)) <= before && !deadline.hasExpired())
            QThread::msleep(20);
        EXPECT_GT(log().count(QLatin1String(c.logged)), before) << "the running instance did not get the token";
    }
    env = plain;
    stopXServer();
    // A token is not written to the log.
    EXPECT_FALSE(log().contains("wl-token-1"));

    // The first keeps its simulator socket and the log is its alone.
    EXPECT_EQ(first.state(), QProcess::Running);
    QString out;
    ASSERT_EQ(simctl({"list"}, &out), 0);
    EXPECT_EQ(out.split('\n', Qt::SkipEmptyParts).size(), 2) << out.toStdString();
    EXPECT_EQ(log().count("did finish launching"), 1);
    EXPECT_EQ(log().count("simulated bus: control socket"), 1);
}

// Quit ends the process within 10 s of the request (the application's
// bound; past it the process ends itself with status 70). Devices of two
// families give the firmware page two sections although it was never shown.
// On an X server without a session bus too (the bus library then tries to
// start one for the display, and fails where none can start). The log says
// which signal came and that the application quit, also when the signal
// comes while a device plugged back is being logged.
TEST_F(StartupTest, TerminationSignalsQuitThroughTheShutDown)
{
    const int quitBoundMs = 10000;
    const struct {
        int number;
        const char *devices;
        const char *busy;       // the device the application is waiting for
        bool onX11;             // on an X server, with no session bus
        const char *replugged;  // unplugged, then plugged back just before the signal
    } cases[] = {
        {SIGTERM, "orbrin:OR20240001,pirok:PK20240003", nullptr, false, nullptr},
        {SIGINT, "orbrin:OR20240001,pirok:PK20240003", nullptr, false, nullptr},
        {SIGTERM, "orbrin:OR20240001,vasko:VS20240002.01", "OR20240001", false, nullptr},
        {SIGINT, "orbrin:OR20240001,vasko:VS20240002.01", "VS20240002.01", false, nullptr},
        {SIGTERM, "orbrin:OR20240001,pirok:PK20240003", nullptr, true, nullptr},
        {SIGTERM, "orbrin:OR20240001,pirok:PK20240003", nullptr, false, "orbrin:OR20240001"},
        {SIGINT, "orbrin:OR20240001,pirok:PK20240003", nullptr, false, "pirok:PK20240003"},
    };
    const QProcessEnvironment plain = env;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        SCOPED_TRACE(c.devices);
        SCOPED_TRACE(c.onX11 ? "on an X server without a session bus" : "offscreen");
        QDir(home.filePath("data")).removeRecursively();
        env = plain;
        env.insert("ORVALINDE_SIM_DEVICES", c.devices);
        if (c.onX11) {
            if (!onXServer(env, startXServer()))
                continue;
            env.remove("DBUS_SESSION_BUS_ADDRESS");
            // Without a session bus the D-Bus library, asked for one by Qt's
            // X11 platform, loses a buffer (suppressed as its own); matching
            // it against the suppressions at exit reads the process's
            // mappings, which on a loaded machine outlasts the real-time quit
            // bound, and the run ends with status 70 after a shut-down that
            // had ended. What this case asks is the quit on a real X
            // connection; the offscreen cases look for leaks at exit.
            QString asan = env.value("ASAN_OPTIONS");
            asan.replace(QLatin1String("detect_leaks=1"), QLatin1String("detect_leaks=0"));
            env.insert("ASAN_OPTIONS", asan);
        }
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(APP_PATH), {});
        ASSERT_TRUE(app.waitForStarted(10000));
        ASSERT_TRUE(waitForLog("did finish launching")) << log().toStdString();
        ASSERT_TRUE(QFile::exists(home.filePath("orvalinde.socket")));
        if (c.busy) {
            // Both devices have their rows on the firmware page (each after
            // its set-up state was read); then every request of one waits an
            // hour (scaled) for its answer: still unanswered when the quit
            // comes, however busy the machine.
            QDeadlineTimer listed(60000);
            while (log().count("Get OOB status:") < 2 && !listed.hasExpired())
                QThread::msleep(20);
            ASSERT_EQ(log().count("Get OOB status:"), 2) << log().toStdString();
            ASSERT_EQ(simctl({"fault", c.busy, "delay", "3600000"}), 0);
        }
        if (c.replugged) {
            const QString device = QString::fromLatin1(c.replugged);
            const QString serial = device.section(QLatin1Char(':'), 1);
            const QString removed = QStringLiteral("PostNotification QOVAIOHIDDeviceRemoveNotification");
            ASSERT_EQ(simctl({"unplug", serial}), 0);
            ASSERT_TRUE(waitForLog(removed)) << log().toStdString();
            ASSERT_EQ(simctl({"plug", device}), 0);
        }

        ASSERT_EQ(::kill(pid_t(app.processId()), c.number), 0);
        ASSERT_TRUE(app.waitForFinished(quitBoundMs + 5000));
        const QString err = QString::fromUtf8(app.readAllStandardError());
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0) << err.toStdString();
        EXPECT_FALSE(err.contains("Sanitizer")) << err.toStdString();
        // Status 0 after a normal exit: the event loop ended and the
        // shut-down ran as after Quit, down to the instance socket's removal.
        EXPECT_FALSE(QFile::exists(home.filePath("orvalinde.socket")));
        const QString text = log();
        EXPECT_TRUE(text.contains(QStringLiteral("received signal %1 (").arg(c.number))) << text.toStdString();
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\[UI\\] +quitting$"),
                                                     QRegularExpression::MultilineOption)))
            << text.toStdString();
        stopXServer();
    }
    env = plain;
}

// A shut-down that hangs (the application's test hook stands for a stuck
// driver or file system) does not keep the process: it ends with status 70
// and its line on standard error once the quit bound has passed since the
// request.
TEST_F(StartupTest, AHungShutDownEndsWithStatus70AtTheQuitBound)
{
    const int quitBoundMs = 10000;
    env.insert("ORVALINDE_TEST_HANG_AT_SHUTDOWN", "1");
    start(first);
    ASSERT_TRUE(waitForLog("did finish launching")) << log().toStdString();
    QElapsedTimer sinceRequest;
    sinceRequest.start();
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGTERM), 0);
    // The bound ends a hung test only; the process ends by its own bound.
    ASSERT_TRUE(first.waitForFinished(60000));
    const qint64 took = sinceRequest.elapsed();
    const QString err = QString::fromUtf8(first.readAllStandardError());
    EXPECT_TRUE(waitForLog("the shut-down hangs"));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 70) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("did not end within %1 ms of being asked to quit").arg(quitBoundMs)))
        << err.toStdString();
    // Not before the bound: the bound's clock started after the request.
    EXPECT_GE(took, quitBoundMs);
}

// The display going away under the running application (the X server, or
// the Wayland compositor where the run has one, ending as a session ends)
// quits it as SIGTERM does: its log says so and that it quit, and it ends
// with status 0, neither aborted nor left running.
TEST_F(StartupTest, TheDisplayGoingAwayQuitsAsSigtermDoes)
{
    const QProcessEnvironment plain = env;
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                         && !QStandardPaths::findExecutable(QStringLiteral("mutter")).isEmpty();
    for (const bool onWayland : {false, true}) {
        if (onWayland && !wayland)
            continue;   // the Wayland stage (scripts/wayland-tests.sh) runs it
        SCOPED_TRACE(onWayland ? "Wayland" : "X11");
        env = plain;
        if (!onWayland) {
            if (!onXServer(env, startXServer()))
                continue;
        } else {
            // A compositor of the test's own, beside the stage's.
            const QString name = QStringLiteral("orvalinde-gone-%1").arg(QCoreApplication::applicationPid());
            QProcessEnvironment compositorEnv = QProcessEnvironment::systemEnvironment();
            compositorEnv.insert("XDG_RUNTIME_DIR", home.path());
            xserver.setProcessEnvironment(compositorEnv);
            xserver.setProcessChannelMode(QProcess::ForwardedChannels);
            xserver.start(QStringLiteral("mutter"), {"--headless", "--wayland", "--no-x11", "--virtual-monitor",
                                                     "640x480", "--wayland-display", name});
            ASSERT_TRUE(xserver.waitForStarted(10000));
            QDeadlineTimer up(60000);
            while (!QFileInfo::exists(home.filePath(name)) && !up.hasExpired())
                QThread::msleep(20);
            ASSERT_TRUE(QFileInfo::exists(home.filePath(name))) << "mutter opened no socket";
            env.insert("QT_QPA_PLATFORM", "wayland");
            env.insert("WAYLAND_DISPLAY", name);
            env.remove("DISPLAY");
        }
        const int before = log().count(QStringLiteral("did finish launching"));
        start(first);
        QDeadlineTimer launched(60000);
        while (log().count(QStringLiteral("did finish launching")) == before && !launched.hasExpired())
            QThread::msleep(20);
        ASSERT_GT(log().count(QStringLiteral("did finish launching")), before) << log().toStdString();

        // What a write into the connection raises when it comes after the
        // server closed it and before the application read that it did.
        ASSERT_EQ(::kill(static_cast<pid_t>(first.processId()), SIGPIPE), 0);
        EXPECT_FALSE(first.waitForFinished(300)) << "a broken pipe ended it";
        stopXServer();
        ASSERT_TRUE(first.waitForFinished(60000));
        const QString err = QString::fromUtf8(first.readAllStandardError());
        EXPECT_EQ(first.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(first.exitCode(), 0) << err.toStdString();
        EXPECT_FALSE(err.contains("terminate called")) << err.toStdString();
        EXPECT_FALSE(err.contains("Sanitizer")) << err.toStdString();
        const QString text = log();
        EXPECT_TRUE(text.contains(QStringLiteral("the display went away"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\[UI\\] +quitting$"),
                                                     QRegularExpression::MultilineOption)))
            << text.toStdString();
        // Gone as after Quit, down to its instance socket.
        EXPECT_FALSE(QFile::exists(home.filePath("orvalinde.socket")));
    }
    env = plain;
}

TEST_F(StartupTest, AnUnknownBackendEndsWithAMessage)
{
    env.insert("ORVALINDE_BACKEND", "toaster");
    start(first);
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(first.exitCode(), 0);
    const QString err = QString::fromUtf8(first.readAllStandardError());
    EXPECT_TRUE(err.contains("ORVALINDE_BACKEND") && err.contains("toaster")) << err.toStdString();
}

// Run without a display: an application object with a window system would
// end with the toolkit's own complaint instead.
TEST_F(StartupTest, TheCommandLineIsAnsweredWithoutADisplayAndLeavesTheRunningInstanceAlone)
{
    start(first);
    ASSERT_TRUE(waitForLog("did finish launching")) << log().toStdString();

    QProcessEnvironment bare = env;
    bare.insert("QT_QPA_PLATFORM", "xcb");
    bare.remove("DISPLAY");
    bare.remove("WAYLAND_DISPLAY");
    struct Case {
        QStringList arguments;
        int status;
        const char *out;
        const char *err;
    };
    const Case cases[] = {
        {{"--version"}, 0, "Zentaro Orvalinde " ORVALINDE_VERSION "\n", ""},
        {{"--help"}, 0, "ORVALINDE_SIM_DEVICES", ""},
        {{"--frobnicate"}, 2, "", "Unknown option: --frobnicate"},
        {{"-platform", "offscreen", "stray"}, 2, "", "Unexpected argument: stray"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.arguments.join(' ')));
        QProcess p;
        p.setProcessEnvironment(bare);
        p.start(QStringLiteral(APP_PATH), c.arguments);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.status);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        if (*c.out)
            EXPECT_TRUE(out.contains(QLatin1String(c.out))) << out.toStdString();
        else
            EXPECT_TRUE(out.isEmpty()) << out.toStdString();
        if (*c.err)
            EXPECT_TRUE(err.contains(QLatin1String(c.err))) << err.toStdString();
        else
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    }

    // A plain second start raises the first, once: none of the above did.
    start(second);
    ASSERT_TRUE(second.waitForFinished(60000));
    ASSERT_TRUE(waitForLog("bringing the main window to the front"));
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(log().count("bringing the main window to the front"), 1);
    EXPECT_EQ(log().count("did finish launching"), 1);
}

TEST_F(StartupTest, TheCaptureModuleIsFoundFromTheExecutablesFolder)
{
    env.insert("ORVALINDE_OPEN_CAPTURE_MODULE", "1");
    start(first);
    const QString opened = QStringLiteral("The capture module was opened from %1")
                               .arg(QFileInfo(QStringLiteral(MEDIA_MODULE_PATH)).canonicalFilePath());
    EXPECT_TRUE(waitForLog(opened)) << log().toStdString();
    EXPECT_FALSE(log().contains("The capture module could not be opened"));
}
