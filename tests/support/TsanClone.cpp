// Linked into the test executables of the ThreadSanitizer build only.
//
// QProcess starts a child with clone(CLONE_VM | CLONE_VFORK): until it execs,
// the child runs in the parent's memory. ThreadSanitizer's clone() handling
// (GCC 12's runtime) treats every clone as a fork: in the child it marks the
// other threads gone and, the process having had several threads, turns off
// the checks and the synchronisation of the calling thread for good. Done in
// memory the parent shares, that is done to the parent: from the first
// process a test starts, its main thread is unchecked (a real race on it goes
// unreported), and what it wrote before looks unordered with every other
// thread's later reads, however they are ordered (a mutex-ordered read of a
// simulated device's bus, say, is reported as a race).
//
// So a process started that way gets a copy of the memory, as from fork():
// the runtime's child-side work then stays in the child. The parent still
// waits for the exec (CLONE_VFORK); threads (CLONE_THREAD) are left alone.
// Defined in the executable, this clone() comes before the runtime's, which
// it calls: GCC's runtime is a shared library, looked up after the
// executable. Clang links its runtime into the executable, where this
// definition would replace the runtime's clone() rather than wrap it, so
// the build refuses any compiler but GCC here (cmake/OrvalindeHelpers.cmake).

#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

extern "C" int clone(int (*fn)(void *), void *stack, int flags, void *arg, ...)
{
    using Clone = int (*)(int (*)(void *), void *, int, void *, ...);
    static const auto next = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    va_list rest;
    va_start(rest, arg);
    pid_t *parentTid = va_arg(rest, pid_t *);
    void *tls = va_arg(rest, void *);
    pid_t *childTid = va_arg(rest, pid_t *);
    va_end(rest);
    if ((flags & CLONE_VM) && !(flags & CLONE_THREAD))
        flags &= ~CLONE_VM;
    return next(fn, stack, flags, arg, parentTid, tls, childTid);
}
