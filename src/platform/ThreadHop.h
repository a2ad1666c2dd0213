#pragma once
// Work crosses from one thread to another through Qt in one way: through the
// calls below. Each one tells ThreadSanitizer about the hand-over, which it
// cannot see by itself, because Qt (its event queue, its mutexes, its thread
// pool) is not built with it: everything the posting thread wrote before the
// post is visible to the code that runs on the other side. Outside a
// ThreadSanitizer build the annotations cost nothing. (Threads, mutexes and
// condition variables of the C++ library it follows by itself.)
//
//   postTo(object, fn)   fn runs on object's thread, in its event loop; it is
//                        dropped when object goes first
//   postToMain(fn)       fn runs on the main thread
//   runOn(object, fn)    fn runs on object's thread and the caller waits for
//                        it (or for its drop, when object goes first); at
//                        once when that is the caller's thread or the thread
//                        is not running. Says whether fn ran: false when it
//                        was dropped unrun
//   runOn(object, lock, fn)  the same, for an object deleted only under the
//                        caller's lock: the lock is let go once fn is on its
//                        way (before fn runs or is waited for), so the
//                        object cannot go before fn is queued for it
//   runDetached(fn)      fn runs on a thread of its own that nobody waits
//                        for, not even the application as it exits
//   markedSlot(fn)       fn as a slot whose connection Qt may free on one of
//                        its own threads
//
// handOver/takeOver mark a hand-over that goes through something else Qt
// hides (a thread's end seen through QThread::wait, say): handOver on the
// giving side, takeOver on the taking side, both with the same address.

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define ORVALINDE_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVALINDE_TSAN 1
#endif
#endif

#ifdef ORVALINDE_TSAN
extern "C" {
void __tsan_acquire(void *addr);
void __tsan_release(void *addr);
}
#endif

namespace platform {

inline void handOver(const void *token) noexcept
{
#ifdef ORVALINDE_TSAN
    __tsan_release(const_cast<void *>(token));
#else
    (void)token;
#endif
}

inline void takeOver(const void *token) noexcept
{
#ifdef ORVALINDE_TSAN
    __tsan_acquire(const_cast<void *>(token));
#else
    (void)token;
#endif
}

namespace detail {

// The callable on its way to another thread. Every copy or move hands over,
// under its own address: Qt moves it into the object it queues, so the last
// hand-over comes after everything the posting thread wrote, that object
// included. The call, and the end (wherever it happens), take over first,
// before the object's own members are read.
#ifdef ORVALINDE_TSAN
// The work is shared by the copies Qt makes, so the sanitizer sees one
// object handed over.
template <class Fn>
class Hop {
public:
    explicit Hop(Fn fn) : m_fn(std::make_shared<Fn>(std::move(fn))) { handOver(this); }
    Hop(const Hop &other) : m_fn(other.m_fn) { handOver(this); }
    Hop(Hop &&other) noexcept : m_fn(std::move(other.m_fn)) { handOver(this); }
    Hop &operator=(const Hop &) = delete;
    Hop &operator=(Hop &&) = delete;
    ~Hop() { takeOver(this); }

    void operator()() const
    {
        takeOver(this);
        (*m_fn)();
        // Qt may drop the last reference to this object on the posting
        // thread, once the call is over.
        handOver(this);
    }

private:
    std::shared_ptr<Fn> m_fn;
};
#else
// Outside the sanitizer the work travels by value: Qt moves it into its
// queued call, with no allocation of its own (a reply handed to the main
// thread takes this path once per request).
template <class Fn>
class Hop {
public:
    // Moved in once: a reply handed to the main thread is not small.
    explicit Hop(Fn &&fn) : m_fn(std::move(fn)) {}
    explicit Hop(const Fn &fn) : m_fn(fn) {}
    void operator()() const { m_fn(); }

private:
    mutable Fn m_fn;
};
#endif

// Set when the work it rides with has run or was dropped unrun: it goes
// with the work's callable, so its end is the callable's.
struct Done {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    bool ran = false;  // written before set(), read after wait()

    void set()
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        changed.notify_all();
    }
    // Whether the work ran.
    bool wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return done; });
        return ran;
    }
};

class DoneOnEnd {
public:
    explicit DoneOnEnd(std::shared_ptr<Done> done) : m_done(std::move(done)) {}
    DoneOnEnd(DoneOnEnd &&) noexcept = default;
    DoneOnEnd &operator=(DoneOnEnd &&) = delete;
    ~DoneOnEnd()
    {
        if (m_done)
            m_done->set();
    }

    void ran() const { m_done->ran = true; }

private:
    std::shared_ptr<Done> m_done;
};

} // namespace detail

template <class Fn>
bool postTo(QObject *context, Fn &&fn)
{
    if (!context)
        return false;
    return QMetaObject::invokeMethod(
        context, detail::Hop<std::decay_t<Fn>>(std::forward<Fn>(fn)), Qt::QueuedConnection);
}

template <class Fn>
bool postToMain(Fn &&fn)
{
    return postTo(QCoreApplication::instance(), std::forward<Fn>(fn));
}

namespace detail {

template <class Fn, class Unlock>
bool runOn(QObject *context, Fn &fn, Unlock unlock)
{
    QThread *owner = context ? context->thread() : nullptr;
    if (!owner || owner == QThread::currentThread() || !owner->isRunning()) {
        unlock();
        fn();
        return true;
    }
    // Not Qt's blocking call: it waits on a semaphore ThreadSanitizer cannot
    // see and reads the caller's stack after the work has run.
    auto done = std::make_shared<Done>();
    const bool posted = postTo(context, [&fn, end = DoneOnEnd(done)] {
        fn();
        end.ran();
    });
    unlock();
    return posted && done->wait();
}

} // namespace detail

template <class Fn>
[[nodiscard]] bool runOn(QObject *context, Fn &&fn)
{
    return detail::runOn(context, fn, [] {});
}

template <class Fn, class Mutex>
[[nodiscard]] bool runOn(QObject *context, std::unique_lock<Mutex> &lock, Fn &&fn)
{
    return detail::runOn(context, fn, [&lock] { lock.unlock(); });
}

// A slot for a connection whose bookkeeping Qt may free on a thread of its
// own: a QNetworkReply's connections are at times freed on the network
// access manager's HTTP thread. It hands over where it is made and after
// each call, and takes over before each call and where it goes.
template <class Fn>
detail::Hop<std::decay_t<Fn>> markedSlot(Fn &&fn)
{
    return detail::Hop<std::decay_t<Fn>>(std::forward<Fn>(fn));
}

// Work that may block for good (a file that hangs on open) runs on a thread
// of its own that nobody waits for: the application does not wait for it as
// it exits (Qt's global pool would be waited for), and the process may end
// while it still runs, so fn holds what it uses (shared or weak pointers),
// never a reference to an object that goes at exit.
template <class Fn>
void runDetached(Fn &&fn)
{
    std::thread(std::forward<Fn>(fn)).detach();
}

} // namespace platform
