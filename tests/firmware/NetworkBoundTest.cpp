// The bound of an exchange with the update server under a scaled time: kept
// at its real length it holds, and lowering the network floor ends it while
// it runs, once; a bound that was stopped stays so.
#include "HungTestBound.h"
#include "QOVANetworkBound.h"
#include "platform/TimeScale.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

TEST(NetworkBound, ABoundUnderWayFollowsTheFloor)
{
    const double scale = platform::timeScale();
    platform::setTimeScale(0.01);
    platform::setNetworkFloorMs(3600 * 1000);
    QOVANetworkBound running(60 * 1000);
    QOVANetworkBound stopped(60 * 1000);
    int fired = 0;
    QObject::connect(&running, &QOVANetworkBound::timeout, [&] { ++fired; });
    QObject::connect(&stopped, &QOVANetworkBound::timeout, [&] { ADD_FAILURE() << "a stopped bound fired"; });
    running.start();
    stopped.start();
    stopped.stop();
    EXPECT_EQ(running.boundMs(), 60 * 1000);

    platform::setNetworkFloorMs(0);
    EXPECT_EQ(running.boundMs(), 600);
    QEventLoop loop;
    QObject::connect(&running, &QOVANetworkBound::timeout, &loop, &QEventLoop::quit);
    QTimer::singleShot(testsupport::hungTestBoundMs(), &loop, &QEventLoop::quit);
    if (fired == 0)
        loop.exec();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(running.isActive());
    // Changed again, the floor brings back neither.
    platform::setNetworkFloorMs(-1);
    platform::setNetworkFloorMs(0);
    QEventLoop settle;
    QTimer::singleShot(0, &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_FALSE(running.isActive());
    EXPECT_FALSE(stopped.isActive());
    EXPECT_EQ(fired, 1);
    platform::setNetworkFloorMs(-1);
    platform::setTimeScale(scale);
}
