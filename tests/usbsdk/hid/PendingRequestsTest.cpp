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

// Who the next reply under msgID goes to: the name of the request, "late"
// when a placeholder swallows it, "" when nothing stands under the id.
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

TEST(PendingRequests, RepliesGoOldestFirstAndALateReplyNeverReachesTheNextRequest)
{
    const Clock::time_point t0{};
    QOVAPendingRequests table;
    table.file("51", "u", named("A"), t0 + 10s, 60s);
    table.file("51", "u", named("B"), t0 + 10s, 60s);
    table.file("12", "u", named("C"), t0 + 10s, 60s);
    EXPECT_EQ(table.peekForReply("51")->classString, "A");
    EXPECT_EQ(replyUnder(table, "51"), "A");
    EXPECT_EQ(replyUnder(table, "51"), "B");
    EXPECT_TRUE(table.knows("12"));
    EXPECT_FALSE(table.knows("51"));
    EXPECT_EQ(replyUnder(table, "51"), "");

    // A gives up; B asks under the same id. A's late reply is swallowed, B
    // hears its own; C's line is untouched.
    table.file("51", "u", named("A"), t0 + 10s, 60s);
    const auto due = table.takeDue(t0 + 10s);
    ASSERT_EQ(due.size(), 2u);  // C, filed first, and A
    EXPECT_EQ(due[0].msgID, "12");
    EXPECT_EQ(due[1].msgID, "51");
    EXPECT_EQ(due[1].entry.classString, "A");
    EXPECT_TRUE(table.knows("51"));  // A's place
    EXPECT_FALSE(table.waitsUnder("51"));
    EXPECT_EQ(table.peekForReply("51"), nullptr);
    table.file("51", "u", named("B"), t0 + 25s, 60s);
    EXPECT_EQ(replyUnder(table, "51"), "late");
    EXPECT_EQ(replyUnder(table, "51"), "B");
    EXPECT_EQ(table.placeholderCount(), 1);  // C's
    EXPECT_EQ(table.waitingCount(), 0);

    // A read asked again after the first gave up takes the next reply under
    // its id either way: the answer to the same question. The place stays.
    table.file("32", "enable_password", named("PasswordEnableModel"), t0 + 30s, 60s);
    EXPECT_EQ(table.takeDue(t0 + 30s).size(), 1u);
    CacheModel again = named("PasswordEnableModel");
    again.completionSuccessBlock = [](const QOVAReplyObject &) {};
    table.file("32", "enable_password", again, t0 + 40s, 60s);
    CacheModel taken;
    EXPECT_EQ(table.takeForReply("32", &taken), Match::Request);
    EXPECT_TRUE(taken.completionSuccessBlock);
    EXPECT_EQ(replyUnder(table, "32"), "late");
}

TEST(PendingRequests, APlaceExpiresAndALostReplyFailsOnlyForAWhile)
{
    const Clock::time_point t0{};
    QOVAPendingRequests table;
    table.file("12", "u", named("A"), t0 + 10s, 60s);
    table.takeDue(t0 + 10s);
    EXPECT_EQ(table.nextDue(), t0 + 70s);  // A's place: deadline + its late time

    // A's reply is lost. B is sent while A's place stands; B's reply is
    // taken for A's; B gives up in turn. B's place goes no later than A's
    // would have, so C, sent after that, hears its own reply.
    table.file("12", "u", named("B"), t0 + 50s, 60s);
    EXPECT_EQ(replyUnder(table, "12"), "late");
    EXPECT_EQ(table.takeDue(t0 + 50s).size(), 1u);
    EXPECT_EQ(table.nextDue(), t0 + 70s);
    EXPECT_TRUE(table.takeDue(t0 + 70s).empty());
    EXPECT_FALSE(table.knows("12"));
    EXPECT_EQ(table.nextDue(), std::nullopt);
    table.file("12", "u", named("C"), t0 + 80s, 60s);
    EXPECT_EQ(replyUnder(table, "12"), "C");

    // Deadlines come in their order whatever the ids.
    table.file("1", "u", named("late"), t0 + 300s, 60s);
    table.file("2", "u", named("early"), t0 + 200s, 60s);
    EXPECT_EQ(table.nextDue(), t0 + 200s);
    const auto due = table.takeDue(t0 + 300s);
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0].entry.classString, "early");
    EXPECT_EQ(due[1].entry.classString, "late");
}

TEST(PendingRequests, HeldRequestsTakeNoReplyAndEverythingEndsWhenTheDeviceGoes)
{
    const Clock::time_point t0{};
    QOVAPendingRequests table;
    // The start of the audio test held back, its stop sent under the same id.
    table.hold("21", "audio_diagnostic_record_start", "{}", named("start"));
    EXPECT_TRUE(table.hasHeld());
    EXPECT_FALSE(table.knows("21"));
    table.file("21", "u", named("stop"), t0 + 350s, 350s);
    EXPECT_EQ(replyUnder(table, "21"), "stop");
    EXPECT_EQ(table.heldCount(), 1);
    const auto held = table.takeFirstHeld();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->url, "audio_diagnostic_record_start");
    EXPECT_EQ(held->entry.classString, "start");
    EXPECT_FALSE(table.takeFirstHeld());

    // A request whose send failed is forgotten without a place; one a bad
    // reply ended keeps its place.
    const quint64 unsent = table.file("9", "u", named("unsent"), t0 + 10s, 60s);
    EXPECT_EQ(table.take("9", unsent, false, t0)->classString, "unsent");
    EXPECT_FALSE(table.knows("9"));
    const quint64 bad = table.file("9", "u", named("bad"), t0 + 10s, 60s);
    EXPECT_EQ(table.take("9", bad, true, t0)->classString, "bad");
    EXPECT_TRUE(table.knows("9"));
    EXPECT_FALSE(table.take("9", bad, true, t0));

    table.file("3", "u", named("waiting"), t0 + 10s, 60s);
    table.hold("1", "general", "{}", named("held"));
    const auto all = table.takeAll();
    std::set<QString> names;
    for (const CacheModel &entry : all)
        names.insert(entry.classString);
    EXPECT_EQ(names, (std::set<QString>{"waiting", "held"}));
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
        EXPECT_EQ(QOVAReplyBounds::seconds(c.msgID, c.url), c.longRequest ? c.seconds : 2.0);
    }
    QOVAReplyBounds::setOrdinaryOverride(saved.value_or(0));

    // Only the long requests start the over-timer; the remote control's
    // upgrade for as long as its progress is shown.
    EXPECT_EQ(QOVAReplyBounds::overTimerSeconds("system_log"), 60.0);
    EXPECT_EQ(QOVAReplyBounds::overTimerSeconds("remote_control_upgrade"), 60.0);
    EXPECT_EQ(QOVAReplyBounds::overTimerSeconds("audio_diagnostic_record_stop"), 350.0);
    EXPECT_EQ(QOVAReplyBounds::overTimerSeconds("device_info"), std::nullopt);
    EXPECT_EQ(QOVAReplyBounds::overTimerSeconds("network"), std::nullopt);
}

} // namespace
