// The identity an asynchronous action carries to its end: which ends still
// belong to the action their owner runs.
#include "util/QOVAActionTicket.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

TEST(ActionTicket, OnlyTheActionUnderWayIsCurrent)
{
    auto line = std::make_unique<QOVAActionLine>();
    EXPECT_FALSE(QOVAActionTicket::none().isCurrent());
    EXPECT_FALSE(line->current().isCurrent());

    const QOVAActionTicket first = line->start();
    EXPECT_TRUE(first.isCurrent());
    EXPECT_TRUE(line->isRunning());
    EXPECT_EQ(line->current(), first);

    // A new action supersedes it.
    const QOVAActionTicket second = line->start();
    EXPECT_FALSE(first.isCurrent());
    EXPECT_TRUE(second.isCurrent());
    EXPECT_FALSE(first == second);

    // Stopped (cancelled, or ended): no end of it is current, twice or not.
    line->stop();
    line->stop();
    EXPECT_FALSE(second.isCurrent());
    EXPECT_FALSE(line->isRunning());
    EXPECT_FALSE(line->current().isCurrent());
    EXPECT_FALSE(second.isCurrentOrLog("a test action"));

    // Started again after a stop: the old tickets stay over.
    const QOVAActionTicket third = line->start();
    EXPECT_TRUE(third.isCurrent());
    EXPECT_FALSE(second.isCurrent());

    // The owner gone: a ticket that outlives it is over too.
    line.reset();
    EXPECT_FALSE(third.isCurrent());
}

TEST(ActionTicket, TicketsOfTwoLinesAreNeverTheSameAction)
{
    QOVAActionLine a;
    QOVAActionLine b;
    const QOVAActionTicket fromA = a.start();
    const QOVAActionTicket fromB = b.start();
    EXPECT_EQ(fromA.id(), fromB.id());
    EXPECT_FALSE(fromA == fromB);
    b.stop();
    EXPECT_TRUE(fromA.isCurrent());
}

#if defined(QOVA_ACTION_LINE_THREAD_CHECK) && !defined(__SANITIZE_THREAD__)
// A line is its owner's, on the owner's thread: used from another thread
// (an end stopping it from a worker) the process ends at once, in the builds
// that check.
TEST(ActionTicketDeathTest, ALineUsedFromAnotherThreadEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            QOVAActionLine line;
            const QOVAActionTicket ticket = line.start();
            std::thread([&line] { line.stop(); }).join();
        },
        "used on a thread other than its own");
    // Its tickets are read from any thread.
    QOVAActionLine line;
    const QOVAActionTicket ticket = line.start();
    bool current = false;
    std::thread([&] { current = ticket.isCurrent(); }).join();
    EXPECT_TRUE(current);
    line.stop();
}
#endif
