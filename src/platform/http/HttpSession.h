#pragma once

#include "platform/http/AsioDiagnostics.h"

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <cstdint>

#include "platform/http/AccessLog.h"
#include "platform/http/ClientLimit.h"
#include "platform/http/ConnectionRegistry.h"
#include "platform/http/Limits.h"
#include "platform/http/RequestBody.h"
#include "platform/http/RequestHandler.h"
#include "platform/http/Spool.h"
#include "platform/http/WorkerPool.h"

namespace zr::http {

// What every connection of one server shares; owned by the server, outlives its sessions.
struct SessionContext {
    const RequestHandler& handler;
    WorkerPool& pool;
    const ServerLimits& limits;
    ConnectionRegistry& registry;
    const std::atomic<bool>& stopping;
    BodyBudget& bodyBudget;
    SpoolBudget* spoolBudget;  // replaced only before the server listens
    ClientSlots& clientSlots;
    // Who a request came from, for the per-client bound; set before the server listens.
    const ProxyTrustSlot* proxies;
    // Set before the server listens; none: no access log.
    AccessLog* accessLog = nullptr;
    // Requests and connections answered busy (queue full or too many connections).
    std::atomic<std::uint64_t> busyAnswers{0};
    // Requests answered 429: their client had its heavy calls at once already.
    std::atomic<std::uint64_t> clientRefusals{0};
    // Streamed answers cut off because their client read too slowly.
    std::atomic<std::uint64_t> slowReaders{0};
};

// Serves one accepted connection until it closes; the session keeps itself alive meanwhile.
// The socket's executor must run its handlers one at a time: a context run by one thread.
void StartSession(boost::asio::ip::tcp::socket socket, SessionContext& context);

// Answers a connection over the connection bound with the busy text and closes it once the client
// has had the time to read it; counted among the open connections until then.
void StartRefusal(boost::asio::ip::tcp::socket socket, SessionContext& context);

// The same for a connection past even the refusals: writes what fits at once and closes; never
// blocks.
void CloseRefused(boost::asio::ip::tcp::socket socket);

}  // namespace zr::http
