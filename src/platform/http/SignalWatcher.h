#pragma once

#include <functional>
#include <memory>

#include "platform/http/StopRequest.h"

namespace zr::http {

// Turns SIGTERM and SIGINT into a stop request with exit code 0. A second signal while the stop
// is under way ends the process at once, for an operator who does not want to wait. SIGHUP runs
// the hangup handler, if one is set, and is harmless otherwise. Create it before any other
// thread: threads started later leave these signals to it.
class SignalWatcher {
    struct Impl;

  public:
    explicit SignalWatcher(StopRequest& stop);
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;
    ~SignalWatcher();

    // While it lives, every SIGHUP runs the handler on the watcher's thread, one run at a time,
    // and not once a stop was requested. Its destruction waits for a run under way, so that the
    // handler may use what is destroyed after it.
    class Hangup {
      public:
        Hangup(const SignalWatcher& watcher, std::function<void()> handler);
        Hangup(const Hangup&) = delete;
        Hangup& operator=(const Hangup&) = delete;
        ~Hangup();

      private:
        Impl& impl_;
    };

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace zr::http
