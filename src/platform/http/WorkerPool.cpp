#include "platform/http/WorkerPool.h"

#include <algorithm>
#include <stdexcept>

namespace zr::http {

WorkerPool::WorkerPool(int threads, std::size_t queueBound, int heavyThreads, int sharedThreads)
    : queueBound_(queueBound),
      heavyThreads_(static_cast<std::size_t>(std::max(heavyThreads, 0))),
      sharedThreads_(sharedThreads == 0 ? heavyThreads_
                                        : static_cast<std::size_t>(std::max(sharedThreads, 0))) {
    if (threads < 1 || heavyThreads < 1 || sharedThreads < 0) {
        throw std::invalid_argument("WorkerPool needs at least one thread for every kind of task");
    }
    threads_.reserve(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i) {
        threads_.emplace_back([this] { Work(); });
    }
}

WorkerPool::~WorkerPool() {
    Shutdown();
}

bool WorkerPool::TryPost(std::function<void()> task, bool heavy, bool shared) {
    {
        std::lock_guard lock(mutex_);
        if (shuttingDown_ || queue_.size() >= queueBound_) {
            return false;
        }
        queue_.push_back(Task{std::move(task), heavy, heavy && shared});
    }
    // A heavy task may be passed over by the thread woken, so every idle thread looks.
    if (heavy) {
        wake_.notify_all();
    } else {
        wake_.notify_one();
    }
    return true;
}

std::size_t WorkerPool::Queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

std::size_t WorkerPool::Running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

bool WorkerPool::WaitIdle(std::chrono::steady_clock::duration timeout) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, timeout, [this] { return queue_.empty() && running_ == 0; });
}

void WorkerPool::Shutdown() {
    {
        std::lock_guard lock(mutex_);
        shuttingDown_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) {
        // A second call, such as the destructor's after an explicit Shutdown, finds the threads
        // already joined.
        if (thread.joinable()) {
            thread.join();
        }
    }
}

std::deque<WorkerPool::Task>::iterator WorkerPool::NextRunnable() {
    const bool heavy = heavyRunning_ < heavyThreads_;
    const bool shared = heavy && sharedRunning_ < sharedThreads_;
    return std::find_if(queue_.begin(), queue_.end(), [&](const Task& task) {
        return task.shared ? shared : !task.heavy || heavy;
    });
}

void WorkerPool::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        auto next = queue_.end();
        wake_.wait(lock, [&] {
            next = NextRunnable();
            return next != queue_.end() || (shuttingDown_ && queue_.empty());
        });
        if (next == queue_.end()) {
            return;
        }
        Task task = std::move(*next);
        queue_.erase(next);
        ++running_;
        if (task.heavy) {
            ++heavyRunning_;
        }
        if (task.shared) {
            ++sharedRunning_;
        }
        lock.unlock();
        // A task is the server's own wrapper, which catches what the handler throws.
        task.run();
        task.run = nullptr;
        lock.lock();
        --running_;
        if (task.shared) {
            --sharedRunning_;
        }
        if (task.heavy) {
            --heavyRunning_;
            // A heavy task that waited for this slot may run now.
            wake_.notify_all();
        }
        if (queue_.empty() && running_ == 0) {
            idle_.notify_all();
        }
    }
}

}  // namespace zr::http
