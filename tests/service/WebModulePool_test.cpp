/*
 * Checks that TWebModulePool reuses idle modules, creates up to kMaxWebModules of them and answers
 * 503 beyond that. The busy test holds module creation on a Gate shared by the worker threads and
 * the test thread, so the pool is full at a known moment and not by chance of timing.
 */
#include "service/WebModulePool.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "service/ServiceHome.h"

namespace zr {
namespace {

using test::ServiceHome;
using test::TestDatabase;

WebRequest Page() {
    WebRequest request;
    request.method = "GET";
    request.pathInfo = "/";
    return request;
}

TEST(WebModulePoolTest, ReusesAnIdleModule) {
    TestDatabase db(test::Backend::Sqlite);
    ServiceHome home(db, 0);
    TWebModulePool pool(WebModuleSettings{{}, test::kServiceDll, {}});
    // The requests run one after another, so each finds the module of the one before idle again.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pool.Handle(Page()).status, 200);
    EXPECT_EQ(pool.Size(), 1u);
}

// Every module creation stops in the terminate request (KOLT.INI is missing) until released,
// so the test holds as many modules busy as it wants.
class Gate {
  public:
    void Wait() {
        std::unique_lock lock(mutex_);
        ++waiting_;
        // The test thread and the held threads wait on the same condition, so every change wakes
        // them all and each rechecks its own predicate.
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    void WaitForWaiting(int count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_ >= count; });
    }
    void Open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    // Once true it stays true, so a creation that reaches the gate after Open passes straight
    // through.
    bool open_ = false;
};

TEST(WebModulePoolTest, AnswersBusyWhenEveryModuleIsInUse) {
    TestDatabase db(test::Backend::Sqlite);
    ServiceHome home(db, 0);
    home.RemoveIni();
    Gate gate;
    TWebModulePool pool(WebModuleSettings{[&](const std::string&) { gate.Wait(); }, "x.dll", {}});

    std::vector<std::thread> busy;
    // Sized before the threads start: each writes only its own element, which needs no lock as the
    // vector never grows.
    std::vector<int> statuses(kMaxWebModules);
    for (std::size_t i = 0; i < kMaxWebModules; ++i) {
        busy.emplace_back([&, i] { statuses[i] = pool.Handle(Page()).status; });
    }
    // Without this wait the extra request could take a place that a slow thread had not yet
    // claimed.
    gate.WaitForWaiting(static_cast<int>(kMaxWebModules));
    const WebResponse refused = pool.Handle(Page());
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.body,
              "Maximum number of concurrent connections exceeded.  Please try again later");
    // Must precede the joins, since the threads cannot end while the gate is closed.
    gate.Open();
    for (std::thread& t : busy) t.join();
    for (const int status : statuses) EXPECT_EQ(status, 200);
    EXPECT_EQ(pool.Size(), kMaxWebModules);
    // Idle again: a module is free for the next request.
    EXPECT_EQ(pool.Handle(Page()).status, 200);
}

}  // namespace
}  // namespace zr
