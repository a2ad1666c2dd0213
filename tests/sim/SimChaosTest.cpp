// A seeded world (ORVALINDE_SIM_CHAOS): the draws of a seed are the same
// every time, stream by stream, whatever other streams draw meanwhile;
// another seed draws otherwise; and the bus's events follow the draws: two
// devices plugged one after the other arrive in the order their draws say,
// which differs between seeds and is the same for the same seed.

#include "sim/SimBus.h"
#include "sim/SimChaos.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Each test sets its own seed and leaves the process's as it found it.
class SimChaosTest : public ::testing::Test {
protected:
    void SetUp() override { saved = sim::SimChaos::seed(); }
    void TearDown() override { sim::SimChaos::setSeed(saved); }

    static std::vector<int> draws(uint64_t seed, const QString &stream, int n, const QString &between = {})
    {
        sim::SimChaos::setSeed(seed);
        std::vector<int> result;
        for (int i = 0; i < n; ++i) {
            result.push_back(sim::SimChaos::draw(stream, 1000));
            if (!between.isEmpty())
                sim::SimChaos::draw(between, 1000);
        }
        return result;
    }

    // The first delay each device's events draw under the seed.
    static std::pair<int, int> firstDelays(uint64_t seed)
    {
        sim::SimChaos::setSeed(seed);
        const int a = sim::SimChaos::delayMs(QStringLiteral("bus:CHAOS-A"), sim::SimChaos::kEventBoundMs);
        const int b = sim::SimChaos::delayMs(QStringLiteral("bus:CHAOS-B"), sim::SimChaos::kEventBoundMs);
        sim::SimChaos::setSeed(seed);   // the streams start again for the bus
        return {a, b};
    }

    // The serials of the arrivals as a listener hears them, A plugged
    // first and B right after it; nullopt when plugging both took so long
    // (a loaded machine) that the draws alone no longer decide the order.
    static std::optional<std::vector<QString>> arrivals(int margin)
    {
        auto bus = sim::SimBus::create();
        std::mutex mutex;
        std::condition_variable heard;
        std::vector<QString> order;
        bus->subscribe([&](const sim::SimBusEvent &event) {
            if (event.kind != sim::SimBusEvent::Arrived)
                return;
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(event.connection->usb.serialNumber.value_or(QString()));
            heard.notify_all();
        });
        const auto start = std::chrono::steady_clock::now();
        bus->plug(sim::Family::Orbrin, QStringLiteral("CHAOS-A"));
        bus->plug(sim::Family::Orbrin, QStringLiteral("CHAOS-B"));
        const auto plugged = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> lock(mutex);
        // (A bound only so that a fault cannot hang the test.)
        heard.wait_for(lock, 10s, [&] { return order.size() == 2; });
        std::vector<QString> result = order;
        lock.unlock();
        bus->unplugAll();
        if (plugged - start >= std::chrono::milliseconds(margin))
            return std::nullopt;
        return result;
    }

    // The arrivals under the seed, plugged again until plugging took less
    // than the draws' difference.
    static std::vector<QString> arrivalsUnder(uint64_t seed)
    {
        const auto [a, b] = firstDelays(seed);
        const int margin = std::max(1, std::abs(a - b));
        for (int attempt = 0; attempt < 100; ++attempt) {
            sim::SimChaos::setSeed(seed);
            if (auto order = arrivals(margin))
                return *order;
        }
        ADD_FAILURE() << "plugging two devices never took less than " << margin << " ms";
        return {};
    }

    // A seed whose draws send A's first arrival at least three
    // milliseconds before B's (aFirst) or after it.
    static uint64_t seedWhere(bool aFirst)
    {
        for (uint64_t seed = 1;; ++seed) {
            const auto [a, b] = firstDelays(seed);
            if (aFirst ? b - a >= 3 : a - b >= 3)
                return seed;
        }
    }

    std::optional<uint64_t> saved;
};

} // namespace

TEST_F(SimChaosTest, ASeedDrawsTheSameEveryTimeAndAnotherSeedOtherwise)
{
    const QString stream = QStringLiteral("bus:SERIAL1");
    const std::vector<int> first = draws(42, stream, 32);
    EXPECT_EQ(draws(42, stream, 32), first);
    // Draws of another stream in between change nothing in this one's.
    EXPECT_EQ(draws(42, stream, 32, QStringLiteral("bus:SERIAL2")), first);
    EXPECT_NE(draws(43, stream, 32), first);
    EXPECT_NE(draws(42, QStringLiteral("bus:SERIAL2"), 32), first);
    for (const int draw : first) {
        EXPECT_GE(draw, 0);
        EXPECT_LE(draw, 1000);
    }

    // Without a seed every draw is 0: nothing waits.
    sim::SimChaos::setSeed(std::nullopt);
    EXPECT_FALSE(sim::SimChaos::enabled());
    EXPECT_EQ(sim::SimChaos::delayMs(stream, 1000), 0);
}

TEST_F(SimChaosTest, TwoDevicesArriveInTheOrderTheSeedDraws)
{
    const uint64_t aFirst = seedWhere(true);
    const uint64_t bFirst = seedWhere(false);
    const std::vector<QString> ab{QStringLiteral("CHAOS-A"), QStringLiteral("CHAOS-B")};
    const std::vector<QString> ba{QStringLiteral("CHAOS-B"), QStringLiteral("CHAOS-A")};
    EXPECT_EQ(arrivalsUnder(aFirst), ab) << "seed " << aFirst;
    EXPECT_EQ(arrivalsUnder(bFirst), ba) << "seed " << bFirst;
    // The same seed, the same order again.
    EXPECT_EQ(arrivalsUnder(bFirst), ba) << "seed " << bFirst;
}

// A listener added while an event is on its way hears nothing of it: the
// connection is in what it was given as present, so it would otherwise
// learn of the arrival twice.
TEST_F(SimChaosTest, AListenerAddedWhileAnArrivalIsOnItsWayHearsNothingOfIt)
{
    sim::SimChaos::setSeed(seedWhere(false));   // A's arrival waits 3 ms or more
    auto bus = sim::SimBus::create();
    bus->plug(sim::Family::Orbrin, QStringLiteral("CHAOS-A"));
    std::atomic<int> heard{0};
    std::vector<sim::SimConnectionRef> present;
    bus->subscribe(
        [&](const sim::SimBusEvent &event) {
            if (event.kind == sim::SimBusEvent::Arrived)
                ++heard;
        },
        &present);
    ASSERT_EQ(present.size(), 1u);
    // The bus's worker runs its work in due order: once this has run, so
    // has the arrival (due within the bound of its raising).
    std::promise<void> passed;
    bus->scheduler().post(sim::SimChaos::kEventBoundMs + 1, [&] { passed.set_value(); });
    ASSERT_EQ(passed.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_EQ(heard.load(), 0);
    bus->unplugAll();
}
