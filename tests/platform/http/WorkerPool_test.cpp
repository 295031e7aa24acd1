/*
 * Checks how a thread pool limits its queue and its heavy tasks, and how a stop request wakes its
 * waiter. Tasks block on a shared future, the gate, which freezes the pool in a known state while
 * running and queued tasks are counted. Opening the gate lets the rest run, and waiting for idle
 * then makes the final counts safe to compare.
 */
#include "platform/http/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/http/StopRequest.h"

namespace zr::http {
namespace {

using namespace std::chrono_literals;

// Counts a task in and keeps the highest count seen.
void Enter(std::atomic<int>& running, std::atomic<int>& peak) {
    const int now = ++running;
    // A failed exchange loads the current peak into seen, so the loop ends once this count is
    // stored or another thread has stored one at least as high. With now 2 and a peak of 1 it
    // stores 2; if another thread gets 3 in first, it stops.
    for (int seen = peak; now > seen && !peak.compare_exchange_weak(seen, now);) {
    }
}

TEST(WorkerPool, RefusesWorkBeyondItsQueueAndRunsWhatItTook) {
    WorkerPool pool(1, 2, 1);
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    std::promise<void> started;
    std::atomic<int> done{0};
    ASSERT_TRUE(pool.TryPost([&] {
        started.set_value();
        open.wait();
        ++done;
    }));
    // Once the first task runs it has left the queue, so both places are free for the next two.
    // Without this wait it might still hold one of them.
    started.get_future().wait();
    EXPECT_TRUE(pool.TryPost([&] { ++done; }));
    EXPECT_TRUE(pool.TryPost([&] { ++done; }));
    EXPECT_EQ(pool.Queued(), 2u);
    EXPECT_FALSE(pool.TryPost([&] { ++done; }));
    EXPECT_FALSE(pool.WaitIdle(10ms));
    gate.set_value();
    // The tasks refer to locals declared after the pool, which are destroyed before it, so they
    // have to finish before the test returns.
    EXPECT_TRUE(pool.WaitIdle(5s));
    EXPECT_EQ(done, 3);
}

TEST(WorkerPool, ShutdownRunsTheQueuedWorkAndRefusesMore) {
    std::atomic<int> done{0};
    WorkerPool pool(2, 16, 2);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(pool.TryPost([&] { ++done; }));
    }
    pool.Shutdown();
    EXPECT_EQ(done, 10);
    EXPECT_FALSE(pool.TryPost([&] { ++done; }));
}

TEST(WorkerPool, HeavyTasksHoldNoMoreThanTheirThreadsAndLightOnesPassTheWaitingOnes) {
    WorkerPool pool(3, 16, 2);
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    std::atomic<int> heavyRunning{0};
    std::atomic<int> heavyPeak{0};
    std::atomic<int> lightDone{0};
    const auto heavy = [&] {
        Enter(heavyRunning, heavyPeak);
        open.wait();
        --heavyRunning;
    };
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(pool.TryPost(heavy, true));
    }
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(pool.TryPost([&] { ++lightDone; }));
    }
    // The light tasks run on the third thread although two heavy ones queued before them.
    for (int attempt = 0; attempt < 500 && lightDone < 5; ++attempt) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(lightDone, 5);
    EXPECT_EQ(heavyRunning, 2);
    EXPECT_EQ(pool.Queued(), 2u);
    gate.set_value();
    EXPECT_TRUE(pool.WaitIdle(5s));
    // Read after all four heavy tasks have run, so it also covers the moment when the gate opened
    // and the two queued ones followed.
    EXPECT_EQ(heavyPeak, 2);
}

// Shared heavy tasks (anyone's) hold at most their own threads of the heavy ones: the other
// heavy tasks pass them once those are taken, and they wait although heavy threads are free.
TEST(WorkerPool, SharedHeavyTasksHoldNoMoreThanTheirShareOfTheHeavyThreads) {
    // Four threads, three of them for heavy tasks and one of those for shared ones. One shared and
    // two other heavy tasks fill the three, which leaves two shared ones queued.
    WorkerPool pool(4, 16, 3, 1);
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    std::atomic<int> sharedRunning{0};
    std::atomic<int> sharedPeak{0};
    std::atomic<int> heavyRunning{0};
    const auto shared = [&] {
        Enter(sharedRunning, sharedPeak);
        open.wait();
        --sharedRunning;
    };
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pool.TryPost(shared, true, true));
    }
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(pool.TryPost(
            [&] {
                // Never counted down, so this is the number of tasks started.
                ++heavyRunning;
                open.wait();
            },
            true));
    }
    for (int attempt = 0; attempt < 500 && heavyRunning < 2; ++attempt) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(heavyRunning, 2);
    EXPECT_EQ(sharedRunning, 1);
    EXPECT_EQ(pool.Queued(), 2u);
    gate.set_value();
    EXPECT_TRUE(pool.WaitIdle(5s));
    EXPECT_EQ(sharedPeak, 1);
}

TEST(StopRequest, WakesTheWaiterAndKeepsTheHighestExitCode) {
    StopRequest stop;
    EXPECT_FALSE(stop.Requested());
    auto waiter = std::async(std::launch::async, [&] { stop.Wait(); });
    stop.Request(3);
    // The later, lower code must not replace the 3.
    stop.Request(0);
    waiter.get();
    EXPECT_TRUE(stop.Requested());
    EXPECT_EQ(stop.ExitCode(), 3);
}

}  // namespace
}  // namespace zr::http
