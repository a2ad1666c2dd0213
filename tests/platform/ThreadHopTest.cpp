#include "platform/ThreadHop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A thread with an event loop and an object living on it.
struct LoopThread {
    QThread thread;
    QObject *context = new QObject;

    LoopThread()
    {
        context->moveToThread(&thread);
        thread.start();
    }
    ~LoopThread()
    {
        EXPECT_TRUE(platform::runOn(context, [this] { delete context; }));
        thread.quit();
        thread.wait();
    }
};

template <class Pred>
bool waitUntil(Pred pred)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.hasExpired(20000))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Plain data, neither atomic nor locked, goes from the main thread to a
// worker, on to the pool and back to the main thread; each side changes it.
// A race check fails this test if a hand-over is not seen.
TEST(ThreadHopTest, PlainDataTravelsThereAndBackInOrder)
{
    LoopThread worker;
    std::string text = "main";
    std::vector<int> order;
    bool back = false;
    for (int i = 0; i < 3; ++i) {
        platform::postTo(worker.context, [&, i] {
            EXPECT_EQ(QThread::currentThread(), &worker.thread);
            order.push_back(i);
        });
    }
    platform::postTo(worker.context, [&] {
        text += "+worker";
        platform::runDetached([&] {
            text += "+own";
            platform::postToMain([&] {
                EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
                text += "+main";
                back = true;
            });
        });
    });
    ASSERT_TRUE(waitUntil([&] { return back; }));
    EXPECT_EQ(text, "main+worker+own+main");
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));

    // runOn: the caller waits, and sees what the other side wrote.
    EXPECT_TRUE(platform::runOn(worker.context, [&] { text = "changed on the worker"; }));
    EXPECT_EQ(text, "changed on the worker");
    // On the caller's own thread, or with no object, it runs at once.
    int here = 0;
    EXPECT_TRUE(platform::runOn(QCoreApplication::instance(), [&] { ++here; }));
    EXPECT_TRUE(platform::runOn(nullptr, [&] { ++here; }));
    EXPECT_EQ(here, 2);
}

// Work queued for an object that goes before it runs is dropped unrun, and
// what it holds is released: a caller waiting in runOn holds its wake-up
// there, so it returns, and is told the work did not run.
TEST(ThreadHopTest, WorkForAnObjectThatGoesIsDroppedAndReleased)
{
    LoopThread worker;
    auto *doomed = new QObject;
    doomed->moveToThread(&worker.thread);
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    // Holds the worker's loop until the work below is queued behind it,
    // then deletes the object the work was for.
    platform::postTo(worker.context, [&, doomed] {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return release; });
        delete doomed;
    });
    std::atomic<bool> ran{false};
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> watch = held;
    platform::postTo(doomed, [&ran, held = std::move(held)] { ran = true; });
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    EXPECT_TRUE(platform::runOn(worker.context, [] {}));  // everything before it has run
    EXPECT_FALSE(ran);
    EXPECT_TRUE(watch.expired());

    // A caller waiting in runOn is told its work did not run. The object
    // goes under a lock the caller holds until its work is queued (so the
    // object is still there when runOn looks at it), by work queued ahead.
    auto *doomedToo = new QObject;
    doomedToo->moveToThread(&worker.thread);
    std::unique_lock<std::mutex> lock(mutex);
    platform::postTo(worker.context, [&, doomedToo] {
        std::lock_guard<std::mutex> held(mutex);
        delete doomedToo;
    });
    bool waitedRan = false;
    EXPECT_FALSE(platform::runOn(doomedToo, lock, [&] { waitedRan = true; }));
    EXPECT_FALSE(lock.owns_lock());
    EXPECT_FALSE(waitedRan);
}

} // namespace
