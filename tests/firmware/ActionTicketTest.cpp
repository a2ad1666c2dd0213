// The identity an asynchronous action carries to its end: which ends still
// belong to the action their owner runs.
#include "util/QOVAActionTicket.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ActionTicket, OnlyTheActionUnderWayIsCurrent)
{
    auto line = std::make_unique<QOVAActionLine>();
    EXPECT_FALSE(QOVAActionTicket().isCurrent());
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
