// The exchange against a simulated Orbrin on the simulated bus: the HID
// manager runs on its own discovery thread, as in the application.
#include "QOVAError.h"
#include "QOVANotificationCenter.h"
#include "QOVAReplyBounds.h"
#include "QOVAUSBDeviceHIDInterface.h"
#include "log/log.h"
#include "platform/ThreadHop.h"
#include "platform/TimeScale.h"
#include "sim/SimBackend.h"
#include "sim/SimBus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

template <class Pred>
bool waitUntil(Pred pred, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

// Answers every request at once, or, while holding, keeps the answers until
// the test lets them go.
class Answers : public sim::SimRequestHandler {
public:
    sim::SimReply handleRequest(sim::SimDeviceHost &, const QJsonObject &head, const QByteArray &,
                                int) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_holding) {
            m_held.push_back(head);
            sim::SimReply silent;
            silent.silent = true;
            return silent;
        }
        return answer(head);
    }
    static sim::SimReply answer(const QJsonObject &head)
    {
        sim::SimReply reply;
        reply.body = "reply to " + head.value("url").toString().toUtf8();
        return reply;
    }
    void hold()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_holding = true;
    }
    int heldCount() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return int(m_held.size());
    }
    // The kept answers go, in the order they were asked; later requests are
    // answered at once.
    void release(sim::SimDevice &device)
    {
        std::vector<QJsonObject> held;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_holding = false;
            held.swap(m_held);
        }
        for (const QJsonObject &head : held)
            device.replyLater(head, 0, [head] { return std::optional<sim::SimReply>(answer(head)); });
    }

private:
    mutable std::mutex m_mutex;
    bool m_holding = false;
    std::vector<QJsonObject> m_held;
};

class ExchangeSimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedScale = platform::timeScale();
        platform::setTimeScale(0.001);
        // Replies come within a few scaled seconds here, however loaded the
        // machine; the time-out test shortens the wait again.
        QOVAReplyBounds::setOrdinaryOverride(5000);
        logFolder = logDir.path().toStdString();
        log_set_folder(logFolder.c_str());
        log_start();

        bus = sim::SimBus::create();
        backend = std::make_shared<sim::SimBackend>(bus);
        discovery.start();
        context.moveToThread(&discovery);
        ASSERT_TRUE(platform::runOn(&context, [this] {
            manager = backend->createHidManager();
            manager->setCallbacks(
                [this](const platform::HidDeviceRef &d) { std::atomic_store(&matched, d); },
                [](const platform::HidDeviceRef &) {});
            manager->open();
        }));
        device = bus->plug(sim::Family::Orbrin, "OR20240001");
        answers = std::make_shared<Answers>();
        device->setRequestHandler(answers);
        ASSERT_TRUE(waitUntil([this] { return std::atomic_load(&matched) != nullptr; }));
        iface = std::make_unique<QOVAUSBDeviceHIDInterface>(nullptr, std::atomic_load(&matched));
    }
    void TearDown() override
    {
        iface.reset();
        EXPECT_TRUE(platform::runOn(&context, [this] { manager.reset(); }));
        discovery.quit();
        discovery.wait();
        log_stop();
        log_set_folder(nullptr);
        platform::setTimeScale(savedScale);
        QOVAReplyBounds::setOrdinaryOverride(0);
    }

    QByteArray logText() const
    {
        QFile f(logDir.path() + QString::fromUtf8("/Zentaro\xC2\xAE Orvalinde0.log"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    struct Result {
        int calls = 0;
        QString failure;
        QByteArray bytes;
        bool onMain = false;
    };
    void get(const QString &id, const QString &url, Result &r)
    {
        iface->getInformationFromUSBDevice(
            "NSData", QJsonObject{{"msg_id", id}, {"url", url}, {"type", "GET"}},
            [&r](const QOVAReplyObject &o) {
                ++r.calls;
                r.bytes = std::get<QByteArray>(o);
                r.onMain = QThread::currentThread() == qApp->thread();
            },
            [&r](const QOVAFailure &text) {
                ++r.calls;
                r.failure = text.text();
                r.onMain = QThread::currentThread() == qApp->thread();
            },
            QOVARepeat::Harmless);
    }

    // Whether a read asked now, under an id of its own, is answered: every
    // reply the device had given before it has been handed on by then (the
    // device answers in order, and its replies are handed on in order).
    bool answeredSoFar()
    {
        Result probe;
        get("63", "answered_so_far", probe);
        return waitUntil([&] { return probe.calls > 0; }) && probe.failure.isEmpty();
    }

    void put(const QString &id, const QString &url, Result &r)
    {
        iface->putInformationToUSBDevice(
            QJsonObject{{"msg_id", id}, {"url", url}, {"type", "PUT"}}, QJsonObject{{"a", 1}},
            [&r](const QString &text) {
                ++r.calls;
                r.bytes = text.toUtf8();
                r.onMain = QThread::currentThread() == qApp->thread();
            },
            [&r](const QOVAFailure &text) {
                ++r.calls;
                r.failure = text.text();
                r.onMain = QThread::currentThread() == qApp->thread();
            },
            QOVARepeat::Harmless);
    }

    double savedScale = 1;
    QTemporaryDir logDir;
    std::string logFolder;
    std::shared_ptr<sim::SimBus> bus;
    std::shared_ptr<sim::SimBackend> backend;
    QThread discovery;
    QObject context;
    std::unique_ptr<platform::HidManager> manager;
    platform::HidDeviceRef matched;  // set on the discovery thread
    std::shared_ptr<sim::SimDevice> device;
    std::shared_ptr<Answers> answers;
    std::unique_ptr<QOVAUSBDeviceHIDInterface> iface;
};

TEST_F(ExchangeSimTest, GetToASimulatedOrbrinWithItsLogLines)
{
    Result r;
    get("3", "device_info", r);
    ASSERT_TRUE(waitUntil([&] { return r.calls > 0; }));
    EXPECT_TRUE(r.onMain);
    EXPECT_EQ(r.bytes, "reply to device_info");

    const QString path = logDir.path() + QString::fromUtf8("/Zentaro\xC2\xAE Orvalinde0.log");
    QByteArray text;
    ASSERT_TRUE(waitUntil([&] {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            text = f.readAll();
        return text.contains("The jsonHeadString is");
    }));
    for (const char *line :
         {"[INFO]   [HID]         GET Information From Orbrin,The msg_id is 3, the msg_url is "
          "device_info\n",
          "[INFO]   [HID]         Can Set Report Success!\n",
          "[INFO]   [HID]         Response is available!\n",
          "[INFO]   [HID]         Can Get Response Success!\n"})
        EXPECT_TRUE(text.contains(line)) << line;
}

TEST_F(ExchangeSimTest, DeviceFaults)
{
    const QString error5 = QOVAError::errorGetResponseFailure().localizedDescription();
    struct Case {
        const char *name;
        const char *msgID;
        std::function<void(sim::SimFaults &)> fault;
        QString failure;  // empty: any text other than error 5's
        // The request waits out its time: a short one (0.1 s at the
        // fixture's scale). Every other case keeps the fixture's long wait,
        // so that a loaded machine's pause is not taken for the device's
        // silence.
        bool outwaits = false;
    };
    const Case cases[] = {
        {"status 400 to a login", "17",
         [](sim::SimFaults &f) { f.statusCode = 400; f.statusString = "Locked out"; },
         "Locked out"},
        // A certificate the device refuses: in its own words.
        {"status 400 to a certificate", "46",
         [](sim::SimFaults &f) { f.statusCode = 400; f.statusString = "invalid certificate"; },
         "invalid certificate"},
        // Nobody's reply: it fails nothing, and the request waits its time.
        {"another message id", "5",
         [](sim::SimFaults &f) { f.headOverrides["msg_id"] = 64; },
         QOVAError::errorResponseOvertime().localizedDescription(), true},
        // Each under an id of its own: a request failed this way keeps its
        // place for the reply that may still come.
        {"head without diag_info", "6",
         [](sim::SimFaults &f) { f.headRemovals << "diag_info"; }, QString()},
        {"head not UTF-8", "9", [](sim::SimFaults &f) { f.rawHead = QByteArray("{\"\xC0\"}"); },
         error5},
        {"failing read", "12", [](sim::SimFaults &f) { f.readFailAt = 0; }, error5},
        {"absurd lengths", "13",
         [](sim::SimFaults &f) { f.firstFrameBodyLength = 0xFFFFFFF0u; }, error5},
        // The device refuses the transfer (nothing taken) or takes the
        // request and the transfer then reports failure: error 1 either way.
        {"transfer refused", "14", [](sim::SimFaults &f) { f.setFailAt = 0; },
         QOVAError::errorSetReportFailure().localizedDescription()},
        {"transfer failed after the device took it", "15",
         [](sim::SimFaults &f) { f.setFailTakenAt = 0; },
         QOVAError::errorSetReportFailure().localizedDescription()},
        {"transfer stalled after the device took it", "16",
         [](sim::SimFaults &f) { f.setStallTakenAt = 0; },
         QOVAError::errorSetReportFailure().localizedDescription()},
    };
    const std::optional<double> savedWait = QOVAReplyBounds::ordinaryOverride();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimFaults faults;
        c.fault(faults);
        device->setFaults(faults);
        Result r;
        if (c.outwaits)
            QOVAReplyBounds::setOrdinaryOverride(100);
        get(c.msgID, "x", r);
        QOVAReplyBounds::setOrdinaryOverride(savedWait.value_or(0));
        ASSERT_TRUE(waitUntil([&] { return r.calls > 0; }));
        if (c.failure.isEmpty()) {
            EXPECT_FALSE(r.failure.isEmpty());
            EXPECT_NE(r.failure, error5);
        } else {
            EXPECT_EQ(r.failure, c.failure);
        }
        device->clearFaults();
    }

    // The device answers what it took although the transfer failed (its
    // acknowledgement lost, or a stall in the status stage, which the host
    // cannot tell from one before the data): another question under its id
    // fails at once, unsent, while that reply may still come; the reply goes
    // to the failed request's place, and the next request under its id
    // hears its own.
    const std::pair<const char *, std::function<void(sim::SimFaults &)>> taken[] = {
        {"acknowledgement lost", [](sim::SimFaults &f) { f.setFailTakenAt = 0; }},
        {"status stage stalled", [](sim::SimFaults &f) { f.setStallTakenAt = 0; }},
    };
    int notSent = 0;
    for (const auto &[name, fault] : taken) {
        SCOPED_TRACE(name);
        // The late replies of the cases before have been handed on.
        ASSERT_TRUE(answeredSoFar());
        sim::SimFaults faults;
        fault(faults);
        device->setFaults(faults);
        answers->hold();
        Result failed;
        get("17", "x", failed);
        ASSERT_TRUE(waitUntil([&] { return failed.calls > 0; }));
        device->clearFaults();
        Result early;
        get("17", "device_info", early);
        QCoreApplication::processEvents();
        EXPECT_EQ(early.failure, QOVAError::errorEarlierRequestUnanswered().localizedDescription());
        // The log is written by its own thread, in order: once this line
        // is there, so is every earlier one.
        ++notSent;
        ASSERT_TRUE(waitUntil([&] { return logText().count("not sent: an earlier request") >= notSent; }));
        const qsizetype dropped = logText().count("Have not this Handler");
        answers->release(*device);
        ASSERT_TRUE(waitUntil([&] { return logText().count("Have not this Handler") > dropped; }));
        Result next;
        get("17", "device_info", next);
        ASSERT_TRUE(waitUntil([&] { return next.calls > 0; }));
        EXPECT_TRUE(next.failure.isEmpty()) << qPrintable(next.failure);
        EXPECT_EQ(next.bytes, QByteArray("reply to device_info"));
        EXPECT_EQ(failed.calls, 1);
    }
}

// A reply that cannot be read while two requests wait may be either's (the
// first's, as the device answers in order): neither is failed for it, and
// each ends in its own time. The last one asked used to be failed at once
// for the first one's reply (an unplug in the middle of a poll's reply
// failed a certificate install that way).
TEST_F(ExchangeSimTest, AnUnreadableReplyFailsNoRequestWhileAnotherWaits)
{
    const QString overtime = QOVAError::errorResponseOvertime().localizedDescription();
    platform::setTimeScale(0.01);
    answers->hold();
    QOVAReplyBounds::setOrdinaryOverride(QOVAReplyBounds::kReadSeconds);
    Result first, last;
    get("5", "device_info", first);
    put("30", "device_name", last);
    ASSERT_TRUE(waitUntil([&] { return answers->heldCount() == 2; }));
    sim::SimFaults unreadable;
    unreadable.readFailAt = 0;
    device->setFaults(unreadable);
    answers->release(*device);
    ASSERT_TRUE(waitUntil([&] { return first.calls > 0 && last.calls > 0; }));
    EXPECT_EQ(first.failure, overtime);
    EXPECT_EQ(last.failure, overtime) << "failed for the first one's reply";
    device->clearFaults();
}

// A device that does not answer: every request ends in the over-time
// failure once it has waited its time, exactly once, and a reply that comes
// later is dropped, not handed to the next request under its id.
TEST_F(ExchangeSimTest, EveryRequestEndsInItsTimeAndALateReplyIsDropped)
{
    const QString overtime = QOVAError::errorResponseOvertime().localizedDescription();
    platform::setTimeScale(0.01);

    // A reply for another message id is nobody's: it fails nothing, and
    // the request fails once, when its time runs out.
    sim::SimFaults otherID;
    otherID.headOverrides["msg_id"] = 64;
    device->setFaults(otherID);
    Result mismatched;
    QOVAReplyBounds::setOrdinaryOverride(QOVAReplyBounds::kReadSeconds);
    get("5", "device_info", mismatched);
    ASSERT_TRUE(waitUntil([&] { return mismatched.calls > 0; }));
    EXPECT_EQ(mismatched.failure, overtime);

    // Silent from here on; an ordinary request waits its 10 s (100 ms).
    sim::SimFaults silent;
    silent.noReply = true;
    device->setFaults(silent);
    QOVAReplyBounds::setOrdinaryOverride(QOVAReplyBounds::kReadSeconds);
    Result info, name, log;
    get("3", "device_info", info);
    put("30", "device_name", name);
    get("11", "system_log", log);
    ASSERT_TRUE(waitUntil([&] { return info.calls > 0 && name.calls > 0 && log.calls > 0; }));
    for (const Result *r : {&info, &name, &log}) {
        EXPECT_EQ(r->failure, overtime);
        EXPECT_TRUE(r->onMain);
    }
    // The fetch's own over-timer has fired too, and failed nothing more.
    ASSERT_TRUE(waitUntil([&] { return logText().contains("Orbrin HID Interface Overtime!"); }));
    QCoreApplication::processEvents();
    for (const Result *r : {&mismatched, &info, &name, &log})
        EXPECT_EQ(r->calls, 1);

    // A reply that comes after the request gave up finds no handler: the
    // device keeps it until the request has failed. Unscaled times: the
    // request gives up after 100 ms; its place lasts until its reply.
    platform::setTimeScale(1.0);
    device->clearFaults();
    QOVAReplyBounds::setOrdinaryOverride(5000);
    ASSERT_TRUE(answeredSoFar());
    QOVAReplyBounds::setOrdinaryOverride(0.1);
    answers->hold();
    Result slow;
    get("7", "device_info", slow);
    ASSERT_TRUE(waitUntil([&] { return slow.calls > 0; }));
    EXPECT_EQ(slow.failure, overtime);
    QOVAReplyBounds::setOrdinaryOverride(5000);
    // Another question under the same id is not sent while the late reply
    // may still come: it fails at once, saying so. It goes once that reply
    // has come and been dropped.
    Result early;
    get("7", "wifi_status", early);
    QCoreApplication::processEvents();
    EXPECT_EQ(early.failure, QOVAError::errorEarlierRequestUnanswered().localizedDescription());
    EXPECT_EQ(answers->heldCount(), 1);
    // The log is written by its own thread, in order: once this line is
    // there, so is every earlier one.
    ASSERT_TRUE(waitUntil([&] { return logText().contains("msg_id 7 not sent"); }));
    const qsizetype dropped = logText().count("Have not this Handler, should quit this handle!");
    answers->release(*device);
    ASSERT_TRUE(waitUntil([&] { return logText().count("Have not this Handler, should quit this handle!") > dropped; }));
    Result next;
    get("7", "wifi_status", next);
    ASSERT_TRUE(waitUntil([&] { return next.calls > 0; }));
    EXPECT_EQ(slow.calls, 1);
    EXPECT_TRUE(slow.bytes.isEmpty());
    // The channel goes on as before.
    EXPECT_EQ(next.calls, 1);
    EXPECT_EQ(next.bytes, "reply to wifi_status");
}

TEST_F(ExchangeSimTest, WiFiEvents)
{
    QObject observer;
    QStringList seen;
    for (const char *name : {"QOVAWiFiConnectedInformation", "QOVAWiFiDisconnectedInformation",
                             "QOVAWiFiConnectingInformation", "QOVAWiFiEnableInformation",
                             "QOVAWifiDisableInformation"})
        QOVANotificationCenter::defaultCenter().addEveryDeviceObserver(
            name, &observer, [&](const QString &, const QOVANotification &n) { seen << n.name; });
    device->raiseInputReport(2, 3);   // posts nothing
    device->raiseInputReport(2, 5);
    ASSERT_TRUE(waitUntil([&] { return !seen.isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, QStringList{"QOVAWifiDisableInformation"});
}

} // namespace
