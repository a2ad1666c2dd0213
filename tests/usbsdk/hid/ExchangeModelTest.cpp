// Random runs of the exchange's bookkeeping against a small model of a
// device, in virtual time: requests under a few shared message ids (reads,
// writes, a log fetch that holds reads back), replies that come at once,
// late, never, twice announced or unreadable, deadlines, and the device
// leaving. The simulated device tags each reply with the request it
// answers, which the host never sees; the test checks that whatever the
// order of events:
//   - a request's callback only ever gets the reply to that request (or to
//     an earlier read asking the very same question, which is its answer
//     either way);
//   - every request ends exactly once: one callback, or none when the device
//     has left with it.
// The host side is what the channel does on the main thread: the table of
// pending requests with its rules, driven as the channel drives it.
//
// ORVALINDE_EXCHANGE_SEEDS=N runs N more random seeds after the fixed ones; a
// failure names its seed, and ORVALINDE_EXCHANGE_SEED=S runs seed S alone.
#include "QOVAPendingRequests.h"

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

namespace exchange_model {

using namespace std::chrono_literals;
using Clock = QOVAPendingRequests::Clock;
using TimePoint = QOVAPendingRequests::TimePoint;
using Duration = QOVAPendingRequests::Duration;

Duration seconds(double s)
{
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
}

// What the device does with a request.
enum class Fate { Prompt, Late, Lost, Unreadable, Twice };

struct Request {
    int n = 0;
    QString id;
    QString url;
    QString model;  // empty for a write
    bool sent = false;
    int calls = 0;
    bool leftWithDevice = false;
};

// A reply the device has made and not yet been read.
struct DeviceReply {
    int answers = 0;  // the request's number: the test's tag
    QString id;
    bool unreadable = false;
};

struct Run {
    explicit Run(uint32_t seed) : rng(seed) {}

    std::mt19937 rng;
    QOVAPendingRequests table;
    TimePoint now{};
    std::vector<Request> requests;
    std::ostringstream trace;

    // The device: replies it will make (time, request), the ready ones in
    // the order made, and the last reply time under each id (it answers in
    // the order it is asked under one id).
    std::multimap<TimePoint, std::pair<int, Fate>> scheduled;
    std::deque<DeviceReply> ready;
    int noticesOwed = 0;
    std::map<QString, TimePoint> lastUnder;

    // The channel: the log fetch's wait (reads held back meanwhile).
    std::optional<TimePoint> longWait;

    std::vector<std::string> faults;

    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    bool chance(double p) { return uniform(0, 1) < p; }
    double at() const { return std::chrono::duration<double>(now.time_since_epoch()).count(); }

    static bool isLong(const Request &r) { return r.url == "system_log"; }
    static double boundOf(const Request &r) { return isLong(r) ? 60.0 : 10.0; }

    void fault(const std::string &what)
    {
        faults.push_back(what + " at t=" + std::to_string(at()) + "\n" + trace.str());
    }

    CacheModel entryFor(int n)
    {
        CacheModel entry;
        entry.classString = requests[size_t(n)].model;
        auto ended = [this, n] {
            Request &r = requests[size_t(n)];
            if (++r.calls > 1)
                fault("request " + std::to_string(n) + " ended twice");
        };
        // The reply's tag is checked where it is handed on; here only that
        // a request ends once.
        entry.failureBlock = [ended](const QString &) { ended(); };
        entry.successBlock = [ended](const QString &) { ended(); };
        entry.completionSuccessBlock = [ended](const QOVAReplyObject &) { ended(); };
        return entry;
    }

    // The reply to request `answers` reaches request `to`.
    void checkOwnReply(int answers, int to)
    {
        const Request &a = requests[size_t(answers)];
        const Request &r = requests[size_t(to)];
        const bool sameQuestion = !a.model.isEmpty() && a.model == r.model && a.url == r.url
                                  && a.id == r.id;
        if (answers != to && !sameQuestion)
            fault("request " + std::to_string(to) + " got the reply to request "
                  + std::to_string(answers));
    }

    // ---- the host side, as the channel does it

    void send(QOVAPendingRequests::Held request)
    {
        const int n = request.head.toInt();
        Request &r = requests[size_t(n)];
        r.sent = true;
        const double bound = boundOf(r);
        table.file(r.id, r.url, std::move(request.entry), now + seconds(bound),
                              seconds(std::max(bound, 60.0)));
        if (isLong(r))
            longWait = now + seconds(60);
        trace << "t=" << at() << " send #" << n << " " << r.id.toStdString() << " "
              << r.url.toStdString() << "\n";
        deviceReceives(n);
    }

    void ask(const QString &id, const QString &url, const QString &model)
    {
        const int n = int(requests.size());
        requests.push_back(Request{n, id, url, model});
        QOVAPendingRequests::Held request;
        request.msgID = id;
        request.url = url;
        request.head = QByteArray::number(n);  // the test's own way back to the request
        request.read = !model.isEmpty();
        request.entry = entryFor(n);
        if ((request.read && longWait) || table.mustHold(id, url, model, now)) {
            trace << "t=" << at() << " hold #" << n << " " << id.toStdString() << "\n";
            table.hold(std::move(request));
            return;
        }
        send(std::move(request));
    }

    void releaseHeld()
    {
        while (std::optional<QOVAPendingRequests::Held> held
               = table.takeSendable(longWait.has_value(), now))
            send(std::move(*held));
    }

    void endLongWait()
    {
        if (!longWait)
            return;
        longWait.reset();
        releaseHeld();
    }

    void deadlines()
    {
        for (QOVAPendingRequests::Due &due : table.takeDue(now)) {
            trace << "t=" << at() << " gives up under " << due.msgID.toStdString() << "\n";
            if (due.entry.failureBlock)
                due.entry.failureBlock(QStringLiteral("over time"));
        }
        releaseHeld();
    }

    void unreadableReply(bool replyRead)
    {
        std::optional<CacheModel> entry = table.takeForUnreadableReply(replyRead, now);
        if (entry && entry->failureBlock)
            entry->failureBlock(QStringLiteral("unreadable"));
    }

    void readReply()
    {
        // Any reply-ready notice ends the log fetch's wait.
        endLongWait();
        if (ready.empty()) {
            trace << "t=" << at() << " notice, nothing to read\n";
            unreadableReply(false);
            return;
        }
        const DeviceReply reply = ready.front();
        ready.pop_front();
        trace << "t=" << at() << " reply to #" << reply.answers << " under "
              << reply.id.toStdString() << (reply.unreadable ? " unreadable" : "") << "\n";
        if (reply.unreadable || !table.knows(reply.id, now)) {
            // Unreadable, or naming nothing that stands: it fails the last
            // request sent.
            unreadableReply(true);
            releaseHeld();
            return;
        }
        CacheModel entry;
        const auto match = table.takeForReply(reply.id, now, &entry);
        if (match != QOVAPendingRequests::Match::Request) {
            releaseHeld();
            return;
        }
        int to = -1;
        // The entry's callbacks say who it is: run one and see who counted.
        std::vector<int> before;
        for (const Request &r : requests)
            before.push_back(r.calls);
        if (entry.completionSuccessBlock)
            entry.completionSuccessBlock(std::monostate());
        else if (entry.successBlock)
            entry.successBlock(QStringLiteral("Success!"));
        for (const Request &r : requests) {
            if (r.calls != before[size_t(r.n)])
                to = r.n;
        }
        if (to >= 0)
            checkOwnReply(reply.answers, to);
        releaseHeld();
    }

    // ---- the device

    void deviceReceives(int n)
    {
        const Request &r = requests[size_t(n)];
        const double bound = boundOf(r);
        Fate fate = Fate::Prompt;
        const double roll = uniform(0, 1);
        if (roll < 0.12)
            fate = Fate::Late;
        else if (roll < 0.17)
            fate = Fate::Lost;
        else if (roll < 0.22)
            fate = Fate::Unreadable;
        else if (roll < 0.27)
            fate = Fate::Twice;
        if (fate == Fate::Lost)
            return;
        // A late reply comes after the request has given up, but before it
        // is taken for lost (its bound, then its late time).
        double delay = fate == Fate::Late ? bound + uniform(0, std::max(bound, 60.0) - 0.5)
                                          : uniform(0, bound * 0.8);
        if (fate != Fate::Late && chance(0.5))
            delay = uniform(0, 0.05);
        TimePoint when = now + seconds(delay);
        // Under one id the device answers in the order it is asked.
        auto last = lastUnder.find(r.id);
        if (last != lastUnder.end() && last->second > when)
            when = last->second;
        lastUnder[r.id] = when;
        scheduled.emplace(when, std::make_pair(n, fate));
    }

    void makeReply(int n, Fate fate)
    {
        ready.push_back(DeviceReply{n, requests[size_t(n)].id, fate == Fate::Unreadable});
        noticesOwed += fate == Fate::Twice ? 2 : 1;
    }

    // ---- time

    // Runs every event up to `until`, in time order.
    void advanceTo(TimePoint until)
    {
        for (;;) {
            std::optional<TimePoint> next;
            auto consider = [&next](std::optional<TimePoint> t) {
                if (t && (!next || *t < *next))
                    next = t;
            };
            if (!scheduled.empty())
                consider(scheduled.begin()->first);
            consider(table.nextDue());
            consider(longWait);
            if (noticesOwed > 0)
                consider(now);
            if (!next || *next > until)
                break;
            now = std::max(now, *next);
            if (noticesOwed > 0) {
                --noticesOwed;
                readReply();
                continue;
            }
            if (!scheduled.empty() && scheduled.begin()->first <= now) {
                const auto [n, fate] = scheduled.begin()->second;
                scheduled.erase(scheduled.begin());
                makeReply(n, fate);
                continue;
            }
            if (longWait && *longWait <= now) {
                trace << "t=" << at() << " the log fetch's wait is over\n";
                endLongWait();
                continue;
            }
            deadlines();
        }
        now = std::max(now, until);
    }

    void deviceLeaves()
    {
        trace << "t=" << at() << " the device leaves\n";
        for (CacheModel &entry : table.takeAll())
            (void)entry;
        for (Request &r : requests) {
            if (r.calls == 0)
                r.leftWithDevice = true;
        }
    }

    void play(int steps)
    {
        static const QString ids[] = {"1", "2"};
        static const QString urls[] = {"a", "b"};
        for (int step = 0; step < steps && faults.empty(); ++step) {
            const int kind = pick(10);
            if (kind == 0) {
                ask(QStringLiteral("11"), QStringLiteral("system_log"), QStringLiteral("NSData"));
            } else {
                const QString &id = ids[pick(2)];
                const QString &url = urls[pick(2)];
                const QString model = chance(0.5) ? QStringLiteral("Model") : QString();
                ask(id, url, model);
            }
            double gap = 0;
            switch (pick(4)) {
            case 0: gap = uniform(0, 0.1); break;
            case 1: gap = uniform(0, 5); break;
            case 2: gap = uniform(5, 30); break;
            default: gap = uniform(30, 90); break;
            }
            advanceTo(now + seconds(gap));
            if (chance(0.01))
                break;  // the device leaves early
        }
        if (chance(0.7))
            advanceTo(now + seconds(1000));  // everything has had its time
        deviceLeaves();
        for (const Request &r : requests) {
            if (r.calls != 1 && !(r.calls == 0 && r.leftWithDevice))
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
    for (uint32_t s = 1; s <= 3000; ++s)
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
    int failedSeeds = 0;
    for (uint32_t seed : seeds()) {
        exchange_model::Run run(seed);
        run.play(24);
        if (!run.faults.empty()) {
            if (++failedSeeds <= 2)
                ADD_FAILURE() << "seed " << seed << ": " << run.faults.front();
        }
    }
    EXPECT_EQ(failedSeeds, 0);
}

} // namespace exchange_model
