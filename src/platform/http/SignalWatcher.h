#pragma once

#include <memory>

#include "platform/http/StopRequest.h"

namespace zr::http {

// Turns SIGTERM and SIGINT into a stop request with exit code 0. A second signal while the stop
// is under way ends the process at once, for an operator who does not want to wait. SIGHUP is
// harmless. Create it before any other thread: threads started later leave these signals to it.
class SignalWatcher {
  public:
    explicit SignalWatcher(StopRequest& stop);
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;
    ~SignalWatcher();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zr::http
