#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace zr::http {

// What a stop needs of an open connection.
class Connection {
  public:
    virtual ~Connection() = default;
    // Asks the connection to close once its call in progress, if any, is answered. Thread-safe.
    virtual void Shutdown() = 0;
};

// The open connections of one server: counts them and reaches them all when the server stops.
class ConnectionRegistry {
  public:
    using Id = std::uint64_t;

    // Registers a connection under a fresh id; its owner removes it with Remove.
    Id Add(std::weak_ptr<Connection> connection);
    void Remove(Id id);
    std::size_t Count() const;
    // Calls Shutdown on every connection still alive.
    void ShutdownAll();
    // Waits until no connection is registered; false when the deadline passed first.
    bool WaitEmpty(std::chrono::steady_clock::time_point deadline);

  private:
    mutable std::mutex mutex_;
    std::condition_variable empty_;
    std::unordered_map<Id, std::weak_ptr<Connection>> connections_;
    Id next_ = 1;
};

}  // namespace zr::http
