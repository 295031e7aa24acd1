#include "platform/http/HttpServer.h"

#include "platform/http/AsioDiagnostics.h"

#include <algorithm>
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <charconv>
#include <future>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/http/ConnectionRegistry.h"
#include "platform/http/DescriptorLimit.h"
#include "platform/http/HttpSession.h"
#include "platform/http/WorkerPool.h"

namespace zr::http {

namespace net = boost::asio;
using tcp = boost::asio::ip::tcp;

namespace {

// When accept fails for want of descriptors, waiting a moment beats spinning on the error.
constexpr std::chrono::milliseconds kAcceptRetry{100};
// How long a stop waits for the connections it cut to go.
constexpr std::chrono::seconds kAbortGrace{1};

std::string EndpointText(const tcp::endpoint& endpoint) {
    std::array<char, 8> port{};
    const auto end = std::to_chars(port.data(), port.data() + port.size(), endpoint.port()).ptr;
    const std::string address = endpoint.address().to_string();
    return (endpoint.address().is_v6() ? "[" + address + "]" : address) + ":" +
           std::string(port.data(), end);
}

// A numeric address is used as it is, without a lookup. A name is resolved on the calling thread,
// which may block, and the first address found is taken.
tcp::endpoint ResolveEndpoint(net::io_context& io, const std::string& address,
                              unsigned short port) {
    boost::system::error_code ec;
    const auto parsed = net::ip::make_address(address, ec);
    if (!ec) {
        return {parsed, port};
    }
    tcp::resolver resolver(io);
    const auto results = resolver.resolve(address, "", ec);
    if (ec || results.empty()) {
        throw std::runtime_error("cannot listen on " + address + ": " +
                                 (ec ? ec.message() : std::string("no address found")));
    }
    return {results.begin()->endpoint().address(), port};
}

}  // namespace

struct HttpServer::Impl {
    Impl(const RequestHandler& handler, ServerLimits serverLimits)
        : limits(WithConnectionBound(serverLimits)),
          budget(limits.bodyBudget),
          clientSlots(limits.heavyPerClient),
          pool(limits.requestThreads, limits.queueBound,
               std::min(limits.heavyThreads, limits.requestThreads),
               std::min(limits.heavyOpenThreads,
                        std::min(limits.heavyThreads, limits.requestThreads))),
          context{handler, pool,        limits,      registry, stopping,
                  budget,  spool.get(), clientSlots, &proxies},
          ios(MakeContexts(limits.ioThreads)),
          acceptor(ios.front()->context),
          retry(acceptor.get_executor()) {
        for (auto& io : ios) {
            ioThreads.emplace_back([&io = io->context] { RunIo(io); });
        }
    }

    // One context per I/O thread, each connection on one of them: a connection's handlers then
    // run on one thread without a strand, and the threads share no scheduler lock or timer
    // queue. Request threads still post to a connection's context, which is thread-safe.
    struct IoContext {
        // The work guard keeps run() from returning while a context has no connection yet; Stop
        // releases it.
        net::io_context context{1};
        net::executor_work_guard<net::io_context::executor_type> work{
            net::make_work_guard(context)};
    };

    // An empty list would leave ios.front() in the constructor without an element, hence the check
    // for zero.
    static std::vector<std::unique_ptr<IoContext>> MakeContexts(int threads) {
        if (threads < 1) {
            throw std::invalid_argument("HttpServer needs at least one I/O thread");
        }
        std::vector<std::unique_ptr<IoContext>> made;
        for (int i = 0; i < threads; ++i) {
            made.push_back(std::make_unique<IoContext>());
        }
        return made;
    }

    // An exception from a handler ends run() but does not stop the context, so calling run() again
    // goes on with the remaining handlers. A normal return means that the context was stopped or
    // ran out of work.
    static void RunIo(net::io_context& io) {
        for (;;) {
            try {
                io.run();
                return;
            } catch (const std::exception& e) {
                std::cerr << kServerName << ": " << e.what() << '\n';
            }
        }
    }

    // Connections go to the I/O threads in turn.
    net::io_context& NextContext() {
        // With three contexts the order is 0, 1, 2, 0.
        net::io_context& chosen = ios[nextContext]->context;
        nextContext = (nextContext + 1) % ios.size();
        return chosen;
    }

    void Accept() {
        acceptor.async_accept(
            NextContext(), [this](boost::system::error_code ec, tcp::socket socket) {
                if (!acceptor.is_open() || ec == net::error::operation_aborted) {
                    return;
                }
                if (ec) {
                    retry.expires_after(kAcceptRetry);
                    retry.async_wait([this](boost::system::error_code waitError) {
                        if (!waitError && acceptor.is_open()) {
                            Accept();
                        }
                    });
                    return;
                }
                // A streamed answer ends in a short segment; with Nagle's algorithm on, it waits
                // for the client's delayed ACK of the previous one (about 40 ms) before it leaves;
                // a socket that refuses the option is served as it is.
                boost::system::error_code noDelayError;
                socket.set_option(tcp::no_delay(true), noDelayError);
                const std::size_t open = registry.Count();
                // Out of connections, the one that has waited longest for a header makes room:
                // a crowd of slow or silent clients then costs only its own oldest members.
                if (open < limits.maxConnections || registry.EvictOldestWaiting()) {
                    StartSession(std::move(socket), context);
                } else if (open < limits.maxConnections + limits.refusingConnections) {
                    ++context.busyAnswers;
                    StartRefusal(std::move(socket), context);
                } else {
                    ++context.busyAnswers;
                    CloseRefused(std::move(socket));
                }
                Accept();
            });
    }

    // The acceptor and timer are touched on their own thread only, so the close is posted. Waiting
    // keeps the captured promise alive, and afterwards no new session can start.
    void CloseAcceptor() {
        std::promise<void> closed;
        net::post(acceptor.get_executor(), [this, &closed] {
            boost::system::error_code ignored;
            acceptor.close(ignored);
            retry.cancel();
            closed.set_value();
        });
        closed.get_future().wait();
    }

    void JoinIo() {
        for (auto& thread : ioThreads) {
            if (thread.joinable()) {
                thread.join();
            }
        }
    }

    static std::unique_ptr<SpoolBudget> MakeSpool(const ServerLimits& limits,
                                                  std::unique_ptr<SpoolFolder> folder) {
        return std::make_unique<SpoolBudget>(
            SpoolBudget::Bounds{limits.spoolAnswerMemory, limits.spoolMemory, limits.spoolDisk,
                                limits.spoolDiskReserve},
            std::move(folder));
    }

    // A limit of 0 means that it is derived from the process's descriptor limit. This happens
    // before limits is stored, so the rest of the server sees the final number.
    static ServerLimits WithConnectionBound(ServerLimits limits) {
        if (limits.maxConnections == 0) {
            limits.maxConnections = ConnectionsFor(DescriptorLimit());
        }
        return limits;
    }

    const ServerLimits limits;
    BodyBudget budget;
    // Replaced by SpoolInto before the server listens; until then spools keep to memory.
    std::unique_ptr<SpoolBudget> spool = MakeSpool(limits, nullptr);
    ClientSlots clientSlots;
    // Trusts no proxy until UseProxies names the list in force.
    ProxyTrustSlot proxies;
    ConnectionRegistry registry;
    std::atomic<bool> stopping{false};
    WorkerPool pool;
    // Declared before the I/O contexts: sessions still held by their handlers reach it when a
    // context destroys them.
    SessionContext context;
    std::vector<std::unique_ptr<IoContext>> ios;
    // Touched only by the accepting handlers, which run on the first context's one thread.
    std::size_t nextContext = 0;
    tcp::acceptor acceptor;
    net::steady_timer retry;
    std::vector<std::thread> ioThreads;
    std::unique_ptr<AccessLog> accessLog;
    unsigned short port = 0;
    std::optional<bool> stopped;
};

HttpServer::HttpServer(const RequestHandler& handler, ServerLimits limits)
    : impl_(std::make_unique<Impl>(handler, limits)) {}

// Calls that outlived the timeout are waited for in the pool's shutdown. Impl is destroyed after
// this body, so the contexts still exist when such a call posts its answer.
HttpServer::~HttpServer() {
    Stop(kStopTimeout);
    impl_->JoinIo();
    impl_->pool.Shutdown();
}

// The promise carries either the bound endpoint or the error back from the acceptor's thread. The
// lambda may refer to locals because this function waits for the result.
std::string HttpServer::Listen(const std::string& address, unsigned short port) {
    Impl& impl = *impl_;
    const tcp::endpoint wanted = ResolveEndpoint(impl.ios.front()->context, address, port);
    std::promise<std::string> bound;
    net::post(impl.acceptor.get_executor(), [&impl, &wanted, &bound] {
        try {
            impl.acceptor.open(wanted.protocol());
            // Set before bind, as it has no effect afterwards; it lets a restarted server bind
            // while old connections of the port are still in TIME_WAIT.
            impl.acceptor.set_option(net::socket_base::reuse_address(true));
            impl.acceptor.bind(wanted);
            impl.acceptor.listen(net::socket_base::max_listen_connections);
            // Asked from the socket because with port 0 the system picks the number.
            const tcp::endpoint local = impl.acceptor.local_endpoint();
            impl.port = local.port();
            impl.Accept();
            bound.set_value(EndpointText(local));
        } catch (const boost::system::system_error& e) {
            boost::system::error_code ignored;
            impl.acceptor.close(ignored);
            bound.set_exception(std::make_exception_ptr(std::runtime_error(
                "cannot listen on " + EndpointText(wanted) + ": " + e.code().message())));
        }
    });
    return bound.get_future().get();
}

void HttpServer::SpoolInto(const std::filesystem::path& folder) {
    Impl& impl = *impl_;
    impl.spool = Impl::MakeSpool(impl.limits, std::make_unique<SpoolFolder>(folder));
    impl.context.spoolBudget = impl.spool.get();
}

void HttpServer::UseProxies(const ProxyTrustSlot& proxies) {
    impl_->context.proxies = &proxies;
}

// The sessions read this bare pointer without a lock, which is why it must be set before the first
// connection.
void HttpServer::KeepAccessLog(const std::string& fileName) {
    impl_->accessLog = std::make_unique<AccessLog>(fileName);
    impl_->context.accessLog = impl_->accessLog.get();
}

unsigned short HttpServer::Port() const {
    return impl_->port;
}

bool HttpServer::Stop(std::chrono::steady_clock::duration timeout) {
    Impl& impl = *impl_;
    if (impl.stopped) {
        return *impl.stopped;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    impl.stopping = true;
    impl.CloseAcceptor();
    impl.registry.ShutdownAll();
    const bool callsDone = impl.pool.WaitIdle(deadline - std::chrono::steady_clock::now());
    // The answers of the last calls are still being written, or sent from their spools.
    bool finished = impl.registry.WaitEmpty(deadline) && callsDone;
    if (callsDone && !finished) {
        // What is left waits only for slow clients; no library code runs for it any more.
        impl.registry.AbortAll();
        finished = impl.registry.WaitEmpty(std::chrono::steady_clock::now() + kAbortGrace);
    }
    for (auto& io : impl.ios) {
        io->work.reset();
        io->context.stop();
    }
    impl.stopped = finished;
    return finished;
}

// Includes connections that are just being told the server is busy.
std::size_t HttpServer::OpenConnections() const {
    return impl_->registry.Count();
}

std::size_t HttpServer::WaitingConnections() const {
    return impl_->registry.Waiting();
}

std::size_t HttpServer::BodyBytesBeingRead() const {
    return impl_->budget.Used();
}

// The derived number when the configured one was 0.
std::size_t HttpServer::MaxConnections() const {
    return impl_->limits.maxConnections;
}

std::size_t HttpServer::QueuedRequests() const {
    return impl_->pool.Queued();
}

std::size_t HttpServer::RunningRequests() const {
    return impl_->pool.Running();
}

// An atomic, since sessions on several I/O threads and the acceptor count into it.
std::uint64_t HttpServer::BusyAnswers() const {
    return impl_->context.busyAnswers.load();
}

std::uint64_t HttpServer::ClientRefusals() const {
    return impl_->context.clientRefusals.load();
}

std::uint64_t HttpServer::SlowReaders() const {
    return impl_->context.slowReaders.load();
}

std::size_t HttpServer::SpoolMemory() const {
    return impl_->spool->MemoryUsed();
}

std::size_t HttpServer::SpoolDisk() const {
    return impl_->spool->DiskUsed();
}

const ServerLimits& HttpServer::Limits() const {
    return impl_->limits;
}

}  // namespace zr::http
