#include "platform/http/WorkerPool.h"

#include <stdexcept>

namespace zr::http {

WorkerPool::WorkerPool(int threads, std::size_t queueBound) : queueBound_(queueBound) {
    if (threads < 1) {
        throw std::invalid_argument("WorkerPool needs at least one thread");
    }
    threads_.reserve(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i) {
        threads_.emplace_back([this] { Work(); });
    }
}

WorkerPool::~WorkerPool() {
    Shutdown();
}

bool WorkerPool::TryPost(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (shuttingDown_ || queue_.size() >= queueBound_) {
            return false;
        }
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
    return true;
}

std::size_t WorkerPool::Queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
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
        if (thread.joinable()) {
            thread.join();
        }
    }
}

void WorkerPool::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return shuttingDown_ || !queue_.empty(); });
        if (queue_.empty()) {
            return;
        }
        auto task = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        lock.unlock();
        // A task is the server's own wrapper, which catches what the handler throws.
        task();
        task = nullptr;
        lock.lock();
        --running_;
        if (queue_.empty() && running_ == 0) {
            idle_.notify_all();
        }
    }
}

}  // namespace zr::http
