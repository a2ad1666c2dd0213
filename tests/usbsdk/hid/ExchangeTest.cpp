// The request and reply exchange against a fake device that answers from its
// own discovery thread: dispatch by status and message id, the over-timer,
// remote-control progress, device events and faults.
#include "FakeHidDevice.h"

#include "QOVAError.h"
#include "QOVANotificationCenter.h"
#include "QOVAReplyBounds.h"
#include "QOVARequestWatch.h"
#include "QOVAUSBDeviceHIDInterface.h"
#include "PasswordEnableModel.h"
#include "log/log.h"
#include "platform/TimeScale.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

QJsonObject head(const QString &msgID, const QString &url, const QString &type = "GET")
{
    return QJsonObject{{"msg_id", msgID}, {"url", url}, {"type", type}};
}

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

// What one request's callbacks received.
struct Outcome {
    int calls = 0;
    std::optional<QString> failure;
    std::optional<QOVAFailure::Cause> cause;
    std::optional<QString> success;
    std::optional<QOVAReplyObject> completion;
    bool onMainThread = true;

    QOVAFailureBlock failureBlock()
    {
        return [this](const QOVAFailure &failed) {
            ++calls;
            failure = failed.text();
            cause = failed.cause();
            onMainThread &= QThread::currentThread() == qApp->thread();
        };
    }
    QOVASuccessBlock successBlock()
    {
        return [this](const QString &text) {
            ++calls;
            success = text;
            onMainThread &= QThread::currentThread() == qApp->thread();
        };
    }
    QOVACompletionBlock completionBlock()
    {
        return [this](const QOVAReplyObject &object) {
            ++calls;
            completion = object;
            onMainThread &= QThread::currentThread() == qApp->thread();
        };
    }
};

QString errorText(QOVAError error) { return error.localizedDescription(); }

class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedScale = platform::timeScale();
        platform::setTimeScale(0.001);
        // An ordinary request waits 3 s here: the device answers well within
        // it on a loaded machine; the time-out tests shorten it.
        QOVAReplyBounds::setOrdinaryOverride(3000);
        ASSERT_TRUE(logDir.isValid());
        logFolder = logDir.path().toStdString();
        log_set_folder(logFolder.c_str());
        log_start();
        device = std::make_shared<FakeHidDevice>();
        iface = std::make_unique<QOVAUSBDeviceHIDInterface>(nullptr, device);
    }
    void TearDown() override
    {
        iface.reset();
        // Work still running on the device's thread may hold the interface;
        // once it is done the device goes here, never on its own thread.
        device->drain();
        device.reset();
        log_stop();
        log_set_folder(nullptr);
        platform::setTimeScale(savedScale);
        QOVAReplyBounds::setOrdinaryOverride(0);
    }

    // Whether the log comes to hold the given line count times.
    bool waitForLogCount(const QByteArray &line, int count)
    {
        const QString path = logDir.path() + QString::fromUtf8("/Zentaro\xC2\xAE Orvalinde0.log");
        return waitUntil([&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) && f.readAll().count(line) >= count;
        });
    }

    // The log file's text once it holds the given line.
    QByteArray waitForLog(const QByteArray &line)
    {
        const QString path = logDir.path() + QString::fromUtf8("/Zentaro\xC2\xAE Orvalinde0.log");
        QByteArray text;
        waitUntil([&] {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                text = f.readAll();
            return text.contains(line);
        });
        return text;
    }

    void get(const QString &msgID, const QString &url, const QString &className, Outcome &out)
    {
        iface->getInformationFromUSBDevice(className, head(msgID, url), out.completionBlock(),
                                           out.failureBlock(), QOVARepeat::Harmless);
    }

    double savedScale = 1.0;
    QTemporaryDir logDir;
    std::string logFolder;
    std::shared_ptr<FakeHidDevice> device;
    std::unique_ptr<QOVAUSBDeviceHIDInterface> iface;
};

TEST_F(ExchangeTest, GetReturnsTheModelOnTheMainThreadAndLogs)
{
    device->setHandler([](const FakeRequest &) {
        FakeReply r;
        r.body = QByteArray(R"({"enable_password":true})");
        return r;
    });
    Outcome out;
    get("16", "admin_password_enable", "PasswordEnableModel", out);
    ASSERT_TRUE(waitUntil([&] { return out.calls > 0; }));
    EXPECT_EQ(out.calls, 1);
    EXPECT_TRUE(out.onMainThread);
    ASSERT_TRUE(out.completion.has_value());
    auto model = qova_model_cast<PasswordEnableModel>(std::get<QOVAModelRef>(*out.completion));
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->enable_password);

    const auto requests = device->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].head, head("16", "admin_password_enable"));
    EXPECT_FALSE(requests[0].hadBody);

    const QByteArray text = waitForLog("The jsonHeadString is");
    const QByteArray hid = "[INFO]   [HID]         ";
    for (const char *line : {
             "GET Information From Orbrin,The msg_id is 16, the msg_url is admin_password_enable\n",
             "Can Set Report Success!\n", "The inReport is 9 1 0 0\n", "Response is available!\n",
             "Stop The Over Timer!\n", "NO Timer!\n",
             "Response available,Ready to Get Report for first PDU Frame!\n",
             "Can Get Response Success!\n", "No neee fetch more times, just once!\n",
             "The jsonHeadString is {\"diag_info\":\"none\",\"msg_id\":16,"}) {
        EXPECT_TRUE(text.contains(hid + line)) << line;
    }
    EXPECT_EQ(iface->messageID(), "16");
    EXPECT_EQ(iface->messageURL(), "admin_password_enable");
}

TEST_F(ExchangeTest, DispatchByStatusAndMessageID)
{
    struct Case {
        const char *msgID;
        const char *url;
        int status;
        const char *statusString;
        std::optional<QString> failure;  // none: completes with nothing
        QOVAFailure::Cause cause = QOVAFailure::Cause::Refused;
    };
    using C = QOVAFailure::Cause;
    const Case cases[] = {
        // A sign-in: the device's refusal (4xx) is its own text; a status
        // that judges nothing of the password (busy, an internal error) is
        // an error of the device's own, with its own text too. A password
        // change gives the device's text for every status. Any other 4xx is
        // the device's refusal; a 5xx its own error.
        {"17", "login", 400, "Password is wrong", QString("Password is wrong"), C::Refused},
        {"17", "login", 401, "invalid password", QString("invalid password"), C::Refused},
        {"17", "login", 500, "Busy", QString("Busy"), C::DeviceFailed},
        {"17", "login", 503, "Unavailable", QString("Unavailable"), C::DeviceFailed},
        {"17", "admin", 401, "invalid old password", QString("invalid old password"), C::Refused},
        {"17", "admin", 500, "Busy", QString("Busy"), C::DeviceFailed},
        {"46", "some_url", 400, "bad", QString("bad"), C::Refused},
        {"46", "some_url", 201, "x", QString("needPassword"), C::Refused},
        {"46", "some_url", 408, "x", QString("fail"), C::DeviceFailed},
        {"46", "some_url", 500, "x", errorText(QOVAError::errorResponseNotCorrect()), C::DeviceFailed},
        {"27", "some_url", 408, "NULL", std::nullopt},
        {"27", "some_url", 408, "null", std::nullopt},
        {"27", "some_url", 408, "timeout", QString("timeout"), C::Refused},
        {"5", "some_url", 400, "bad", QString("Reject"), C::Refused},
        {"5", "some_url", 404, "missing", QString("missing"), C::Refused},
        {"5", "some_url", 500, "broken", errorText(QOVAError::errorResponseNotCorrect()), C::DeviceFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.msgID << " " << c.url << " " << c.status << " " << c.statusString);
        device->setHandler([&](const FakeRequest &) {
            FakeReply r;
            r.statusCode = c.status;
            r.statusString = c.statusString;
            return r;
        });
        Outcome out;
        get(c.msgID, c.url, "NSData", out);
        ASSERT_TRUE(waitUntil([&] { return out.calls > 0; }));
        EXPECT_EQ(out.failure, c.failure);
        if (c.failure) {
            EXPECT_EQ(out.cause, c.cause);
        } else {
            ASSERT_TRUE(out.completion.has_value());
            EXPECT_TRUE(std::holds_alternative<std::monostate>(*out.completion));
        }
    }
    EXPECT_TRUE(waitForLog("response status code 404, the response status string is missing")
                    .contains("missing"));
}

TEST_F(ExchangeTest, SuccessfulReplies)
{
    QByteArray big(100000, Qt::Uninitialized);
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    QByteArray replyBody;
    bool withBody = true;
    device->setHandler([&](const FakeRequest &) {
        FakeReply r;
        if (withBody)
            r.body = replyBody;
        return r;
    });

    // A long raw reply in 2048-byte reports.
    replyBody = big;
    Outcome raw;
    get("9", "config_file", "NSData", raw);
    ASSERT_TRUE(waitUntil([&] { return raw.calls > 0; }));
    ASSERT_TRUE(raw.completion.has_value());
    EXPECT_EQ(std::get<QByteArray>(*raw.completion), big);

    // Without a body: empty bytes for a raw GET, the decoding error for a
    // model GET.
    withBody = false;
    Outcome emptyRaw;
    get("13", "x", "NSData", emptyRaw);
    ASSERT_TRUE(waitUntil([&] { return emptyRaw.calls > 0; }));
    ASSERT_TRUE(emptyRaw.completion.has_value());
    EXPECT_EQ(std::get<QByteArray>(*emptyRaw.completion), QByteArray());

    Outcome emptyModel;
    get("14", "x", "PasswordEnableModel", emptyModel);
    ASSERT_TRUE(waitUntil([&] { return emptyModel.calls > 0; }));
    QString decodeError;
    QOVAModelRegistry::modelFromJSONData("PasswordEnableModel", QByteArray(), &decodeError);
    EXPECT_EQ(emptyModel.failure, decodeError);
    EXPECT_FALSE(decodeError.isEmpty());

    withBody = true;
    replyBody = R"({"enable_password":"yes"})";
    Outcome badModel;
    get("15", "x", "PasswordEnableModel", badModel);
    ASSERT_TRUE(waitUntil([&] { return badModel.calls > 0; }));
    EXPECT_TRUE(badModel.failure.has_value());

    // PUTs: "Success!" with or without a reply body; the device gets the
    // body as sent.
    Outcome put;
    iface->putInformationToUSBDevice(head("30", "device_name", "PUT"),
                                     QJsonObject{{"name", "Room 1"}}, put.successBlock(),
                                     put.failureBlock(), QOVARepeat::Harmless);
    ASSERT_TRUE(waitUntil([&] { return put.calls > 0; }));
    EXPECT_EQ(put.success, QString("Success!"));
    auto requests = device->requests();
    EXPECT_EQ(requests.back().body, QByteArray(R"({"name":"Room 1"})"));
    EXPECT_EQ(requests.back().dataType, 0);

    QTemporaryDir dir;
    const QString path = dir.path() + "/cert.pem";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(big.left(5000));
    }
    Outcome file;
    iface->putFileDataToUSBDevice(head("45", "certificate", "PUT"), path, file.successBlock(),
                                  file.failureBlock(), QOVARepeat::Harmless);
    ASSERT_TRUE(waitUntil([&] { return file.calls > 0; }));
    EXPECT_EQ(file.success, QString("Success!"));
    requests = device->requests();
    EXPECT_EQ(requests.back().body, big.left(5000));
    EXPECT_EQ(requests.back().dataType, 1);

    Outcome missing;
    iface->putFileDataToUSBDevice(head("45", "certificate", "PUT"), dir.path() + "/none",
                                  missing.successBlock(), missing.failureBlock(), QOVARepeat::Harmless);
    ASSERT_TRUE(waitUntil([&] { return missing.calls > 0; }));
    requests = device->requests();
    EXPECT_FALSE(requests.back().hadBody);
    EXPECT_EQ(requests.back().dataType, 1);
}

TEST_F(ExchangeTest, Faults)
{
    struct Case {
        const char *name;
        std::function<void(FakeReply &)> fault;
        int failGetAt;
        std::optional<QString> failure;  // none: any non-empty text
        int reads;                       // feature reports read, -1: don't care
    };
    const QString error5 = errorText(QOVAError::errorGetResponseFailure());
    // A reply naming an id nothing waits under is nobody's: it fails
    // nothing, and the request waits out its time (shortened here).
    const Case cases[] = {
        {"reply for another message id", [](FakeReply &r) { r.headOverrides["msg_id"] = 99; }, -1,
         errorText(QOVAError::errorResponseOvertime()), 1},
        {"head without diag_info", [](FakeReply &r) { r.headRemovals << "diag_info"; }, -1,
         std::nullopt, 1},
        {"head not UTF-8", [](FakeReply &r) { r.rawHead = QByteArray("{\"a\":\"\xFF\xFE\"}"); },
         -1, error5, 1},
        {"first frame unreadable", [](FakeReply &) {}, 0, error5, 1},
        {"third frame unreadable", [](FakeReply &r) { r.body = QByteArray(1000, 'b'); }, 2,
         error5, 3},
        {"absurd body length",
         [](FakeReply &r) { r.declaredBodyLength = 0x20000000u; }, -1, error5, 1},
    };
    // Each case under an id of its own: a request failed this way keeps its
    // place for the reply that may still come.
    int id = 60;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device->failGetAt(c.failGetAt);
        device->setHandler([&](const FakeRequest &) {
            FakeReply r;
            c.fault(r);
            return r;
        });
        const int readsBefore = device->getCount();
        Outcome out;
        QOVAReplyBounds::setOrdinaryOverride(300);
        get(QString::number(id++), "x", "NSData", out);
        QOVAReplyBounds::setOrdinaryOverride(3000);
        ASSERT_TRUE(waitUntil([&] { return out.calls > 0; }));
        ASSERT_TRUE(out.failure.has_value());
        if (c.failure) {
            EXPECT_EQ(*out.failure, *c.failure);
        } else {
            EXPECT_FALSE(out.failure->isEmpty());
            EXPECT_NE(*out.failure, error5);
        }
        EXPECT_EQ(device->getCount() - readsBefore, c.reads);
    }
    device->failGetAt(-1);

    // No reply: the request fails once it has waited its time; the next
    // request is answered as usual meanwhile.
    device->setHandler([](const FakeRequest &req) {
        FakeReply r;
        r.silent = req.head.value("msg_id").toString() == "3";
        return r;
    });
    Outcome silent;
    Outcome next;
    QOVAReplyBounds::setOrdinaryOverride(100);
    get("3", "x", "NSData", silent);
    QOVAReplyBounds::setOrdinaryOverride(3000);
    get("4", "x", "NSData", next);
    ASSERT_TRUE(waitUntil([&] { return next.calls > 0; }));
    ASSERT_TRUE(waitUntil([&] { return silent.calls > 0; }));
    EXPECT_EQ(silent.failure, errorText(QOVAError::errorResponseOvertime()));
    EXPECT_TRUE(silent.onMainThread);

    // A failed send reports error 1 at once. Refused before the device took
    // it, it leaves no trace: the next request under its id goes.
    device->failSet(true);
    Outcome unsent;
    get("8", "x", "NSData", unsent);
    EXPECT_EQ(unsent.failure, errorText(QOVAError::errorSetReportFailure()));
    device->failSet(false);
}

// A send that failed after the device took the request (a lost
// acknowledgement) reports error 1 at once, and its place stays: another
// question under its id fails at once, unsent, until the device's reply to
// it has come and been swallowed; then the next request under the id goes
// and hears its own reply.
TEST_F(ExchangeTest, ASendThatFailedAfterTheDeviceTookItKeepsItsPlace)
{
    device->setHandler([](const FakeRequest &req) {
        FakeReply r;
        r.body = req.head.value("url").toString().toUtf8();
        r.held = true;
        return r;
    });
    device->failSet(true, true);
    Outcome taken;
    get("8", "x", "NSData", taken);
    EXPECT_EQ(taken.failure, errorText(QOVAError::errorSetReportFailure()));
    device->failSet(false);
    const size_t sent = device->requests().size();
    Outcome refused;
    get("8", "y", "NSData", refused);
    QCoreApplication::processEvents();
    EXPECT_EQ(refused.failure, errorText(QOVAError::errorEarlierRequestUnanswered()));
    EXPECT_EQ(device->requests().size(), sent);
    device->releaseHeld();  // the reply to x
    ASSERT_TRUE(waitForLogCount("Have not this Handler", 1));
    Outcome after;
    get("8", "y", "NSData", after);
    EXPECT_EQ(device->requests().size(), sent + 1);
    device->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return after.calls > 0; }));
    ASSERT_TRUE(after.completion.has_value());
    EXPECT_EQ(std::get<QByteArray>(*after.completion), QByteArray("y"));
    EXPECT_EQ(taken.calls, 1);
}

// Two writes under one message id in quick succession, as a switch flipped
// twice sends them: the second goes once the first is answered, so each
// hears its own reply, and a refusal of the first is never taken for the
// second's success. A request that has given up keeps its id busy for its
// late reply: the next request under the id goes once that reply has come,
// and hears only its own; requests under other ids go meanwhile.
TEST_F(ExchangeTest, RepliesUnderOneIdReachTheirRequestsInOrder)
{
    const QString rejected = errorText(QOVAError::errorSetReportRejected());
    const QString overtime = errorText(QOVAError::errorResponseOvertime());
    // The device keeps every reply until the test lets it go: a refusal to
    // the first request, a success to every later one.
    int asked = 0;
    device->setHandler([&](const FakeRequest &) {
        FakeReply r;
        r.held = true;
        r.statusCode = asked++ == 0 ? 400 : 200;
        return r;
    });
    auto put51 = [this](Outcome &out) {
        iface->putInformationToUSBDevice(head("51", "server_ca_validation", "PUT"), std::nullopt,
                                         out.successBlock(), out.failureBlock(), QOVARepeat::Harmless);
    };
    Outcome first;
    Outcome second;
    put51(first);
    put51(second);
    EXPECT_EQ(device->requests().size(), 1u);  // the second waits for the first's reply
    device->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return first.calls > 0 && device->requests().size() == 2; }));
    device->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return second.calls > 0; }));
    EXPECT_EQ(first.failure, rejected);
    EXPECT_EQ(second.success, QString("Success!"));

    // A gives up before the device answers; B asks the very same again
    // under the same id: it goes at once, and takes the next reply under
    // the id (A's late refusal), which answers that same write. Its own
    // reply goes to A's place; then the id is free for another question.
    // Unscaled times here: A gives up after 50 ms; its place lasts until its
    // reply.
    platform::setTimeScale(1.0);
    asked = 0;
    Outcome a;
    Outcome b;
    Outcome other;
    QOVAReplyBounds::setOrdinaryOverride(0.05);
    put51(a);
    ASSERT_TRUE(waitUntil([&] { return a.calls > 0; }));
    EXPECT_EQ(a.failure, overtime);
    QOVAReplyBounds::setOrdinaryOverride(3000);
    const size_t sent = device->requests().size();
    put51(b);
    get("12", "device_info", "NSData", other);
    EXPECT_EQ(device->requests().size(), sent + 2);  // B and the read go
    // Another write under the id waits for both replies.
    Outcome c;
    iface->putInformationToUSBDevice(head("51", "server_ca_validation", "PUT"),
                                     QJsonObject{{"validate", false}}, c.successBlock(),
                                     c.failureBlock(), QOVARepeat::Harmless);
    EXPECT_EQ(device->requests().size(), sent + 2);
    device->releaseHeld();  // A's late refusal, B's and the read's replies
    ASSERT_TRUE(waitUntil([&] { return other.calls > 0 && b.calls > 0 && device->requests().size() == sent + 3; }));
    EXPECT_EQ(b.calls, 1);
    EXPECT_EQ(b.failure, rejected);
    EXPECT_TRUE(other.completion.has_value());
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(c.calls, 0);
    device->releaseHeld();  // C's reply
    ASSERT_TRUE(waitUntil([&] { return c.calls > 0; }));
    EXPECT_EQ(c.success, QString("Success!"));
}

// A repeat of a request that acts again on the device (a restart) does not
// go behind the identical one that gave up: told that one's late outcome, it
// would have its own answer dropped. Only that late reply frees the id, and
// it may never come: the repeat fails at once, unsent, saying an earlier
// request went unanswered, and so does another question under the id. Once
// the late reply has come, a restart is sent and hears its own answer.
TEST_F(ExchangeTest, ARepeatNotHarmlessToRepeatFailsAtOnceUntilTheFirstOnesReplyCame)
{
    const QString rejected = errorText(QOVAError::errorSetReportRejected());
    const QString overtime = errorText(QOVAError::errorResponseOvertime());
    const QString unanswered = errorText(QOVAError::errorEarlierRequestUnanswered());
    platform::setTimeScale(1.0);
    // The first restart is answered late, with a success; every later one
    // is refused.
    int asked = 0;
    device->setHandler([&](const FakeRequest &) {
        FakeReply r;
        r.held = true;
        r.statusCode = asked++ == 0 ? 200 : 400;
        return r;
    });
    auto restart = [this](Outcome &out) {
        iface->putInformationToUSBDevice(head("18", "ops", "PUT"), QJsonObject{{"action", "restart"}},
                                         out.successBlock(), out.failureBlock(), QOVARepeat::Once);
    };
    Outcome first;
    QOVAReplyBounds::setOrdinaryOverride(0.05);
    restart(first);
    ASSERT_TRUE(waitUntil([&] { return first.calls > 0; }));
    EXPECT_EQ(first.failure, overtime);

    // Told at once (its own wait is long), unsent.
    QOVAReplyBounds::setOrdinaryOverride(3000);
    Outcome repeat;
    restart(repeat);
    QCoreApplication::processEvents();  // told as any end, on the main thread
    EXPECT_EQ(repeat.calls, 1);
    EXPECT_EQ(repeat.failure, unanswered);
    Outcome other;
    iface->putInformationToUSBDevice(head("18", "ops", "PUT"), QJsonObject{{"action", "reset"}},
                                     other.successBlock(), other.failureBlock(), QOVARepeat::Once);
    QCoreApplication::processEvents();
    EXPECT_EQ(other.calls, 1);
    EXPECT_EQ(other.failure, unanswered);
    EXPECT_EQ(device->requests().size(), 1u);

    device->releaseHeld();  // the first one's late success: swallowed
    ASSERT_TRUE(waitForLogCount("Have not this Handler", 1));
    // The late reply is in, the id free: the restart goes.
    Outcome again;
    restart(again);
    EXPECT_EQ(device->requests().size(), 2u);
    EXPECT_EQ(again.calls, 0);
    device->releaseHeld();  // its own refusal
    ASSERT_TRUE(waitUntil([&] { return again.calls > 0; }));
    EXPECT_EQ(again.failure, rejected);
    EXPECT_FALSE(again.success);
    EXPECT_EQ(first.calls + repeat.calls + other.calls + again.calls, 4);
}

// The end of the audio test sent behind a start that gave up: the device
// answers the end (with the recording) and never the start it replaces, so
// the start's place must not swallow that answer.
TEST_F(ExchangeTest, TheAudioTestsEndBehindAStartThatGaveUpHearsItsReply)
{
    device->setHandler([](const FakeRequest &req) {
        FakeReply r;
        const QString url = req.head.value("url").toString();
        r.silent = url == "audio_diagnostic_record_start";
        r.body = QByteArray("recording");
        return r;
    });
    Outcome start;
    Outcome stop;
    get("21", "audio_diagnostic_record_start", "NSData", start);
    ASSERT_TRUE(waitUntil([&] { return start.calls > 0; }));
    EXPECT_EQ(start.failure, errorText(QOVAError::errorResponseOvertime()));
    get("21", "audio_diagnostic_record_stop", "NSData", stop);
    ASSERT_TRUE(waitUntil([&] { return stop.calls > 0; }));
    ASSERT_TRUE(stop.completion) << qPrintable(stop.failure.value_or(QString()));
    EXPECT_EQ(std::get<QByteArray>(*stop.completion), "recording");
    EXPECT_EQ(start.calls, 1);
}

// A write whose reply cannot be read fails with error 5. When a reply was
// read in part and nothing else was asked, it was that write's own: its
// place goes. When nothing could be read at all, the write's reply may still
// come, however late: its place stays. Either way the user's retry of the
// same write goes at once and is answered (by its own reply, or by the late
// one of the same write); another write under the id is held while the
// place stands, and gives up unsent saying so.
TEST_F(ExchangeTest, TheRetryOfAWriteWhoseReplyWasUnreadableHearsItsOwnReply)
{
    const QString error5 = errorText(QOVAError::errorGetResponseFailure());
    device->setHandler([&](const FakeRequest &) {
        FakeReply r;
        r.body = QByteArray(600, 'b');  // three reports
        return r;
    });
    // The first write waits a minute for its reply: 600 ms here.
    platform::setTimeScale(0.01);
    for (const int failGetAt : {1, 0}) {
        SCOPED_TRACE(failGetAt == 1 ? "cut short" : "nothing read");
        QOVAReplyBounds::setOrdinaryOverride(60);
        device->failGetAt(failGetAt);
        Outcome write;
        iface->putInformationToUSBDevice(head("40", "network", "PUT"), QJsonObject{{"dhcp", true}},
                                         write.successBlock(), write.failureBlock(), QOVARepeat::Harmless);
        ASSERT_TRUE(waitUntil([&] { return write.calls > 0; }));
        EXPECT_EQ(write.failure, error5);
        device->failGetAt(-1);
        QOVAReplyBounds::setOrdinaryOverride(3000);

        const size_t sent = device->requests().size();
        Outcome other;
        if (failGetAt == 0)
            QOVAReplyBounds::setOrdinaryOverride(60);
        iface->putInformationToUSBDevice(head("40", "network", "PUT"), QJsonObject{{"dhcp", false}},
                                         other.successBlock(), other.failureBlock(), QOVARepeat::Harmless);
        QOVAReplyBounds::setOrdinaryOverride(3000);
        ASSERT_TRUE(waitUntil([&] { return other.calls > 0; }));
        if (failGetAt == 1)
            EXPECT_EQ(other.success, QString("Success!"));
        else
            EXPECT_EQ(other.failure, errorText(QOVAError::errorEarlierRequestUnanswered()));
        EXPECT_EQ(device->requests().size(), failGetAt == 1 ? sent + 1 : sent);

        Outcome retry;
        iface->putInformationToUSBDevice(head("40", "network", "PUT"), QJsonObject{{"dhcp", true}},
                                         retry.successBlock(), retry.failureBlock(), QOVARepeat::Harmless);
        ASSERT_TRUE(waitUntil([&] { return retry.calls > 0; }));
        EXPECT_EQ(retry.success, QString("Success!"));
        EXPECT_EQ(device->requests().size(), failGetAt == 1 ? sent + 2 : sent + 1);
        EXPECT_EQ(write.calls, 1);
    }
}

// While a log fetch waits, GETs are held back (the end of the audio test
// excepted). A held GET takes no reply: the stop of the audio test shares
// its message id with the start held back before it, and hears its own
// reply. Once the fetch's wait is over (here: a reply came), the held GETs
// are sent, each hearing its own reply.
TEST_F(ExchangeTest, HeldGetsAreSentWhenTheLogFetchEndsAndHearOnlyTheirOwnReplies)
{
    platform::setTimeScale(1.0);   // no bound runs out while the test holds the log
    device->setHandler([](const FakeRequest &req) {
        FakeReply r;
        const QString url = req.head.value("url").toString();
        r.held = url == "system_log";
        r.body = QByteArray("reply to ") + url.toUtf8();
        return r;
    });
    Outcome log;
    Outcome info;
    Outcome start;
    Outcome stop;
    get("11", "system_log", "NSData", log);
    get("12", "device_info", "NSData", info);
    get("21", "audio_diagnostic_record_start", "NSData", start);
    EXPECT_EQ(device->requests().size(), 1u);  // both held back
    get("21", "audio_diagnostic_record_stop", "NSData", stop);

    // The stop is sent and answered; its reply ends the fetch's wait, so the
    // held GETs go, in the order they were asked.
    ASSERT_TRUE(waitUntil([&] { return stop.calls > 0 && info.calls > 0 && start.calls > 0; }));
    auto bytes = [](const Outcome &o) {
        return o.completion ? std::get<QByteArray>(*o.completion) : QByteArray("(failed)");
    };
    EXPECT_EQ(bytes(stop), "reply to audio_diagnostic_record_stop");
    EXPECT_EQ(bytes(info), "reply to device_info");
    EXPECT_EQ(bytes(start), "reply to audio_diagnostic_record_start");
    QStringList sent;
    for (const FakeRequest &r : device->requests())
        sent << r.head.value("url").toString();
    EXPECT_EQ(sent, QStringList({"system_log", "audio_diagnostic_record_stop", "device_info",
                                 "audio_diagnostic_record_start"}));

    EXPECT_EQ(log.calls, 0);
    device->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return log.calls > 0; }));
    EXPECT_EQ(bytes(log), "reply to system_log");
    for (const Outcome *out : {&log, &info, &start, &stop})
        EXPECT_EQ(out->calls, 1);
}

// A log fetch the device never answers ends at its bound, and the GET held
// back behind it is sent then, its own bound starting only when it is sent:
// it is answered although it waited longer than its bound to go.
TEST_F(ExchangeTest, HeldGetIsSentWhenTheLogFetchGivesUpAndHasItsWholeBound)
{
    // The fetch gives up after 3 s; an ordinary request waits 1 s.
    platform::setTimeScale(0.05);
    QOVAReplyBounds::setOrdinaryOverride(20);
    device->setHandler([](const FakeRequest &req) {
        FakeReply r;
        r.held = req.head.value("url").toString() == "system_log";
        r.body = "information";
        return r;
    });
    Outcome log;
    Outcome info;
    get("11", "system_log", "NSData", log);
    get("12", "device_info", "NSData", info);
    EXPECT_EQ(device->requests().size(), 1u);   // held back

    ASSERT_TRUE(waitUntil([&] { return log.calls > 0 && info.calls > 0; }, 20000));
    EXPECT_EQ(log.failure, errorText(QOVAError::errorResponseOvertime()));
    ASSERT_TRUE(info.completion.has_value()) << qPrintable(info.failure.value_or(QString()));
    EXPECT_EQ(std::get<QByteArray>(*info.completion), "information");
    ASSERT_EQ(device->requests().size(), 2u);
    EXPECT_EQ(device->requests().back().head.value("url").toString(), "device_info");
}

// A GET held back while a log fetch waits keeps the watch it was asked
// under until it is answered: a page that waits for it shows that it waits.
TEST_F(ExchangeTest, HeldGetKeepsTheWatchItWasAskedUnder)
{
    platform::setTimeScale(1.0);   // no bound runs out while the test holds the log
    device->setHandler([](const FakeRequest &req) {
        FakeReply r;
        r.held = req.head.value("url").toString() == "system_log";
        return r;
    });
    Outcome log;
    Outcome info;
    get("11", "system_log", "NSData", log);
    bool watchEnded = false;
    {
        const QOVARequestWatch::Scope scope(QOVARequestWatch::makeToken([&] { watchEnded = true; }));
        get("12", "device_info", "NSData", info);
    }
    EXPECT_EQ(device->requests().size(), 1u);   // held back
    EXPECT_FALSE(watchEnded);

    device->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return info.calls > 0; }));
    EXPECT_TRUE(info.completion.has_value());
    EXPECT_TRUE(watchEnded);
}

// A remote-control upgrade's progress is the share of its file's reports
// the video bar took, told as each is taken: none before the first. With the
// whole file the bar installs it on the remote control until it answers: no
// progress comes then, the log says so once a second, the 60 s over-timer
// fails nothing, and the reply's words end it. A report the bar refuses
// part-way stops the progress where it was, and the upgrade ends as sent in
// part.
TEST_F(ExchangeTest, RemoteControlUpgradeProgressIsTheShareOfReportsTaken)
{
    QString statusString;
    device->setHandler([&](const FakeRequest &) {
        FakeReply r;
        r.held = true;
        r.statusString = statusString;
        return r;
    });
    QTemporaryDir dir;
    const QString image = dir.path() + "/remote.bin";
    {
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(3000, 'r'));
    }
    const struct {
        const char *name;
        int refusedAt;        // the report refused (0: the first), -1: none
        const char *answer;   // the bar's status string
    } cases[] = {
        {"installed", -1, "success"},
        {"the bar fails the install", -1, "failed"},
        {"the fifth report refused", 4, nullptr},
    };
    int overtimes = 0;
    int installingLines = 0;
    size_t reports = 0;  // of the whole file, as the first case sent it
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        statusString = QString::fromLatin1(c.answer);
        device->failSetAt(c.refusedAt);
        const int before = device->framesTaken();
        // Each progress told, with the reports the bar had taken then.
        std::vector<std::pair<double, int>> progress;
        iface->setProgressBlock([&](double p) { progress.emplace_back(p, device->framesTaken() - before); });
        Outcome put;
        iface->putFileDataToUSBDevice(head("33", "remote_control_upgrade", "PUT"), image,
                                      put.successBlock(), put.failureBlock(), QOVARepeat::Harmless);
        // (The file goes over turns of the event loop.)
        ASSERT_TRUE(waitUntil([&] {
            return c.refusedAt >= 0 ? put.calls > 0 : !progress.empty() && progress.back().first == 1.0;
        }));
        const int taken = device->framesTaken() - before;
        if (c.refusedAt < 0)
            reports = size_t(taken);
        ASSERT_GT(reports, 5u);
        // One share for each report taken, as it was taken.
        std::vector<std::pair<double, int>> expected;
        for (int k = 1; k <= taken; ++k)
            expected.emplace_back(double(k) / double(reports), k);
        EXPECT_EQ(progress, expected);
        if (c.refusedAt >= 0) {
            EXPECT_EQ(taken, c.refusedAt);
            ASSERT_TRUE(waitUntil([&] { return put.calls > 0; }));
            EXPECT_EQ(put.cause, QOVAFailure::Cause::PartSent);
            EXPECT_EQ(put.failure, errorText(QOVAError::errorSetReportFailure()));
            EXPECT_EQ(progress, expected);
            continue;
        }
        ASSERT_EQ(progress.back().first, 1.0);
        // The bar installs it: the log says so while it waits; the over-timer
        // ends and fails nothing.
        installingLines += 2;
        ASSERT_TRUE(waitForLogCount("Remote Controller is Updating!!!", installingLines));
        ASSERT_TRUE(waitForLogCount("Orbrin HID Interface Overtime!", ++overtimes));
        QCoreApplication::processEvents();
        EXPECT_EQ(put.calls, 0);
        device->releaseHeld();
        ASSERT_TRUE(waitUntil([&] { return put.calls > 0; }));
        // The reply adds no progress.
        EXPECT_EQ(progress, expected);
        if (QString(c.answer) == "success")
            EXPECT_EQ(put.success, QString("Success!"));
        else
            EXPECT_EQ(put.failure, QString("failed"));  // the device's own words
        // Every line logged before the end is in the file once a line logged
        // after it is (one writer, in order).
        const QByteArray mark = QByteArray("upgrade case over: ") + c.name;
        QOVA_LOG(INFO, HID, "%s", mark.constData());
        installingLines = int(waitForLog(mark).count("Remote Controller is Updating!!!"));
    }
}

// A remote control's file goes over many turns of the main thread: the call
// returns before the file is out, the event loop runs between its reports
// (the window draws the progress), and a request asked meanwhile waits
// until the file is out, then goes whole, after it.
// A request too long for one turn of the main thread goes over several,
// and nothing goes between its reports: a remote control's file (its
// progress told as it goes) and a file of any other kind (a certificate).
TEST_F(ExchangeTest, ALongRequestGoesOverTurnsAndNothingGoesBetweenItsReports)
{
    for (const char *url : {"remote_control_upgrade", "certificate_install"}) {
        SCOPED_TRACE(url);
        const size_t requestsBefore = device->requests().size();
        device->setHandler([url](const FakeRequest &req) {
            FakeReply r;
            r.held = req.head.value("url").toString() == QLatin1String(url);
            return r;
        });
        QTemporaryDir dir;
        const QString image = dir.path() + "/file.bin";
        {
            QFile f(image);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(100 * 1024, 'r'));
        }
        // Some four hundred reports, each taking 2 ms on the bus.
        device->setTransferTime(std::chrono::milliseconds(2));
        std::vector<double> progress;
        iface->setProgressBlock([&](double p) { progress.push_back(p); });
        int turns = 0;
        const int framesBefore = device->framesTaken();
        int framesInTheCall = 0;
        QTimer loop;
        QObject::connect(&loop, &QTimer::timeout, [&] {
            if (device->framesTaken() > framesBefore && device->requests().size() == requestsBefore)
                ++turns;
        });
        loop.start(0);
        Outcome file;
        iface->putFileDataToUSBDevice(head("33", url, "PUT"), image, file.successBlock(), file.failureBlock(),
                                      QOVARepeat::Harmless);
        framesInTheCall = device->framesTaken() - framesBefore;
        EXPECT_GT(framesInTheCall, 0) << "nothing went in the call";
        Outcome meanwhile;
        iface->putInformationToUSBDevice(head("31", "y", "PUT"), QJsonObject{}, meanwhile.successBlock(),
                                         meanwhile.failureBlock(), QOVARepeat::Harmless);
        ASSERT_TRUE(waitUntil([&] { return meanwhile.calls > 0; }));
        EXPECT_EQ(meanwhile.success, QString("Success!"));
        EXPECT_LT(framesInTheCall, device->framesTaken() - framesBefore - 1) << "the whole file went within the call";
        EXPECT_GT(turns, 10) << "the event loop hardly ran while the file went";
        if (QLatin1String(url) == QLatin1String("remote_control_upgrade")) {
            ASSERT_FALSE(progress.empty());
            EXPECT_EQ(progress.back(), 1.0);
        } else {
            EXPECT_TRUE(progress.empty()) << "progress told of a file that is not a remote control's";
        }
        const std::vector<FakeRequest> requests = device->requests();
        ASSERT_EQ(requests.size(), requestsBefore + 2) << "a request went between the file's reports";
        EXPECT_EQ(requests[requestsBefore].head.value("url").toString(), QString(url));
        EXPECT_EQ(requests[requestsBefore + 1].head.value("url").toString(), QString("y"));
        device->setTransferTime({});
        device->releaseHeld();
        ASSERT_TRUE(waitUntil([&] { return file.calls > 0; }));
        EXPECT_EQ(file.success, QString("Success!"));
        iface->setProgressBlock(nullptr);
    }
}

// Every request has its own bound; the over-timer of a long request only
// holds reads back while it runs. When the 60 s over-timer of a
// remote-control upgrade ends, the audio test asked before it (350 s) is
// not failed: it still waits for its reply, and gets it.
TEST_F(ExchangeTest, TheOverTimerFailsNoRequestWithinItsOwnBound)
{
    // The over-timer ends after 600 ms, the audio test's bound after 3.5 s.
    platform::setTimeScale(0.01);
    device->setHandler([](const FakeRequest &req) {
        FakeReply r;
        r.held = true;
        r.body = "reply to " + req.head.value("url").toString().toUtf8();
        return r;
    });
    Outcome audio;
    Outcome upgrade;
    get("21", "audio_diagnostic_record_start", "NSData", audio);
    iface->putInformationToUSBDevice(head("33", "remote_control_upgrade", "PUT"), std::nullopt,
                                     upgrade.successBlock(), upgrade.failureBlock(), QOVARepeat::Harmless);
    ASSERT_TRUE(waitForLogCount("Orbrin HID Interface Overtime!", 1));
    QCoreApplication::processEvents();
    EXPECT_EQ(audio.calls, 0);
    EXPECT_EQ(upgrade.calls, 0);

    device->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return audio.calls > 0 && upgrade.calls > 0; }));
    ASSERT_TRUE(audio.completion.has_value()) << qPrintable(audio.failure.value_or(QString()));
    EXPECT_EQ(std::get<QByteArray>(*audio.completion), "reply to audio_diagnostic_record_start");
    EXPECT_EQ(upgrade.success, QString("Success!"));
}

// Collects the names (and user info) posted while it lives.
struct Posts {
    QObject context;
    std::vector<std::pair<QString, std::optional<QVariantMap>>> seen;
    explicit Posts(const QStringList &names)
    {
        for (const QString &name : names)
            QOVANotificationCenter::defaultCenter().addEveryDeviceObserver(
                name, &context,
                [this](const QString &, const QOVANotification &n) { seen.emplace_back(n.name, n.userInfo); });
    }
};

TEST_F(ExchangeTest, WiFiAndRemoteControlEvents)
{
    Posts posts({"QOVAWiFiConnectedInformation", "QOVAWiFiDisconnectedInformation",
                 "QOVAWiFiConnectingInformation", "QOVAWiFiEnableInformation",
                 "QOVAWifiDisableInformation", "QOVARemoteControlSleep", "QOVARemoteControlActive",
                 "QOVARemoteControlUnPair", "QOVARemoteControlPair"});
    for (uint8_t code = 0; code <= 6; ++code)
        device->raiseInputReport({9, 2, code, 0});
    for (uint8_t code = 0; code <= 4; ++code)
        device->raiseInputReport({9, 3, code, 0});
    device->raiseInputReport({8, 2, 0, 0});   // not 9: ignored
    device->raiseInputReport({9, 7, 0, 0});   // unknown kind
    device->raiseInputReport({9, 2, 0, 1});   // code 256
    ASSERT_TRUE(waitUntil([&] { return posts.seen.size() >= 9; }));
    waitForLog("The inReport is 9 2 0 1");
    QCoreApplication::processEvents();
    const QStringList expected = {"QOVAWiFiConnectedInformation", "QOVAWiFiDisconnectedInformation",
                                  "QOVAWiFiConnectingInformation", "QOVAWiFiEnableInformation",
                                  "QOVAWifiDisableInformation", "QOVARemoteControlSleep",
                                  "QOVARemoteControlActive", "QOVARemoteControlUnPair",
                                  "QOVARemoteControlPair"};
    ASSERT_EQ(posts.seen.size(), size_t(expected.size()));
    // Each names the device it was raised for.
    for (size_t i = 0; i < posts.seen.size(); ++i) {
        EXPECT_EQ(posts.seen[i].first, expected[qsizetype(i)]);
        ASSERT_TRUE(posts.seen[i].second.has_value());
        EXPECT_EQ(posts.seen[i].second->value("productSeriaNumber").toString(), "FAKE0001");
    }
}

TEST_F(ExchangeTest, RemoteUpgradeNoticeIsReportedWithTheNextReply)
{
    Posts posts({"QOVARemoteControlUpgrade"});
    int status = 200;
    device->setHandler([&](const FakeRequest &) {
        FakeReply r;
        r.statusCode = status;
        r.statusString = "x";
        return r;
    });
    for (int code : {200, 500}) {
        status = code;
        posts.seen.clear();
        const int reads = device->getCount();
        device->raiseInputReport({9, 1, 1, 0});
        EXPECT_TRUE(waitUntil([&] { return iface->isRemoteControl(); }));
        EXPECT_EQ(device->getCount(), reads);  // the notice reads nothing
        Outcome out;
        get("2", "x", "NSData", out);
        ASSERT_TRUE(waitUntil([&] { return out.calls > 0; }));
        ASSERT_EQ(posts.seen.size(), 1u);
        EXPECT_EQ(posts.seen[0].second->value("remoteUpgrade").toBool(), code == 200);
        // With its status: a failure is told as a refusal or as an error.
        EXPECT_EQ(posts.seen[0].second->value("remoteUpgradeStatus").toInt(), code);
        EXPECT_EQ(posts.seen[0].second->value("productSeriaNumber").toString(), "FAKE0001");
        EXPECT_FALSE(iface->isRemoteControl());
    }

    // Not while an upgrade (33) waits for its reply.
    posts.seen.clear();
    status = 200;
    device->setHandler([&](const FakeRequest &req) {
        FakeReply r;
        r.silent = req.head.value("msg_id").toString() == "33";
        return r;
    });
    Outcome upgrade;
    iface->putInformationToUSBDevice(head("33", "remote_control_upgrade", "PUT"), std::nullopt,
                                     upgrade.successBlock(), upgrade.failureBlock(), QOVARepeat::Harmless);
    device->raiseInputReport({9, 1, 1, 0});
    EXPECT_TRUE(waitUntil([&] { return iface->isRemoteControl(); }));
    // GETs are held while the upgrade's time-out runs; a PUT still goes.
    Outcome out;
    iface->putInformationToUSBDevice(head("31", "y", "PUT"), QJsonObject{}, out.successBlock(),
                                     out.failureBlock(), QOVARepeat::Harmless);
    ASSERT_TRUE(waitUntil([&] { return out.calls > 0; }));
    EXPECT_EQ(out.success, QString("Success!"));
    EXPECT_TRUE(posts.seen.empty());
}

TEST_F(ExchangeTest, CancelMakesTheNextReplyFailWithError5)
{
    device->setHandler([](const FakeRequest &) {
        FakeReply r;
        r.body = QByteArray(R"({"cancel":"ok"})");
        return r;
    });
    iface->setCancel(true);
    Outcome cancel;
    get("26", "cancel", "CancelModel", cancel);
    ASSERT_TRUE(waitUntil([&] { return cancel.calls > 0; }));
    EXPECT_EQ(cancel.failure, errorText(QOVAError::errorGetResponseFailure()));
    EXPECT_FALSE(iface->isCancel());
    waitForLog("Cancel the HID Handle!");
}

TEST_F(ExchangeTest, TransfersOfOneDeviceDoNotInterleave)
{
    device->setHandler([](const FakeRequest &req) {
        FakeReply r;
        r.body = req.head.value("msg_id").toString().toUtf8().repeated(400);
        return r;
    });
    constexpr int kRequests = 60;
    std::vector<Outcome> outs(kRequests);
    for (int i = 0; i < kRequests; ++i) {
        get(QString::number(100 + i), "x", "NSData", outs[size_t(i)]);
        if (i % 4 == 0)
            QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(outs.begin(), outs.end(), [](const Outcome &o) { return o.calls > 0; });
    }));
    for (int i = 0; i < kRequests; ++i)
        EXPECT_EQ(std::get<QByteArray>(*outs[size_t(i)].completion),
                  QString::number(100 + i).toUtf8().repeated(400));
    EXPECT_FALSE(device->interleaved());
}

} // namespace
