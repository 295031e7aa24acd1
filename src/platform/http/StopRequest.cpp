/*
 * Keeps the stop flag and the exit code under one mutex and wakes the waiting threads when a stop
 * is requested.
 */
#include "platform/http/StopRequest.h"

#include <algorithm>

namespace zr::http {

void StopRequest::Request(int exitCode) {
    {
        std::lock_guard lock(mutex_);
        // The first code is taken as given, later ones can only raise it: 0, then 3, then 1 gives
        // 3.
        exitCode_ = requested_ ? std::max(exitCode_, exitCode) : exitCode;
        requested_ = true;
    }
    changed_.notify_all();
}

bool StopRequest::Requested() const {
    std::lock_guard lock(mutex_);
    return requested_;
}

void StopRequest::Wait() const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return requested_; });
}

int StopRequest::ExitCode() const {
    std::lock_guard lock(mutex_);
    return exitCode_;
}

}  // namespace zr::http
