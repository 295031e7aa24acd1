#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zr::http {

// What a stop needs of an open connection.
class Connection {
  public:
    virtual ~Connection() = default;
    // Asks the connection to close once its call in progress, if any, is answered. Thread-safe.
    virtual void Shutdown() = 0;
    // Asks the connection to close at once if it is still waiting for a request header, to make
    // room for a new one. Thread-safe.
    virtual void Evict() = 0;
    // Asks the connection to close at once, whatever it is doing (an answer being sent is cut).
    // Thread-safe.
    virtual void Abort() = 0;
};

// The open connections of one server: counts them, knows which wait for a request header and
// since when, and reaches them all when the server stops.
class ConnectionRegistry {
  public:
    using Id = std::uint64_t;

    // Registers a connection under a fresh id; its owner removes it with Remove.
    Id Add(std::weak_ptr<Connection> connection);
    void Remove(Id id);
    std::size_t Count() const;
    // Whether the connection waits for (the rest of) a request header; a connection that starts
    // waiting goes to the end of the line.
    void SetWaiting(Id id, bool waiting);
    std::size_t Waiting() const;
    // Evicts the connection that has waited longest for a header; false when none waits.
    bool EvictOldestWaiting();
    // Calls Shutdown on every connection still alive.
    void ShutdownAll();
    // Calls Abort on every connection still alive.
    void AbortAll();
    // Waits until no connection is registered; false when the deadline passed first.
    bool WaitEmpty(std::chrono::steady_clock::time_point deadline);

  private:
    // The connections still alive, each held so that it cannot go while it is called.
    std::vector<std::shared_ptr<Connection>> Alive() const;

    struct Entry {
        std::weak_ptr<Connection> connection;
        std::uint64_t waitingSince = 0;  // 0: not waiting
    };
    mutable std::mutex mutex_;
    std::condition_variable empty_;
    std::unordered_map<Id, Entry> connections_;
    std::set<std::pair<std::uint64_t, Id>> waiting_;  // oldest first
    Id next_ = 1;
    std::uint64_t clock_ = 1;
};

}  // namespace zr::http
