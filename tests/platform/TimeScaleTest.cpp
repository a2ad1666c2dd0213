#include "platform/TimeScale.h"

#include <gtest/gtest.h>

TEST(TimeScale, ScalesAndKeepsPositiveDurationsPositive)
{
    const double before = platform::timeScale();
    platform::setTimeScale(0.01);
    EXPECT_EQ(platform::scaledMs(60000), 600);
    EXPECT_EQ(platform::scaledMs(10), 1);   // never rounds a real wait to zero
    EXPECT_EQ(platform::scaledMs(0), 0);
    // Network bounds keep a floor of their own, never above the bound; at
    // the real scale every bound is real, whatever the floor.
    platform::setNetworkFloorMs(platform::kNetworkFloorMs);
    EXPECT_EQ(platform::networkBoundMs(60000), platform::kNetworkFloorMs);
    EXPECT_EQ(platform::networkBoundMs(1000), 1000);
    platform::setNetworkFloorMs(0);
    EXPECT_EQ(platform::networkBoundMs(60000), 600);
    platform::setNetworkFloorMs(3600 * 1000);
    EXPECT_EQ(platform::networkBoundMs(60000), 60000);
    platform::setTimeScale(1);
    for (int floor : {0, platform::kNetworkFloorMs}) {
        platform::setNetworkFloorMs(floor);
        EXPECT_EQ(platform::networkBoundMs(60000), 60000) << floor;
    }
    platform::setNetworkFloorMs(-1);  // the environment's again
    platform::setTimeScale(0.01);
    platform::setTimeScale(-1);              // ignored
    EXPECT_DOUBLE_EQ(platform::timeScale(), 0.01);
    platform::setTimeScale(before);
}
