// The table of requests waiting for their replies, on its own: who a reply
// goes to, what a request that gives up leaves behind, and how long.
#include "QOVAPendingRequests.h"
#include "QOVAReplyBounds.h"
#include "catalogue/QOVARequestCatalogue.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace std::chrono_literals;
using Clock = QOVAPendingRequests::Clock;
using Match = QOVAPendingRequests::Match;

CacheModel named(const QString &name)
{
    CacheModel entry;
    entry.classString = name;
    return entry;
}

// Who the next reply under msgID goes to: the name of the request,
// "late" when a placeholder swallows it, "" when nothing stands under the id.
QString replyUnder(QOVAPendingRequests &table, const QString &msgID)
{
    CacheModel entry;
    switch (table.takeForReply(msgID, &entry)) {
    case Match::Request: return entry.classString;
    case Match::Placeholder: return QStringLiteral("late");
    case Match::Nothing: return QString();
    }
    return QString();
}

QOVAPendingRequests::Held held(const QString &msgID, const QString &url, const QString &model)
{
    QOVAPendingRequests::Held h;
    h.msgID = msgID;
    h.url = url;
    h.read = !model.isEmpty();
    h.entry = named(model.isEmpty() ? url : model);
    return h;
}

// One request is out under an id at a time: another question waits until
// its reply, or its placeholder, has gone. A read of the very same question
// goes at once and takes the next reply under the id, which answers it
// either way.
TEST(PendingRequests, AnIdCarriesOneQuestionAtATime)
{
    const Clock::time_point t0{};
    QOVAPendingRequests table;
    table.file("51", "server_ca_validation", named(""), t0 + 10s);
    EXPECT_TRUE(table.mustHold("51", "server_ca_validation", "", {}, true));  // even the same write
    EXPECT_FALSE(table.mustHold("12", "device_info", "DeviceInfoModel", {}, true));
    EXPECT_EQ(replyUnder(table, "51"), "");
    EXPECT_FALSE(table.knows("51"));
    EXPECT_FALSE(table.mustHold("51", "server_ca_validation", "", {}, true));

    // A read gives up; the same read asked again goes at once and hears the
    // next reply; the place stays for the other one, and keeps another
    // question waiting until it has swallowed it.
    table.file("32", "enable_password", named("PasswordEnableModel"), t0 + 10s);
    const auto due = table.takeDue(t0 + 10s);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].entry.classString, "PasswordEnableModel");
    EXPECT_TRUE(table.knows("32"));
    EXPECT_EQ(table.peekForReply("32"), nullptr);
    EXPECT_FALSE(table.mustHold("32", "enable_password", "PasswordEnableModel", {}, true));
    EXPECT_TRUE(table.mustHold("32", "enable_password", "", {}, true));
    table.file("32", "enable_password", named("PasswordEnableModel"), t0 + 30s);
    ASSERT_NE(table.peekForReply("32"), nullptr);
    EXPECT_EQ(replyUnder(table, "32"), "PasswordEnableModel");
    EXPECT_TRUE(table.mustHold("32", "enable_password", "", {}, true));
    EXPECT_EQ(replyUnder(table, "32"), "late");
    EXPECT_FALSE(table.mustHold("32", "enable_password", "", {}, true));
}

// A read asked while the very same read is out joins it: it hears that
// one's reply, or, once that one has given up, the reply its placeholder
// takes, and gives up only at its own time, leaving nothing behind. A read
// with another reply model, or one not harmless to repeat, does not join.
TEST(PendingRequests, AJoinedReadKeepsItsOwnTimeAndHearsTheReplyAfterTheFirstGaveUp)
{
    const Clock::time_point t0{};
    QOVAPendingRequests table;
    table.file("20", "audio", named("AudioSettingModel"), t0 + 10s);
    CacheModel other = named("OSDModel");
    EXPECT_FALSE(table.join("20", "audio", other, t0 + 15s, {}));
    CacheModel joiner = named("AudioSettingModel");
    joiner.url = "joined";
    ASSERT_TRUE(table.join("20", "audio", joiner, t0 + 15s, {}));
    EXPECT_EQ(table.nextDue(), t0 + 10s);

    const auto first = table.takeDue(t0 + 10s);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0].entry.url.isEmpty());
    EXPECT_EQ(table.nextDue(), t0 + 15s);
    ASSERT_NE(table.peekForReply("20"), nullptr);
    EXPECT_EQ(table.peekForReply("20")->url, "joined");
    CacheModel none;
    std::vector<CacheModel> joined;
    EXPECT_EQ(table.takeForReply("20", &none, &joined), Match::Placeholder);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].url, "joined");
    EXPECT_FALSE(table.knows("20"));
    EXPECT_EQ(table.nextDue(), std::nullopt);

    // Unanswered, it gives up at its own time and leaves no placeholder
    // of its own.
    table.file("20", "audio", named("AudioSettingModel"), t0 + 30s);
    CacheModel late = named("AudioSettingModel");
    ASSERT_TRUE(table.join("20", "audio", late, t0 + 35s, {}));
    EXPECT_EQ(table.takeDue(t0 + 35s).size(), 2u);
    EXPECT_EQ(replyUnder(table, "20"), "late");
    EXPECT_FALSE(table.knows("20"));

    // Not harmless to repeat: neither behind the request out nor behind
    // its placeholder.
    table.file("18", "ops", named(""), t0 + 40s);
    EXPECT_TRUE(table.mustHold("18", "ops", "", {}, false));
    table.takeDue(t0 + 40s);
    EXPECT_TRUE(table.mustHold("18", "ops", "", {}, false));
    EXPECT_FALSE(table.mustHold("18", "ops", "", {}, true));
}

// A placeholder lasts until it has swallowed a reply, however late: no time
// is late enough to be sure its reply will not come. Meanwhile another
// question under its id is held; held, it gives up at its own deadline,
// unsent, saying that an earlier request went unanswered. The very same
// request goes at once.
TEST(PendingRequests, APlaceholderLastsUntilItsReplyAndAHeldRequestGivesUpUnsent)
{
    const Clock::time_point t0{};
    const QByteArray right = QOVAPendingRequests::contentOf("{\"url\":\"login\"}", QByteArray("{\"p\":1}"), 0);
    const QByteArray wrong = QOVAPendingRequests::contentOf("{\"url\":\"login\"}", QByteArray("{\"p\":2}"), 0);
    QOVAPendingRequests table;
    table.file("17", "login", named(""), t0 + 10s, right);
    EXPECT_TRUE(table.mustHold("17", "login", "", right, true));  // out: even the same write waits
    ASSERT_EQ(table.takeDue(t0 + 10s).size(), 1u);
    EXPECT_EQ(table.nextDue(), std::nullopt);  // a placeholder has no time
    EXPECT_TRUE(table.takeDue(t0 + 100000s).empty());
    EXPECT_TRUE(table.knows("17"));
    EXPECT_TRUE(table.mustHold("17", "login", "", wrong, true));
    EXPECT_FALSE(table.mustHold("17", "login", "", right, true));

    // Asked at 71 s, held for its id: it gives up at its own deadline,
    // unsent, and the placeholder stays.
    QOVAPendingRequests::Held login = held("17", "login", "");
    login.content = wrong;
    login.wait = 10s;
    table.hold(std::move(login), true, t0 + 71s);
    EXPECT_EQ(table.nextDue(), t0 + 81s);
    EXPECT_FALSE(table.takeSendable(false, t0 + 75s));
    const auto gaveUp = table.takeDue(t0 + 81s);
    ASSERT_EQ(gaveUp.size(), 1u);
    EXPECT_EQ(gaveUp[0].msgID, "17");
    EXPECT_TRUE(gaveUp[0].heldBehindUnanswered);
    EXPECT_FALSE(table.hasHeld());

    // The same write asked again goes, and takes the next reply, whichever
    // of the two it is: it answers that write either way. The placeholder
    // takes the other.
    CacheModel again;
    again.failureBlock = [](const QOVAFailure &) {};
    table.file("17", "login", std::move(again), t0 + 100s, right);
    EXPECT_TRUE(table.mustHold("17", "login", "", right, true));
    CacheModel answered;
    ASSERT_EQ(table.takeForReply("17", &answered), Match::Request);
    EXPECT_TRUE(answered.failureBlock);
    EXPECT_TRUE(table.mustHold("17", "login", "", wrong, true));
    EXPECT_EQ(replyUnder(table, "17"), "late");
    EXPECT_FALSE(table.knows("17"));
    EXPECT_FALSE(table.mustHold("17", "login", "", wrong, true));

    // A send that failed after the device may have taken it leaves its
    // placeholder; one that reached nothing leaves none.
    const quint64 cut = table.file("19", "audio", named("cut"), t0 + 110s, right);
    EXPECT_EQ(table.giveUpSent("19", cut)->classString, "cut");
    EXPECT_TRUE(table.knows("19"));
    EXPECT_TRUE(table.mustHold("19", "audio", "", wrong, true));
    EXPECT_EQ(replyUnder(table, "19"), "late");
    const quint64 none = table.file("19", "audio", named("none"), t0 + 110s, wrong);
    EXPECT_EQ(table.forgetUnsent("19", none)->classString, "none");
    EXPECT_FALSE(table.knows("19"));

    // A request held only while another is out under its id gives up as
    // one that had no answer in time.
    table.file("4", "bluetooth", named(""), t0 + 150s, right);
    QOVAPendingRequests::Held behindOut = held("4", "bluetooth", "");
    behindOut.content = wrong;
    behindOut.wait = 10s;
    table.hold(std::move(behindOut), true, t0 + 120s);
    const auto gaveUpBehindOut = table.takeDue(t0 + 130s);
    ASSERT_EQ(gaveUpBehindOut.size(), 1u);
    EXPECT_FALSE(gaveUpBehindOut[0].heldBehindUnanswered);
    table.takeAll();

    // A read held back only by a long request has no deadline until it
    // waits for its id.
    table.file("12", "device_info", named("M"), t0 + 200s);
    table.takeDue(t0 + 200s);
    QOVAPendingRequests::Held read = held("12", "general", "GeneralModel");
    read.wait = 10s;
    table.hold(std::move(read), false, t0 + 201s);
    EXPECT_EQ(table.nextDue(), std::nullopt);
    EXPECT_FALSE(table.takeSendable(true, t0 + 300s));
    EXPECT_EQ(table.nextDue(), std::nullopt);
    EXPECT_FALSE(table.takeSendable(false, t0 + 400s));
    EXPECT_EQ(table.nextDue(), t0 + 410s);
    EXPECT_EQ(replyUnder(table, "12"), "late");
    auto sendable = table.takeSendable(false, t0 + 405s);
    ASSERT_TRUE(sendable);
    EXPECT_EQ(sendable->url, "general");

    // Deadlines come in their order whatever the ids.
    table.file("1", "u", named("late"), t0 + 300s);
    table.file("2", "u", named("early"), t0 + 200s);
    EXPECT_EQ(table.nextDue(), t0 + 200s);
    const auto due = table.takeDue(t0 + 300s);
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0].entry.classString, "early");
    EXPECT_EQ(due[1].entry.classString, "late");
}

// A request asked under an id that only placeholders of lost replies hold,
// which it may not go behind, is not held: it fails at once, unsent, since
// only a late reply, which may never come, would free the id. One held
// behind a request out waits for it; should that one give up, what is held
// behind it fails then, not at its own deadline.
TEST(PendingRequests, ARequestOnlyALostReplyKeepsBackFailsAtOnce)
{
    const Clock::time_point t0{};
    const QByteArray create = QOVAPendingRequests::contentOf("{\"url\":\"csr\"}", QByteArray("{\"cn\":\"a\"}"), 0);
    const QByteArray other = QOVAPendingRequests::contentOf("{\"url\":\"csr\"}", QByteArray("{\"cn\":\"b\"}"), 0);
    enum class Ahead { LostReply, RequestOut, LostReplyAndItsRepeatOut };
    struct Case {
        const char *name;
        Ahead ahead;
        QByteArray content;
        bool harmlessToRepeat;
        const char *model;  // a read's
        bool failsAtOnce;
    };
    const Case cases[] = {
        {"another question behind a lost reply", Ahead::LostReply, other, true, "", true},
        {"a repeat not harmless behind its own lost reply", Ahead::LostReply, create, false, "", true},
        {"a read behind a lost reply", Ahead::LostReply, other, true, "CsrModel", true},
        {"another question behind a request out", Ahead::RequestOut, other, true, "", false},
        {"a repeat not harmless behind the same out", Ahead::RequestOut, create, false, "", false},
        {"behind a lost reply and its repeat out", Ahead::LostReplyAndItsRepeatOut, other, true, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QOVAPendingRequests table;
        table.file("44", "csr", named(""), t0 + 10s, create);
        if (c.ahead != Ahead::RequestOut) {
            ASSERT_EQ(table.takeDue(t0 + 10s).size(), 1u);
        }
        if (c.ahead == Ahead::LostReplyAndItsRepeatOut) {
            ASSERT_FALSE(table.mustHold("44", "csr", "", create, true));
            table.file("44", "csr", named(""), t0 + 30s, create);
        }
        ASSERT_TRUE(table.mustHold("44", "csr", c.model, c.content, c.harmlessToRepeat));
        EXPECT_EQ(table.heldOnlyByUnanswered("44", "csr", c.model, c.content, c.harmlessToRepeat),
                  c.failsAtOnce);
        EXPECT_FALSE(table.heldOnlyByUnanswered("44", "csr", "", create, true));  // goes behind
        if (c.failsAtOnce)
            continue;

        // Held, with another behind it under the id; a question under
        // another id that only a lost reply holds is no business of theirs.
        QOVAPendingRequests::Held asked = held("44", "csr", c.model);
        asked.entry.url = "asked";
        asked.content = c.content;
        asked.harmlessToRepeat = c.harmlessToRepeat;
        asked.wait = 60s;
        table.hold(std::move(asked), true, t0 + 20s);
        EXPECT_FALSE(table.heldOnlyByUnanswered("44", "csr", "", other, true));  // one held ahead
        QOVAPendingRequests::Held after = held("44", "csr", "");
        after.entry.url = "after";
        after.wait = 60s;
        table.hold(std::move(after), true, t0 + 20s);
        table.file("7", "wifi", named(""), t0 + 5s);
        table.takeDue(t0 + 5s);
        QOVAPendingRequests::Held elsewhere = held("7", "wifi_scan", "");
        elsewhere.entry.url = "elsewhere";
        elsewhere.wait = 60s;
        table.hold(std::move(elsewhere), true, t0 + 20s);

        // What is out under the id gives up, long before their own time:
        // they fail with it, unsent, saying so.
        QStringList failed;
        for (const auto &one : table.takeDue(t0 + 30s)) {
            if (one.heldBehindUnanswered)
                failed << one.entry.url;
        }
        EXPECT_EQ(failed, QStringList({"asked", "after"}));
        EXPECT_TRUE(table.hasHeld());  // the one under the other id
    }

    // Answered, a request out may leave the placeholder of one asking the
    // same: the reply it took may have been that one's, and its own comes
    // next. What is held behind it waits for that reply.
    QOVAPendingRequests table;
    table.file("44", "csr", named(""), t0 + 10s, create);
    table.takeDue(t0 + 10s);
    table.file("44", "csr", named(""), t0 + 30s, create);
    QOVAPendingRequests::Held asked = held("44", "csr", "");
    asked.content = other;
    asked.wait = 60s;
    table.hold(std::move(asked), true, t0 + 20s);
    CacheModel repeat;
    EXPECT_EQ(table.takeForReply("44", &repeat), Match::Request);
    EXPECT_TRUE(table.takeDue(t0 + 40s).empty());
    EXPECT_FALSE(table.takeSendable(false, t0 + 40s));
    EXPECT_EQ(replyUnder(table, "44"), "late");
    EXPECT_TRUE(table.takeSendable(false, t0 + 40s));
}

// An unreadable reply fails the last request filed when no other request
// waits (the reply may be another's: the device answers in the order it was
// asked). It keeps its place unless a reply was really read and nothing
// else could have been answered (no placeholder's late reply either).
TEST(PendingRequests, AnUnreadableReplyEndsTheLastRequestOnlyWhenItAloneWaits)
{
    const Clock::time_point t0{};
    enum class Other { None, Request, Placeholder };
    struct Case {
        const char *name;
        bool replyRead;
        Other other;
        bool taken;
        bool placeStays;
    };
    const Case cases[] = {
        {"a reply read, nothing else out", true, Other::None, true, false},
        {"nothing read", false, Other::None, true, true},
        {"another request out", true, Other::Request, false, true},
        {"another request out, nothing read", false, Other::Request, false, true},
        {"a placeholder out", true, Other::Placeholder, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QOVAPendingRequests table;
        if (c.other != Other::None)
            table.file("3", "other", named("other"), t0 + 1s);
        if (c.other == Other::Placeholder) {
            ASSERT_EQ(table.takeDue(t0 + 2s).size(), 1u);
        }
        const quint64 unsent = table.file("9", "u", named("unsent"), t0 + 10s);
        EXPECT_EQ(table.forgetUnsent("9", unsent)->classString, "unsent");
        table.file("9", "u", named("last"), t0 + 10s);
        const auto taken = table.takeForUnreadableReply(c.replyRead);
        ASSERT_EQ(taken.has_value(), c.taken);
        if (taken) {
            EXPECT_EQ(taken->classString, "last");
        }
        EXPECT_EQ(table.knows("9"), c.placeStays);
        // Left waiting only where another request was out (a placeholder
        // waits for nothing).
        EXPECT_EQ(table.anyWaits(), c.other == Other::Request);
        EXPECT_FALSE(table.takeForUnreadableReply(c.replyRead));
    }
}

TEST(PendingRequests, HeldRequestsGoInTurnAndEverythingEndsWhenTheDeviceGoes)
{
    const Clock::time_point t0{};
    QOVAPendingRequests table;
    table.file("51", "server_ca_validation", named("first"), t0 + 10s);
    EXPECT_TRUE(table.mustHold("51", "server_ca_validation", "", {}, true));
    table.hold(held("51", "server_ca_validation", ""), true, t0);
    // Behind a held request under its id, even a free question waits.
    table.hold(held("12", "device_info", "DeviceInfoModel"), false, t0);
    EXPECT_TRUE(table.mustHold("51", "x", "Model", {}, true));
    table.hold(held("51", "x", "Model"), true, t0);
    EXPECT_FALSE(table.knows("12"));  // held: takes no reply

    // Reads wait while a long request holds them back; the write waits for
    // its id.
    EXPECT_FALSE(table.takeSendable(true, t0));
    auto next = table.takeSendable(false, t0);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->entry.classString, "DeviceInfoModel");
    EXPECT_FALSE(table.takeSendable(false, t0));
    EXPECT_EQ(replyUnder(table, "51"), "first");
    next = table.takeSendable(false, t0);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->url, "server_ca_validation");
    EXPECT_FALSE(next->read);
    table.file(next->msgID, next->url, std::move(next->entry), t0 + 10s);
    EXPECT_FALSE(table.takeSendable(false, t0));

    const auto all = table.takeAll();
    std::set<QString> names;
    for (const CacheModel &entry : all)
        names.insert(entry.classString);
    EXPECT_EQ(names, (std::set<QString>{"server_ca_validation", "Model"}));
    EXPECT_EQ(table.nextDue(), std::nullopt);
    EXPECT_FALSE(table.hasHeld());
}

// Every message the families send has its bound, long enough for what the
// device does before it answers; a test's override leaves the long requests
// alone.
TEST(ReplyBounds, EveryMessageHasItsBound)
{
    std::set<int> rows;
    std::set<QString> urls;
    for (const QOVAReplyBounds::Bound &bound : QOVAReplyBounds::table()) {
        EXPECT_GT(bound.seconds, 0);
        EXPECT_NE(QString::fromUtf8(bound.reason), QString());
        if (bound.url)
            urls.insert(QString::fromLatin1(bound.url));
        else
            rows.insert(bound.msgID);
    }
    for (const QOVACatalogueRow &row : QOVARequestCatalogue::rows()) {
        const bool byUrl = row.url && urls.count(QString::fromLatin1(row.url));
        EXPECT_TRUE(byUrl || rows.count(row.msgId)) << row.msgId;
    }

    struct Case {
        const char *msgID;
        const char *url;
        double seconds;
        bool longRequest;
    };
    const Case cases[] = {
        {"12", "device_info", 10, false}, {"2", "general", 10, false},
        {"7", "wifi_available_ssid", 30, false}, {"10", "config_file", 120, false},
        {"8", "wifi", 60, false}, {"40", "network", 60, false}, {"46", "ca_cert", 120, false},
        {"44", "csr_info_provision", 120, false}, {"18", "ops", 60, false},
        // These wait on a server, DHCP or a re-authentication, like the
        // network writes.
        {"34", "provision_server", 60, false}, {"65", "provision_server", 60, false},
        {"51", "server_ca_validation", 60, false}, {"47", "ca_delete", 60, false},
        {"11", "system_log", 60, true}, {"27", "coredump_log", 60, true},
        {"21", "audio_diagnostic_record_start", 350, true},
        {"21", "audio_diagnostic_record_stop", 350, true},
        {"33", "remote_control_upgrade", 600, true}, {"99", "unknown", 10, false},
    };
    const std::optional<double> saved = QOVAReplyBounds::ordinaryOverride();
    QOVAReplyBounds::setOrdinaryOverride(2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(QOVAReplyBounds::tableSeconds(c.msgID, c.url), c.seconds);
        EXPECT_EQ(QOVAReplyBounds::wait(c.msgID, c.url).seconds, c.longRequest ? c.seconds : 2.0);
    }
    QOVAReplyBounds::setOrdinaryOverride(saved.value_or(0));

    // Only the long requests start the over-timer; the remote control's
    // upgrade for as long as its progress is shown.
    EXPECT_EQ(QOVAReplyBounds::wait("11", "system_log").overTimer, 60.0);
    EXPECT_EQ(QOVAReplyBounds::wait("33", "remote_control_upgrade").overTimer, 60.0);
    EXPECT_EQ(QOVAReplyBounds::wait("21", "audio_diagnostic_record_stop").overTimer, 350.0);
    EXPECT_EQ(QOVAReplyBounds::wait("12", "device_info").overTimer, std::nullopt);
    EXPECT_EQ(QOVAReplyBounds::wait("40", "network").overTimer, std::nullopt);
}

} // namespace
