#include "platform/http/SignalWatcher.h"

#include "platform/http/AsioDiagnostics.h"

#include <pthread.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/http/Limits.h"

namespace zr::http {

namespace net = boost::asio;

namespace {

sigset_t WatchedSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

struct SignalWatcher::Impl {
    explicit Impl(StopRequest& stopRequest)
        : stop(stopRequest), signals(io, SIGTERM, SIGINT, SIGHUP) {
        // Only the watcher's own thread takes these signals. Every thread started after this
        // one inherits the mask, so no request thread has a file write, a database read or a
        // socket call interrupted by an operator's signal.
        const sigset_t watched = WatchedSignals();
        pthread_sigmask(SIG_BLOCK, &watched, nullptr);
        Wait();
        thread = std::thread([this, watched] {
            pthread_sigmask(SIG_UNBLOCK, &watched, nullptr);
            io.run();
        });
    }

    void Wait() {
        signals.async_wait([this](const boost::system::error_code& ec, int number) {
            if (ec) {
                return;
            }
            if (number == SIGHUP) {
                // Also sent after log rotation: every log line opens its file anew, so a rotated
                // file is left alone from the next line on.
                std::fprintf(stderr,
                             "%s: hangup signal: the logs are reopened at their next line\n",
                             kServerName);
                RunHangup();
            } else if (stop.Requested()) {
                std::fprintf(stderr, "%s: second stop signal, ending at once\n", kServerName);
                std::_Exit(1);
            } else {
                stop.Request(0);
            }
            Wait();
        });
    }

    void RunHangup() noexcept {
        const std::lock_guard guard(hangupLock);
        if (!hangup || stop.Requested()) return;
        try {
            hangup();
        } catch (...) {
            // A hangup must never end the server; the handler reports its own failures.
        }
    }

    StopRequest& stop;
    std::mutex hangupLock;  // held while the handler runs
    std::function<void()> hangup;
    net::io_context io;
    net::signal_set signals;
    std::thread thread;
};

SignalWatcher::SignalWatcher(StopRequest& stop) : impl_(std::make_unique<Impl>(stop)) {}

SignalWatcher::Hangup::Hangup(const SignalWatcher& watcher, std::function<void()> handler)
    : impl_(*watcher.impl_) {
    const std::lock_guard guard(impl_.hangupLock);
    impl_.hangup = std::move(handler);
}

SignalWatcher::Hangup::~Hangup() {
    const std::lock_guard guard(impl_.hangupLock);
    impl_.hangup = nullptr;
}

SignalWatcher::~SignalWatcher() {
    impl_->io.stop();
    impl_->thread.join();
}

}  // namespace zr::http
