// The end of a test process: no thread the tests ended is still on its way
// out when the process exits.
#pragma once

#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

// True while a thread of the process other than the calling one is running
// or waiting for a processor (state R in its /proc stat): a thread that has
// ended its work and runs its exit code. Threads that wait for work sleep.
inline bool anotherThreadRuns()
{
    const long self = syscall(SYS_gettid);
    bool runs = false;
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
            // The state follows the command name, which may hold spaces.
            const char *end = static_cast<const char *>(memrchr(line, ')', length));
            if (end && end + 2 < line + length && end[2] == 'R')
                runs = true;
        }
        if (runs)
            break;
    }
    closedir(tasks);
    return runs;
}

// Called as the tests end. A QThread's wait() returns before its thread has
// run its exit code, which releases the thread's data; a process that ends
// right then has LeakSanitizer, which stops every thread to read its memory,
// miss that thread and call its data a leak. So the shared pool's idle
// threads (video frame conversion) are ended, and then this waits until no
// other thread runs: on a loaded machine a thread on its way out may wait
// long for a processor, so the bound (10 s) is only there so that a thread
// that never stops running cannot hold the process.
inline void waitForThreadsToEnd()
{
    QThreadPool::globalInstance()->waitForDone();
    const QDeadlineTimer deadline(10000);
    while (anotherThreadRuns() && !deadline.hasExpired())
        QThread::usleep(200);
}

} // namespace testsupport
