/*
 * Keeps the quitting flag in one atomic, so any thread can set, clear or read it without a lock.
 */
#include "ApplicationQuit.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<bool> quitting{false};
} // namespace

void markApplicationQuitting()
{
    quitting.store(true);
}

void clearApplicationQuitting()
{
    quitting.store(false);
}

bool applicationIsQuitting()
{
    return quitting.load();
}

} // namespace platform
