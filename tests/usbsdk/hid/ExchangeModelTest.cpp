// Random runs of the request channel (QOVAUSBDeviceHIDInterface itself: its
// sending, its reply reader and its dispatch) against a scripted device
// behind the platform's HID interface, in a time of the test's own and with
// the channel's own reply bounds: requests under a few shared message ids
// (reads and writes, many of them asking the very same as an earlier one,
// others the same url with another body or another reply model, some
// harmless to repeat and some not, a log fetch that holds reads back),
// transfers the device refuses or takes and then reports failed, replies
// that come at once, late beyond any window, never, announced twice (the
// second read finding nothing, an idle report or a further report served
// again), unreadable, refusing (400) or failing (500). The device knows
// which request each reply answers (the oldest it took sending those very
// bytes), which the channel never sees; the test checks that whatever the
// order of events:
//   - a request is only ever told success, or anything a reply's status
//     says (a refusal, another status), by the reply to that request or, if
//     it is harmless to repeat, to an earlier one asking the very same
//     question (the same head, body and reply model), which is its answer
//     either way;
//   - once everything has had its time, with the device still there, every
//     request has ended exactly once, held ones included;
//   - a request that ends without having been sent was held while its id
//     was busy (a request out under it whose readable reply has not come
//     yet, or an earlier one held under it), or the device refused its
//     transfer;
//   - a request whose own reply comes while it waits, every reply to what
//     was sent before it under its id having been read, hears it: a channel
//     that fails everything fails the test.
//
// ORVALINDE_EXCHANGE_SEEDS=N runs N more random seeds after the fixed ones; a
// failure names its seed, and ORVALINDE_EXCHANGE_SEED=S runs seed S alone.
#include "QOVAError.h"
#include "QOVAPendingRequests.h"
#include "QOVAReplyBounds.h"
#include "QOVAUSBDeviceHIDInterface.h"
#include "platform/Hid.h"
#include "platform/TimeScale.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

namespace exchange_model {

using TimePoint = QOVAPendingRequests::TimePoint;
using Duration = QOVAPendingRequests::Duration;

Duration seconds(double s)
{
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
}

// The test's time: what the channel reads as its clock, and its timers.
class TestTime : public QOVAExchangeTestTime {
public:
    TimePoint now() override { return m_now; }
    void at(TimePoint when, std::function<void()> fire) override
    {
        m_timers.emplace(when, std::move(fire));
    }

    TimePoint m_now{};
    std::multimap<TimePoint, std::function<void()>> m_timers;
};

// What one read of the device's first report gets.
struct Read {
    enum Kind { Reply, Nothing, Idle, Stale } kind = Reply;
    int answers = -1;  // Reply: the request it answers (the test's tag)
    bool readable = true;  // Reply: its head names its message id
    std::vector<uint8_t> frame;
};

// The device side of the wire: it takes requests (one frame each here) and
// hands each read what the test has put in front of it.
class ScriptedDevice : public platform::HidDevice {
public:
    // Whether the device takes the request, and the status its transfer
    // reports.
    std::function<int(const QByteArray &head)> onRequest;
    std::optional<Read> next;  // what the next first-report read gets
    InputReportHandler input;

    platform::HidIdentity identity() const override
    {
        platform::HidIdentity id;
        id.vendorId = 0x1D5C;
        id.productId = 0x6E17;
        id.serialNumber = QStringLiteral("MODEL0001");
        return id;
    }

    // The request's bytes (head, then body) go in one frame here.
    int setFeatureReport(const uint8_t *data, size_t length) override
    {
        if (length != 257 || data[0] != 6 || !(data[3] & 0x10))
            return -22;
        const int headLength = data[4] | data[5] << 8;
        const int bodyLength = data[6] | data[7] << 8;
        const QByteArray bytes(reinterpret_cast<const char *>(data + 11), headLength + bodyLength);
        return onRequest ? onRequest(bytes) : 0;
    }

    int getFeatureReport(uint8_t reportId, uint8_t *buffer, size_t length,
                         size_t *actual) override
    {
        std::optional<Read> read = std::exchange(next, std::nullopt);
        if (!read || read->kind == Read::Nothing || reportId != 6 || length != 257)
            return -32;
        std::memcpy(buffer, read->frame.data(), 257);
        *actual = 257;
        return 0;
    }

    void setInputReportHandler(InputReportHandler handler) override { input = std::move(handler); }

    static std::vector<uint8_t> replyFrame(const QByteArray &head, const QByteArray &body)
    {
        std::vector<uint8_t> frame(257, 0);
        frame[0] = 6;
        frame[1] = uint8_t(head.size() + body.size() + 8);
        frame[3] = body.isEmpty() ? 0x1C : 0x1F;
        frame[4] = uint8_t(head.size());
        frame[5] = uint8_t(head.size() >> 8);
        frame[6] = uint8_t(body.size());
        std::memcpy(frame.data() + 11, head.constData(), size_t(head.size()));
        std::memcpy(frame.data() + 11 + head.size(), body.constData(), size_t(body.size()));
        return frame;
    }
};

// What the device does with a request.
enum class Fate { Prompt, Late, Lost, Unreadable, Twice, Refused, Failing };

struct Request {
    int n = 0;
    QString id;
    QString url;
    bool read = false;
    int body = -1;  // a write's: {"v": body}
    QString model;  // a read's reply model
    bool harmless = false;  // harmless to repeat
    bool sent = false;  // the device got it
    bool transferRefused = false;  // the device refused its transfer
    int calls = 0;
    bool heard = false;  // told success or what a reply's status says
    bool replyRead = false;  // a readable reply to it was read
    std::vector<std::string> how;

    QJsonObject headObject() const
    {
        return QJsonObject{{"msg_id", id}, {"url", url}, {"type", read ? "GET" : "PUT"}};
    }
    std::optional<QJsonObject> bodyObject() const
    {
        return body < 0 ? std::nullopt : std::optional<QJsonObject>(QJsonObject{{"v", body}});
    }
    // The bytes the channel sends for it: requests asking the same send the
    // same bytes.
    QByteArray wire() const
    {
        QByteArray bytes = QJsonDocument(headObject()).toJson(QJsonDocument::Compact);
        if (const auto b = bodyObject())
            bytes += QJsonDocument(*b).toJson(QJsonDocument::Compact);
        return bytes;
    }
    // What it asks: its bytes and the model its reply is read into.
    QByteArray question() const { return wire() + '|' + model.toUtf8(); }
};

struct Run {
    explicit Run(uint32_t seed) : rng(seed)
    {
        device = std::make_shared<ScriptedDevice>();
        device->onRequest = [this](const QByteArray &head) { return deviceReceives(head); };
        channel = std::make_unique<QOVAUSBDeviceHIDInterface>(nullptr, device);
    }
    ~Run()
    {
        channel.reset();
        drain();
    }

    std::mt19937 rng;
    std::shared_ptr<ScriptedDevice> device;
    std::unique_ptr<QOVAUSBDeviceHIDInterface> channel;
    std::vector<Request> requests;
    std::ostringstream trace;
    std::vector<std::string> faults;
    // The reply being handed on, while it is.
    std::optional<int> handing;

    // The device: replies it will make (time, request), the reads it owes
    // (one per notice raised), and the last reply time under each id (it
    // answers in the order it is asked under one id).
    std::multimap<TimePoint, std::pair<int, Fate>> scheduled;
    std::deque<Read> owed;
    std::map<QString, TimePoint> lastUnder;
    // Per message id: the requests the device got, and the readable
    // replies the channel has read.
    std::map<QString, int> sentUnder;
    std::map<QString, int> repliesReadUnder;
    // Per head: the requests asked with it and not yet taken by the device
    // nor ended, oldest first; per message id: the requests the device took,
    // in order.
    std::map<QByteArray, std::deque<int>> notYetTaken;
    std::map<QString, std::vector<int>> takenUnder;
    // Requests that must hear the reply being handed on (their own, with
    // everything sent before them under their id answered).
    std::vector<int> mustHear;

    static TestTime &time()
    {
        static TestTime shared;
        return shared;
    }
    TimePoint now() const { return time().m_now; }
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    bool chance(double p) { return uniform(0, 1) < p; }
    double at() const { return std::chrono::duration<double>(now().time_since_epoch()).count(); }

    static bool isLong(const QString &url) { return url == QLatin1String("system_log"); }
    static double boundOf(const QString &url) { return isLong(url) ? 60.0 : 10.0; }

    void fault(const std::string &what)
    {
        faults.push_back(what + " at t=" + std::to_string(at()) + "\n" + trace.str());
    }

    static void drain()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents();
    }

    // ---- the host side: the channel, asked as the families ask it

    void ended(int n, const std::string &how)
    {
        Request &r = requests[size_t(n)];
        r.how.push_back(how);
        trace << "t=" << at() << " #" << n << " " << how << "\n";
        if (++r.calls > 1)
            fault("request " + std::to_string(n) + " ended twice");
        if (!r.sent) {
            std::deque<int> &waiting = notYetTaken[r.wire()];
            waiting.erase(std::remove(waiting.begin(), waiting.end(), n), waiting.end());
        }
        // (Unsent, it may have heard the reply to the same read it joined.)
        if (!r.sent && !r.transferRefused && !r.heard) {
            const bool earlierHeld = std::any_of(requests.begin(), requests.begin() + n, [&r](const Request &m) {
                return m.id == r.id && !m.sent && m.calls == 0;
            });
            if (sentUnder[r.id] <= repliesReadUnder[r.id] && !earlierHeld)
                fault("request " + std::to_string(n) + " ended unsent though its id was free");
        }
    }

    // A success, or what a reply's status says, must be this request's own
    // answer, or, harmless to repeat, that of one asking the very same.
    void heard(int n, const std::string &how)
    {
        requests[size_t(n)].heard = true;
        if (!handing) {
            fault("request " + std::to_string(n) + " told " + how + " with no reply handed on");
            return;
        }
        const Request &a = requests[size_t(*handing)];
        const Request &r = requests[size_t(n)];
        const bool sameQuestion = r.harmless && a.question() == r.question();
        if (*handing != n && !sameQuestion)
            fault("request " + std::to_string(n) + " told " + how + " by the reply to request "
                  + std::to_string(*handing));
    }

    // A read's model is "NSData" or a payload model; a write's body one of
    // two; url "a" is harmless to repeat, "b" is not.
    void ask(const QString &id, const QString &url, bool read, int body, const QString &model)
    {
        const int n = int(requests.size());
        Request asked;
        asked.n = n;
        asked.id = id;
        asked.url = url;
        asked.read = read;
        asked.body = body;
        asked.model = model;
        asked.harmless = url != QLatin1String("b");
        requests.push_back(asked);
        notYetTaken[asked.wire()].push_back(n);
        auto failure = [this, n](const QOVAFailure &text) {
            // What a reply's status says: the device's own text (message
            // 17), its refusal, or another status.
            if (text.text().startsWith(QLatin1Char('#'))
                || text.text() == QOVAError::errorSetReportRejected().localizedDescription()
                || text.text() == QOVAError::errorResponseNotCorrect().localizedDescription())
                heard(n, "status " + text.text().toStdString());
            ended(n, "failed: " + text.text().toStdString());
        };
        trace << "t=" << at() << " ask #" << n << " " << asked.question().toStdString() << "\n";
        const QOVARepeat repeat = asked.harmless ? QOVARepeat::Harmless : QOVARepeat::Once;
        if (read) {
            channel->getInformationFromUSBDevice(
                model, asked.headObject(),
                [this, n](const QOVAReplyObject &) {
                    heard(n, "success");
                    ended(n, "read");
                },
                failure, repeat);
        } else {
            channel->putInformationToUSBDevice(
                asked.headObject(), asked.bodyObject(),
                [this, n](const QString &) {
                    heard(n, "success");
                    ended(n, "written");
                },
                failure, repeat);
        }
        drain();
    }

    // ---- the device

    int deviceReceives(const QByteArray &wire)
    {
        std::deque<int> &waiting = notYetTaken[wire];
        if (waiting.empty()) {
            fault("the device got a request nobody asked: " + wire.toStdString());
            return 0;
        }
        const int n = waiting.front();
        waiting.pop_front();
        Request &r = requests[size_t(n)];
        // Transfers: refused before the device takes the request (known
        // not to have reached it, or a stall, which may come before or
        // after), or taken and then reported failed (a time-out or a stall
        // in the status stage).
        const double transfer = uniform(0, 1);
        if (transfer < 0.03) {
            r.transferRefused = true;
            const bool stall = transfer < 0.015;
            trace << "t=" << at() << " device refuses the transfer of #" << n
                  << (stall ? " (a stall)" : "") << "\n";
            // The channel cannot tell a stall before the data from one
            // after: the id stays busy for a reply that never comes.
            if (stall)
                ++sentUnder[r.id];
            return stall ? -32 : -22;
        }
        const bool failAfterTaking = transfer < 0.07;
        r.sent = true;
        ++sentUnder[r.id];
        takenUnder[r.id].push_back(n);
        trace << "t=" << at() << " device gets #" << n << (failAfterTaking ? " (transfer then fails)" : "")
              << "\n";
        const double bound = boundOf(r.url);
        Fate fate = Fate::Prompt;
        const double roll = uniform(0, 1);
        if (roll < 0.14)
            fate = Fate::Late;
        else if (roll < 0.17)
            fate = Fate::Lost;
        else if (roll < 0.21)
            fate = Fate::Unreadable;
        else if (roll < 0.29)
            fate = Fate::Twice;
        else if (roll < 0.33)
            fate = Fate::Refused;
        else if (roll < 0.36)
            fate = Fate::Failing;
        if (fate != Fate::Lost) {
            // A late reply comes after its request has given up: any time
            // later, a minute or half an hour.
            double delay = fate == Fate::Late ? bound + uniform(0, chance(0.5) ? 90 : 2000)
                                              : uniform(0, bound * 0.8);
            if (fate != Fate::Late && chance(0.5))
                delay = uniform(0, 0.05);
            TimePoint when = now() + seconds(delay);
            auto last = lastUnder.find(r.id);
            if (last != lastUnder.end() && last->second > when)
                when = last->second;
            lastUnder[r.id] = when;
            scheduled.emplace(when, std::make_pair(n, fate));
        }
        return !failAfterTaking ? 0 : chance(0.5) ? -110 : -32;
    }

    void makeReply(int n, Fate fate)
    {
        const Request &r = requests[size_t(n)];
        Read read;
        read.answers = n;
        QByteArray head;
        if (fate == Fate::Unreadable) {
            read.readable = false;
            head = "{\"status_code\":200,\"msg_";
        } else {
            const bool refused = fate == Fate::Refused || fate == Fate::Failing;
            const int code = fate == Fate::Refused ? 400 : fate == Fate::Failing ? 500 : 200;
            head = QJsonDocument(QJsonObject{{"status_code", code},
                                             {"status_string",
                                              refused ? QString("#%1").arg(n) : QString("success")},
                                             {"msg_id", r.id.toLongLong()},
                                             {"diag_info", "none"}})
                       .toJson(QJsonDocument::Compact);
        }
        // A body every reply model reads.
        read.frame = ScriptedDevice::replyFrame(head, fate == Fate::Unreadable ? QByteArray()
                                                                               : QByteArray("{\"enable\":true}"));
        owed.push_back(read);
        if (fate == Fate::Twice) {
            // Announced once more: that read finds no reply.
            Read again;
            again.kind = Read::Kind(1 + pick(3));
            if (again.kind == Read::Idle) {
                again.frame.assign(257, 0);
                again.frame[0] = 6;
            } else if (again.kind == Read::Stale) {
                again.frame = read.frame;
                again.frame[3] = 0x03;  // a further report, the body's last
            }
            owed.push_back(again);
        }
    }

    void notice()
    {
        Read read = owed.front();
        owed.pop_front();
        trace << "t=" << at() << " notice: "
              << (read.kind == Read::Reply ? "reply to #" + std::to_string(read.answers)
                                           : std::string("no reply (") + char('0' + read.kind) + ")")
              << "\n";
        mustHear.clear();
        if (read.kind == Read::Reply) {
            handing = read.answers;
            Request &answered = requests[size_t(read.answers)];
            if (read.readable) {
                ++repliesReadUnder[answered.id];
                // Its own reply, everything taken before it under its id
                // answered: it hears this one, unless it has ended.
                const std::vector<int> &taken = takenUnder[answered.id];
                const auto self = std::find(taken.begin(), taken.end(), read.answers);
                const bool earlierAnswered = std::all_of(
                    taken.begin(), self, [&](int m) { return requests[size_t(m)].replyRead; });
                if (answered.calls == 0 && earlierAnswered)
                    mustHear.push_back(read.answers);
                answered.replyRead = true;
            }
        }
        device->next = std::move(read);
        const uint8_t report[4] = {9, 1, 0, 0};
        device->input(report, 4);
        drain();
        for (int n : mustHear) {
            if (!requests[size_t(n)].heard)
                fault("request " + std::to_string(n) + " did not hear its own reply");
        }
        handing.reset();
        device->next.reset();
    }

    // ---- time

    // Runs every event up to `until`, in time order.
    void advanceTo(std::optional<TimePoint> until)
    {
        TestTime &t = time();
        for (int guard = 0; guard < 100000 && faults.empty(); ++guard) {
            std::optional<TimePoint> next;
            auto consider = [&next](TimePoint at) {
                if (!next || at < *next)
                    next = at;
            };
            if (!owed.empty())
                consider(t.m_now);
            if (!scheduled.empty())
                consider(scheduled.begin()->first);
            if (!t.m_timers.empty())
                consider(t.m_timers.begin()->first);
            if (!next || (until && *next > *until))
                break;
            t.m_now = std::max(t.m_now, *next);
            if (!owed.empty()) {
                notice();
            } else if (!scheduled.empty() && scheduled.begin()->first <= t.m_now) {
                const auto [n, fate] = scheduled.begin()->second;
                scheduled.erase(scheduled.begin());
                makeReply(n, fate);
            } else {
                auto fire = std::move(t.m_timers.begin()->second);
                t.m_timers.erase(t.m_timers.begin());
                fire();
                drain();
            }
        }
        if (until)
            t.m_now = std::max(t.m_now, *until);
    }

    void play(int steps)
    {
        static const QString ids[] = {"17", "2"};
        static const QString urls[] = {"a", "b"};
        static const QString models[] = {"NSData", "OSDModel"};
        for (int step = 0; step < steps && faults.empty(); ++step) {
            if (pick(10) == 0) {
                ask(QStringLiteral("11"), QStringLiteral("system_log"), true, -1, "NSData");
            } else {
                const bool read = chance(0.5);
                ask(ids[pick(2)], urls[pick(2)], read, read ? -1 : pick(2), read ? models[pick(2)] : QString());
            }
            double gap = 0;
            switch (pick(4)) {
            case 0: gap = uniform(0, 0.1); break;
            case 1: gap = uniform(0, 5); break;
            case 2: gap = uniform(5, 30); break;
            default: gap = uniform(30, 90); break;
            }
            advanceTo(now() + seconds(gap));
        }
        // Everything has its time, the device still there.
        advanceTo(std::nullopt);
        for (const Request &r : requests) {
            if (r.calls != 1 && faults.empty())
                fault("request " + std::to_string(r.n) + " ended " + std::to_string(r.calls)
                      + " times");
        }
    }
};

std::vector<uint32_t> seeds()
{
    std::vector<uint32_t> list;
    bool ok = false;
    const qint64 one = qEnvironmentVariable("ORVALINDE_EXCHANGE_SEED").toLongLong(&ok);
    if (ok)
        return {uint32_t(one)};
    for (uint32_t s = 1; s <= 600; ++s)
        list.push_back(s);
    const int more = qEnvironmentVariableIntValue("ORVALINDE_EXCHANGE_SEEDS", &ok);
    if (ok && more > 0) {
        std::random_device device;
        const uint32_t base = device();
        std::cout << "ExchangeModel: " << more << " more seeds from " << base << "\n";
        for (int i = 0; i < more; ++i)
            list.push_back(base + uint32_t(i));
    }
    return list;
}

TEST(ExchangeModel, ARequestOnlyHearsItsOwnReplyAndEndsOnce)
{
    const double savedScale = platform::timeScale();
    const std::optional<double> savedWait = QOVAReplyBounds::ordinaryOverride();
    platform::setTimeScale(1.0);
    // The channel's own bounds: what the test's device makes late must be
    // late for the channel too.
    QOVAReplyBounds::useTableBounds();
    QOVAExchangeTestTime::set(&Run::time());
    int failedSeeds = 0;
    for (uint32_t seed : seeds()) {
        Run::time().m_timers.clear();
        exchange_model::Run run(seed);
        run.play(24);
        if (!run.faults.empty()) {
            if (++failedSeeds <= 2)
                ADD_FAILURE() << "seed " << seed << ": " << run.faults.front();
        }
    }
    QOVAExchangeTestTime::set(nullptr);
    platform::setTimeScale(savedScale);
    QOVAReplyBounds::setOrdinaryOverride(savedWait.value_or(0));
    EXPECT_EQ(failedSeeds, 0);
}

} // namespace exchange_model
