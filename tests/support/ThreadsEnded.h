// The end of a test process: no thread the tests ended is still on its way
// out when the process exits.
#pragma once

#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

// True while a thread of the process other than the calling one is on its
// way out as far as can be told from outside: it is running or waiting for
// a processor (state R in its /proc stat), or it is one of the shared pool's
// threads, which QThreadPool::waitForDone() has ended and which may still be
// running its exit code in any state, asleep on a lock included (its entry
// in /proc goes only once that code is done). Other threads that wait for
// work sleep.
inline bool anotherThreadIsEnding()
{
    const long self = syscall(SYS_gettid);
    bool ending = false;
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return false;
    while (const dirent *entry = readdir(tasks)) {
        const long tid = std::strtol(entry->d_name, nullptr, 10);
        if (tid <= 0 || tid == self)
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/task/%ld/stat", tid);
        if (FILE *stat = std::fopen(path, "r")) {
            char line[512] = {};
            const size_t length = std::fread(line, 1, sizeof line - 1, stat);
            std::fclose(stat);
            // The command name stands in parentheses and may hold some; the
            // state follows it.
            const char *open = static_cast<const char *>(std::memchr(line, '(', length));
            const char *end = static_cast<const char *>(memrchr(line, ')', length));
            if (open && end && end > open) {
                static constexpr char pooled[] = "Thread (pooled)";
                const bool poolThread = std::string_view(open + 1, end - open - 1) == pooled;
                ending = poolThread || (end + 2 < line + length && end[2] == 'R');
            }
        }
        if (ending)
            break;
    }
    closedir(tasks);
    return ending;
}

// Called as the tests end. A QThread's wait() returns before its thread has
// run its exit code, which releases the thread's data; a process that ends
// right then has LeakSanitizer, which stops every thread to read its memory,
// miss that thread and call its data a leak. So the shared pool's idle
// threads (image and video frame conversion) are ended, and then this waits
// until they are gone and no other thread runs: on a loaded machine a thread
// on its way out may wait long for a processor or a lock, so the bound
// (10 s) is only there so that a thread that never stops cannot hold the
// process, and it says so when it stops waiting there.
inline void waitForThreadsToEnd(int boundMs = 10000)
{
    QThreadPool::globalInstance()->waitForDone();
    const QDeadlineTimer deadline(boundMs);
    while (anotherThreadIsEnding()) {
        if (deadline.hasExpired()) {
            // Said, so that a leak reported next is read knowing a thread
            // was still on its way out (or never stops).
            std::fprintf(stderr, "ThreadsEnded: a thread was still running or ending after %d ms; the process "
                                 "exits without waiting longer\n", boundMs);
            return;
        }
        QThread::usleep(200);
    }
}

} // namespace testsupport
