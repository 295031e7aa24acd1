#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zr::http {

// A fixed set of request threads fed by a bounded queue: work beyond the bound is refused, not
// buffered, so a flood of requests costs a quick answer instead of memory.
class WorkerPool {
  public:
    // heavyThreads: how many threads heavy tasks may hold at once; further heavy tasks wait in
    // the queue while lighter ones pass them. sharedThreads: how many of those the heavy tasks
    // posted as shared (anyone's) may hold; 0: as many as heavy tasks.
    WorkerPool(int threads, std::size_t queueBound, int heavyThreads, int sharedThreads = 0);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    // Joins the threads after the queued work has run.
    ~WorkerPool();

    // False when the queue is full or the pool is shutting down; the task is then not run.
    // `shared` marks a heavy task of the kind that holds at most sharedThreads.
    bool TryPost(std::function<void()> task, bool heavy = false, bool shared = false);
    // Tasks waiting for a thread.
    std::size_t Queued() const;
    // Tasks a thread is running now.
    std::size_t Running() const;
    // Waits until no task is queued or running; false when the deadline passed first.
    bool WaitIdle(std::chrono::steady_clock::duration timeout);
    // Refuses further work, runs what is queued and joins the threads.
    void Shutdown();

  private:
    struct Task {
        std::function<void()> run;
        bool heavy;
        bool shared;
    };
    void Work();
    // The first queued task a thread may take now; end() when none (lock held).
    std::deque<Task>::iterator NextRunnable();

    const std::size_t queueBound_;
    const std::size_t heavyThreads_;
    const std::size_t sharedThreads_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Task> queue_;
    std::size_t running_ = 0;
    std::size_t heavyRunning_ = 0;
    std::size_t sharedRunning_ = 0;
    bool shuttingDown_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace zr::http
