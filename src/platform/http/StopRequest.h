#pragma once

#include <condition_variable>
#include <mutex>

namespace zr::http {

// The one place that asks the host to stop, from a signal, a library or a test, on any thread.
class StopRequest {
  public:
    // The highest exit code asked for wins, so a library's failure is not hidden by a signal.
    void Request(int exitCode);
    bool Requested() const;
    void Wait() const;
    int ExitCode() const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool requested_ = false;
    int exitCode_ = 0;
};

}  // namespace zr::http
