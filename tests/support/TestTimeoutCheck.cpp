// A test that never ends by itself: run under a bound of one second
// (tests/support/CMakeLists.txt), its process must end with the line that
// names it, long before CTest's own limit.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

TEST(HungTest, WaitsForAnEventThatNeverComes)
{
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock<std::mutex> lock(mutex);
    never.wait(lock, [] { return false; });
}
