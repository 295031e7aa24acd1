#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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
    // Writes a line for every answered request to fileName (see AccessLog); before Listen.
    void KeepAccessLog(const std::string& fileName);
    // The port Listen bound; 0 before.
    unsigned short Port() const;

    // Stops accepting, closes idle and half-read connections, lets the calls in progress finish
    // and be answered. True when everything ended within timeout; false leaves calls running.
    // Further calls return the first result.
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
    const ServerLimits& Limits() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zr::http
