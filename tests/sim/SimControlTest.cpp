// The control socket driven by the real orvalinde-simctl binary.

#include "SimTestHost.h"

#include "sim/SimBus.h"
#include "sim/SimControlServer.h"
#include "sim/dfu/SimDfuHandler.h"
#include "sim/uvc/SimUvcControlHandler.h"

#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>

#include <mutex>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace sim;
using namespace simtest;

namespace {

// The exit code and both output streams of one run of the tool; simctl always overwrites exitCode,
// so -1 here only matters as the crash value set below.
struct CtlResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Each test gets a fresh bus and its own control server, so devices and faults never carry over
// from one test to the next.
class SimControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bus = SimBus::create();
        server = std::make_unique<SimControlServer>(bus);
        // The socket name joins the process id and the test name, e.g. process 1234 running
        // PlugListUnplug listens on orvalinde-simtest-1234-PlugListUnplug, so test processes
        // running side by side do not fight over one name.
        name = QStringLiteral("orvalinde-simtest-%1-%2")
                   .arg(getpid())
                   .arg(QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A fatal failure in SetUp keeps the test body from running against a server that is not
        // listening.
        ASSERT_TRUE(server->listen(name));
    }

    // Runs the tool while this thread's event loop serves the socket.
    CtlResult simctl(const QStringList &args)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The tool finds the server only through this variable, so it must carry the exact name
        // the fixture listened on.
        env.insert("ORVALINDE_SIM_SOCKET", name);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(SIMCTL_PATH), args);
        bool done = false;
        // Waiting on flags rather than blocking in waitForFinished leaves this thread's event loop
        // free to answer the tool on the socket; blocking would leave the tool waiting for a
        // reply.
        QObject::connect(&process, &QProcess::finished, [&] { done = true; });
        QObject::connect(&process, &QProcess::errorOccurred, [&](QProcess::ProcessError e) {
            // Only FailedToStart ends the wait here: in that case Qt emits no finished signal,
            // while a crash still emits finished afterwards.
            if (e == QProcess::FailedToStart)
                done = true;
        });
        waitUntil([&] { return done; }, 30000);
        CtlResult r;
        // A crashed tool yields -1, which can never be mistaken for the 0 or 1 the tests expect.
        r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        r.out = QString::fromUtf8(process.readAllStandardOutput());
        r.err = QString::fromUtf8(process.readAllStandardError());
        return r;
    }

    std::shared_ptr<SimBus> bus;
    // Held in a unique_ptr so a test can destroy the server early with reset() and free its socket
    // name.
    std::unique_ptr<SimControlServer> server;
    QString name;
};

} // namespace

TEST_F(SimControlTest, PlugListUnplug)
{
    // Each plug word is family:serial with an optional third part giving the mode; two devices are
    // plugged by one call.
    CtlResult r = simctl({"plug", "orbrin:OR20240001", "vasko:VS20240002.01:dfu"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_EQ(bus->devices().size(), 2u);
    // The part after the dot is not used for lookup: VS20240002.01 is found as VS20240002.
    EXPECT_EQ(bus->device("VS20240002")->mode(), Mode::Dfu);
    EXPECT_EQ(bus->connections().size(), 2u);

    r = simctl({"list"});
    ASSERT_EQ(r.exitCode, 0);
    // list prints one line per device in plug order; startsWith leaves anything after the family,
    // serial and mode unchecked.
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("orbrin OR20240001 run "));
    EXPECT_TRUE(lines[1].startsWith("vasko VS20240002.01 dfu "));

    r = simctl({"unplug", "OR20240001"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(bus->devices().size(), 1u);
    // Once unplugged, device() gives a pointer that tests false.
    EXPECT_FALSE(bus->device("OR20240001"));

    // A device waiting for its out-of-box set-up.
    r = simctl({"plug", "orbrin:OR8:oob"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(bus->device("OR8"));
    // oob marks the set-up as pending but still plugs the device in run mode; the other device
    // keeps its finished set-up.
    EXPECT_TRUE(bus->device("OR8")->isSetupPending());
    EXPECT_EQ(bus->device("OR8")->mode(), Mode::Run);
    EXPECT_FALSE(bus->device("VS20240002")->isSetupPending());
    // A third part the tool does not know is refused, not taken as a plain plug.
    EXPECT_EQ(simctl({"plug", "orbrin:OR9:later"}).exitCode, 1);
}

TEST_F(SimControlTest, RefusalsAreReportedWithStatusOne)
{
    // Several entries clash only through the dot rule: VS7.02 and orbrin:VS7 both meet the VS7.01
    // plugged below as VS7, and vasko:OR1.01 meets OR1.
    const std::vector<QStringList> bad = {
        {"unplug", "NOPE"},
        {"plug", "toaster:T1"},
        {"plug", "orbrin"},
        {"fault", "NOPE", "no-reply"},
        {"frobnicate"},
        {"plug", "orbrin:OR1"},        // already on the bus
        {"plug", "vasko:VS7.02"},      // the host would know it as VS7 too
        {"plug", "orbrin:VS7"},
        {"plug", "vasko:OR1.01"},
        {"event", "OD1", "wifi", "0"}, // in DFU mode a device raises no events
        {"event", "OD1", "remote", "1"},
        {"event", "OD1", "upgrade-notice"},
    };
    // Plugged before the loop so the clash and DFU cases have devices to run into.
    bus->plug(Family::Orbrin, "OR1");
    bus->plug(Family::Vasko, "VS7.01");
    bus->plug(Family::Orbrin, "OD1", Mode::Dfu);
    std::vector<QByteArray> reports;
    // Any input report counts, so the test can show that refused event commands raised none.
    const int token = bus->subscribe([&](const SimBusEvent &e) {
        if (e.kind == SimBusEvent::InputReport)
            reports.push_back(e.report);
    });
    for (const QStringList &args : bad) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CtlResult r = simctl(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_FALSE(r.err.isEmpty());
    }
    bus->unsubscribe(token);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(bus->devices().size(), 3u);
    // The plugged VS7.01 is still the one known as VS7, so no refused plug replaced it.
    EXPECT_EQ(bus->device("VS7")->serialNumber(), QStringLiteral("VS7.01"));
}

TEST_F(SimControlTest, FaultsAndEvents)
{
    auto device = bus->plug(Family::Orbrin, "OR1");
    // The words after the code are joined with a space to give the status string "internal error".
    ASSERT_EQ(simctl({"fault", "OR1", "status", "500", "internal", "error"}).exitCode, 0);
    ASSERT_EQ(simctl({"fault", "OR1", "read-fail", "2"}).exitCode, 0);
    ASSERT_EQ(simctl({"fault", "OR1", "delay", "300"}).exitCode, 0);
    ASSERT_EQ(simctl({"fault", "OR1", "no-reply"}).exitCode, 0);
    ASSERT_EQ(simctl({"fault", "OR1", "set-stall-taken", "1"}).exitCode, 0);
    ASSERT_EQ(simctl({"fault", "OR1", "report-time", "5"}).exitCode, 0);
    // Read once after all six commands, so this only passes if each command sets its own field
    // without resetting the ones set before it.
    SimFaults f = device->faults();
    EXPECT_EQ(f.setStallTakenAt, 1);
    EXPECT_EQ(f.reportTimeMs, 5);
    EXPECT_EQ(f.statusCode, 500);
    EXPECT_EQ(f.statusString, QString("internal error"));
    EXPECT_EQ(f.readFailAt, 2);
    EXPECT_EQ(f.replyDelayMs, 300);
    EXPECT_TRUE(f.noReply);
    // The firmware-download faults need the device's DFU side.
    EXPECT_EQ(simctl({"fault", "OR1", "dfu-reset-on-final-block"}).exitCode, 1);
    // Attaching the DFU side is what turns the same command from status 1 into 0.
    auto dfu = attachSimDfu(device);
    ASSERT_EQ(simctl({"fault", "OR1", "dfu-reset-on-final-block"}).exitCode, 0);
    ASSERT_EQ(simctl({"fault", "OR1", "dfu-keep-old-firmware"}).exitCode, 0);
    ASSERT_EQ(simctl({"fault", "OR1", "dfu-hang-on-final-block"}).exitCode, 0);
    ASSERT_EQ(simctl({"fault", "OR1", "dfu-write-error-after", "3"}).exitCode, 0);
    EXPECT_EQ(dfu->config().errorAfterBlocks, 3);
    EXPECT_TRUE(dfu->config().resetOnFinalBlock);
    EXPECT_TRUE(dfu->config().keepOldFirmware);
    EXPECT_TRUE(dfu->config().hangAfterFinalBlock);
    // clear resets both the device faults and the DFU config; errorAfterBlocks goes back to an
    // empty optional, not to 0.
    ASSERT_EQ(simctl({"fault", "OR1", "clear"}).exitCode, 0);
    EXPECT_FALSE(device->faults().noReply);
    EXPECT_FALSE(dfu->config().resetOnFinalBlock);
    EXPECT_FALSE(dfu->config().keepOldFirmware);
    EXPECT_FALSE(dfu->config().hangAfterFinalBlock);
    EXPECT_FALSE(dfu->config().errorAfterBlocks.has_value());

    // In a seeded world the reports come a moment later, on the bus's
    // worker thread.
    std::mutex reportsMutex;
    // Guarded by the mutex because the callback runs on the bus's worker thread while waitUntil
    // polls the vector here.
    std::vector<QByteArray> reports;
    const int token = bus->subscribe([&](const SimBusEvent &e) {
        std::lock_guard<std::mutex> lock(reportsMutex);
        if (e.kind == SimBusEvent::InputReport)
            reports.push_back(e.report);
    });
    EXPECT_EQ(simctl({"event", "OR1", "wifi", "4"}).exitCode, 0);
    EXPECT_EQ(simctl({"event", "OR1", "remote", "3"}).exitCode, 0);
    EXPECT_EQ(simctl({"event", "OR1", "upgrade-notice"}).exitCode, 0);
    waitUntil([&] {
        std::lock_guard<std::mutex> lock(reportsMutex);
        return reports.size() >= 3;
    });
    bus->unsubscribe(token);
    ASSERT_EQ(reports.size(), 3u);
    // The reports arrive in the order the three event commands were sent.
    EXPECT_EQ(reports[0], QByteArray("\x09\x02\x04\x00", 4));
    EXPECT_EQ(reports[1], QByteArray("\x09\x03\x03\x00", 4));
    EXPECT_EQ(reports[2], QByteArray("\x09\x01\x01\x00", 4));
}

// A camera control write that fails part-way through a run of writes (a
// camera settings Reset): the tool has the camera take N writes, then answer
// the next with a stall or a time-out without taking it; the writes after
// it are taken again. Reads do not count.
TEST_F(SimControlTest, CameraControlWriteFaultFromTheTool)
{
    auto device = bus->plug(Family::Orbrin, "OR1");
    ASSERT_TRUE(device);
    // A device without camera controls, and words the tool does not know.
    EXPECT_EQ(simctl({"fault", "OR1", "uvc-write-error-after", "1", "stall"}).exitCode, 1);
    auto uvc = attachUvcControls(*device);
    ASSERT_TRUE(uvc);
    EXPECT_EQ(simctl({"fault", "OR1", "uvc-write-error-after", "1", "sideways"}).exitCode, 1);
    // The count N is missing here, so the error word sits where the number should be.
    EXPECT_EQ(simctl({"fault", "OR1", "uvc-write-error-after", "stall"}).exitCode, 1);

    // In a UVC request the control selector goes in the high byte of wValue.
    constexpr uint8_t kZoom = 0x0B;
    const auto zoomRequest = [&](bool write) {
        platform::UsbSetup setup;
        // By USB convention 0x21 is a class request to an interface from host to device, and 0xA1
        // the same from device to host.
        setup.bmRequestType = write ? 0x21 : 0xA1;
        setup.bRequest = write ? 0x01 : 0x81;  // SET_CUR, GET_CUR
        setup.wValue = uint16_t(kZoom << 8);
        // Per UVC, wIndex carries the entity id (here the camera terminal) in its high byte and
        // the video control interface number in its low byte.
        setup.wIndex = uint16_t((device->uvcLayout().terminalId << 8) | device->configuration().layout.videoControl);
        setup.wLength = 2;
        return setup;
    };
    const auto setZoom = [&](int value) {
        // Little-endian: a value of 258 is sent as the bytes 0x02, 0x01.
        uint8_t data[2] = {uint8_t(value & 0xFF), uint8_t(value >> 8)};
        int transferred = 0;
        return uvc->handleControl(*device, zoomRequest(true), data, &transferred);
    };
    const auto readZoom = [&] {
        uint8_t data[2] = {};
        int transferred = 0;
        return uvc->handleControl(*device, zoomRequest(false), data, &transferred);
    };
    const struct {
        const char *word;
        platform::UsbError error;
    } cases[] = {{"stall", platform::UsbError::Stall}, {"timeout", platform::UsbError::Timeout}};
    // With N = 1: zoom 1 is taken, the read is not counted, zoom 2 fails with the case's error and
    // leaves the current value at 1, and zoom 3 is taken again.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        // Arming again for the second case starts the count afresh, since its first write is again
        // taken.
        ASSERT_EQ(simctl({"fault", "OR1", "uvc-write-error-after", "1", c.word}).exitCode, 0);
        EXPECT_EQ(setZoom(1), platform::UsbError::None);
        EXPECT_EQ(readZoom(), platform::UsbError::None);
        EXPECT_EQ(setZoom(2), c.error);
        EXPECT_EQ(uvc->current(SimUvcUnit::CameraTerminal, kZoom), 1);
        EXPECT_EQ(setZoom(3), platform::UsbError::None);
        EXPECT_EQ(uvc->current(SimUvcUnit::CameraTerminal, kZoom), 3);
    }
    // Cleared before its write: every write is taken.
    ASSERT_EQ(simctl({"fault", "OR1", "uvc-write-error-after", "0", "stall"}).exitCode, 0);
    ASSERT_EQ(simctl({"fault", "OR1", "clear"}).exitCode, 0);
    EXPECT_EQ(setZoom(4), platform::UsbError::None);
    EXPECT_EQ(uvc->current(SimUvcUnit::CameraTerminal, kZoom), 4);
}

TEST_F(SimControlTest, HelpDescribesTheProtocol)
{
    const CtlResult r = simctl({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("JSON array of strings"));
    EXPECT_TRUE(r.out.contains("read-fail K"));
    EXPECT_TRUE(r.out.contains("dfu-hang-on-final-block"));
    EXPECT_TRUE(r.out.contains("uvc-write-error-after N stall|timeout"));
}

TEST_F(SimControlTest, ALiveServerKeepsItsSocket)
{
    // A second server on the same name is refused and the first still
    // answers; once the first has gone, the name can be taken.
    auto second = std::make_unique<SimControlServer>(SimBus::create());
    QString error;
    // A refused listen writes into error a message that names the socket.
    EXPECT_FALSE(second->listen(name, &error));
    EXPECT_TRUE(error.contains(name)) << error.toStdString();
    // The first server still answers after the refused attempt.
    ASSERT_EQ(simctl({"plug", "orbrin:OR7"}).exitCode, 0);
    EXPECT_TRUE(bus->device("OR7"));

    // Destroying the first server frees the name, so the same second server can now take it.
    server.reset();
    EXPECT_TRUE(second->listen(name, &error)) << error.toStdString();
}
