#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/http/ClientLimit.h"
#include "platform/http/Limits.h"
#include "platform/http/RequestHandler.h"

namespace zr::http {

// The HTTP listener: asynchronous connections on a few I/O threads, each complete request
// handed to a bounded pool of request threads, every outsider-controlled size and time bounded.
class HttpServer {
  public:
    // handler is borrowed and must outlive the server; its Handle runs on the request threads.
    explicit HttpServer(const RequestHandler& handler, ServerLimits limits = {});
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;
    // Stops as Stop does when that has not happened yet; waits for calls still running.
    ~HttpServer();

    // Binds address:port (port 0: any free port) and starts accepting. Returns the bound
    // endpoint as "ADDR:PORT". Throws std::runtime_error when the address cannot be used.
    std::string Listen(const std::string& address, unsigned short port);
    // Makes the spool files of long answers in folder; before Listen. Throws std::runtime_error
    // when the folder cannot take one (see SpoolFolder). Without it, spools keep to memory.
    void SpoolInto(const std::filesystem::path& folder);
    // The proxies whose forwarded client counts for the per-client bound, as the slot holds
    // them at each request (borrowed, must outlive the server); before Listen.
    void UseProxies(const ProxyTrustSlot& proxies);
    // Writes a line for every answered request to fileName (see AccessLog); before Listen.
    void KeepAccessLog(const std::string& fileName);
    // The port Listen bound; 0 before.
    unsigned short Port() const;

    // Stops accepting, closes idle and half-read connections, lets the calls in progress finish
    // and be answered. Answers still being sent when timeout passes, after their calls ended, are
    // cut. True when every call ended within timeout; false leaves calls running. Further calls
    // return the first result.
    bool Stop(std::chrono::steady_clock::duration timeout);

    std::size_t OpenConnections() const;
    // Open connections waiting for a request header.
    std::size_t WaitingConnections() const;
    // Bytes of request bodies received and not yet handed to a request thread.
    std::size_t BodyBytesBeingRead() const;
    std::size_t MaxConnections() const;
    // Complete requests waiting for a request thread.
    std::size_t QueuedRequests() const;
    // Requests a request thread is handling now.
    std::size_t RunningRequests() const;
    // Requests and connections answered busy since the start.
    std::uint64_t BusyAnswers() const;
    // Requests answered 429 since the start: their client had its heavy calls at once.
    std::uint64_t ClientRefusals() const;
    // Streamed answers cut off since the start because their client read too slowly.
    std::uint64_t SlowReaders() const;
    // Unsent bytes of streamed answers held in memory and in spool files now.
    std::size_t SpoolMemory() const;
    std::size_t SpoolDisk() const;
    const ServerLimits& Limits() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zr::http
