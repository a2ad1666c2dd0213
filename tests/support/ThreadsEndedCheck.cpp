// A thread that keeps running past the bound of the wait at a test
// process's end: the wait stops there and says so (ThreadsEnded.h).
#include "ThreadsEnded.h"

#include <atomic>
#include <thread>

int main()
{
    std::atomic<bool> stop{false};
    std::thread busy([&] {
        while (!stop.load(std::memory_order_relaxed)) {
        }
    });
    testsupport::waitForThreadsToEnd(100);
    stop = true;
    busy.join();
    return 0;
}
