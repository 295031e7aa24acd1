#include "platform/http/SignalWatcher.h"

#include "platform/http/AsioDiagnostics.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <thread>

#include "platform/http/Limits.h"

namespace zr::http {

namespace net = boost::asio;

struct SignalWatcher::Impl {
    explicit Impl(StopRequest& stopRequest) : stop(stopRequest), signals(io, SIGTERM, SIGINT) {
        Wait();
        thread = std::thread([this] { io.run(); });
    }

    void Wait() {
        signals.async_wait([this](const boost::system::error_code& ec, int) {
            if (ec) {
                return;
            }
            if (stop.Requested()) {
                std::fprintf(stderr, "%s: second stop signal, ending at once\n", kServerName);
                std::_Exit(1);
            }
            stop.Request(0);
            Wait();
        });
    }

    StopRequest& stop;
    net::io_context io;
    net::signal_set signals;
    std::thread thread;
};

SignalWatcher::SignalWatcher(StopRequest& stop) : impl_(std::make_unique<Impl>(stop)) {}

SignalWatcher::~SignalWatcher() {
    impl_->io.stop();
    impl_->thread.join();
}

}  // namespace zr::http
