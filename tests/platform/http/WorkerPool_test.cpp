#include "platform/http/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "platform/http/StopRequest.h"

namespace zr::http {
namespace {

using namespace std::chrono_literals;

TEST(WorkerPool, RefusesWorkBeyondItsQueueAndRunsWhatItTook) {
    WorkerPool pool(1, 2);
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    std::promise<void> started;
    std::atomic<int> done{0};
    ASSERT_TRUE(pool.TryPost([&] {
        started.set_value();
        open.wait();
        ++done;
    }));
    started.get_future().wait();
    EXPECT_TRUE(pool.TryPost([&] { ++done; }));
    EXPECT_TRUE(pool.TryPost([&] { ++done; }));
    EXPECT_EQ(pool.Queued(), 2u);
    EXPECT_FALSE(pool.TryPost([&] { ++done; }));
    EXPECT_FALSE(pool.WaitIdle(10ms));
    gate.set_value();
    EXPECT_TRUE(pool.WaitIdle(5s));
    EXPECT_EQ(done, 3);
}

TEST(WorkerPool, ShutdownRunsTheQueuedWorkAndRefusesMore) {
    std::atomic<int> done{0};
    WorkerPool pool(2, 16);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(pool.TryPost([&] { ++done; }));
    }
    pool.Shutdown();
    EXPECT_EQ(done, 10);
    EXPECT_FALSE(pool.TryPost([&] { ++done; }));
}

TEST(StopRequest, WakesTheWaiterAndKeepsTheHighestExitCode) {
    StopRequest stop;
    EXPECT_FALSE(stop.Requested());
    auto waiter = std::async(std::launch::async, [&] { stop.Wait(); });
    stop.Request(3);
    stop.Request(0);
    waiter.get();
    EXPECT_TRUE(stop.Requested());
    EXPECT_EQ(stop.ExitCode(), 3);
}

}  // namespace
}  // namespace zr::http
