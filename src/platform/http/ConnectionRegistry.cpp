/*
 * Keeps track of a server's open connections and of the order in which they began to wait for a
 * header. One mutex guards both the map of connections and the ordered set of waiting ones, which
 * must agree: an id is in waiting_ exactly while its entry's waitingSince is not 0. Calls into a
 * connection are made after the mutex is released, on references taken while it was held.
 */
#include "platform/http/ConnectionRegistry.h"

#include <vector>

namespace zr::http {

// Holds only a weak reference, so being registered does not keep a connection alive; ids count up
// from 1 and are not reused.
ConnectionRegistry::Id ConnectionRegistry::Add(std::weak_ptr<Connection> connection) {
    std::lock_guard lock(mutex_);
    const Id id = next_++;
    connections_.emplace(id, Entry{std::move(connection), 0});
    return id;
}

void ConnectionRegistry::Remove(Id id) {
    std::lock_guard lock(mutex_);
    const auto found = connections_.find(id);
    if (found != connections_.end()) {
        // For a connection that does not wait this looks for {0, id}, which is never in the set,
        // as clock_ starts at 1.
        waiting_.erase({found->second.waitingSince, id});
        connections_.erase(found);
    }
    if (connections_.empty()) {
        empty_.notify_all();
    }
}

std::size_t ConnectionRegistry::Count() const {
    std::lock_guard lock(mutex_);
    return connections_.size();
}

void ConnectionRegistry::SetWaiting(Id id, bool waiting) {
    std::lock_guard lock(mutex_);
    const auto found = connections_.find(id);
    // Setting the same state again changes nothing, so a connection that is already waiting keeps
    // its place in line.
    if (found == connections_.end() || (found->second.waitingSince != 0) == waiting) {
        return;
    }
    if (waiting) {
        // A counter instead of a time, so no two waits tie: if connection 7 gets 1 and connection
        // 9 gets 2, 7 is evicted first.
        found->second.waitingSince = clock_++;
        waiting_.emplace(found->second.waitingSince, id);
    } else {
        waiting_.erase({found->second.waitingSince, id});
        found->second.waitingSince = 0;
    }
}

std::size_t ConnectionRegistry::Waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

bool ConnectionRegistry::EvictOldestWaiting() {
    std::shared_ptr<Connection> oldest;
    {
        std::lock_guard lock(mutex_);
        // Goes on past connections that are already being destroyed, whose weak reference no
        // longer locks; evicting those would make no room.
        while (!oldest && !waiting_.empty()) {
            const Id id = waiting_.begin()->second;
            waiting_.erase(waiting_.begin());
            Entry& entry = connections_.at(id);
            // Keeps the entry in step with the set, so a later SetWaiting(id, false) finds nothing
            // to do.
            entry.waitingSince = 0;
            oldest = entry.connection.lock();
        }
    }
    // Outside the lock, as in ShutdownAll.
    if (oldest) {
        oldest->Evict();
    }
    return oldest != nullptr;
}

// A snapshot: a connection added after it is taken is not reached by the shutdown or abort that
// uses it.
std::vector<std::shared_ptr<Connection>> ConnectionRegistry::Alive() const {
    std::vector<std::shared_ptr<Connection>> alive;
    std::lock_guard lock(mutex_);
    alive.reserve(connections_.size());
    for (const auto& [id, entry] : connections_) {
        if (auto connection = entry.connection.lock()) {
            alive.push_back(std::move(connection));
        }
    }
    return alive;
}

void ConnectionRegistry::ShutdownAll() {
    // Outside the lock: a connection's last reference may go here and its destructor calls Remove.
    for (const auto& connection : Alive()) {
        connection->Shutdown();
    }
}

void ConnectionRegistry::AbortAll() {
    for (const auto& connection : Alive()) {
        connection->Abort();
    }
}

bool ConnectionRegistry::WaitEmpty(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    // Tests the condition before it waits, so an empty registry answers true even when the
    // deadline has passed.
    return empty_.wait_until(lock, deadline, [this] { return connections_.empty(); });
}

}  // namespace zr::http
