#include "platform/http/ConnectionRegistry.h"

#include <vector>

namespace zr::http {

ConnectionRegistry::Id ConnectionRegistry::Add(std::weak_ptr<Connection> connection) {
    std::lock_guard lock(mutex_);
    const Id id = next_++;
    connections_.emplace(id, std::move(connection));
    return id;
}

void ConnectionRegistry::Remove(Id id) {
    std::lock_guard lock(mutex_);
    connections_.erase(id);
    if (connections_.empty()) {
        empty_.notify_all();
    }
}

std::size_t ConnectionRegistry::Count() const {
    std::lock_guard lock(mutex_);
    return connections_.size();
}

void ConnectionRegistry::ShutdownAll() {
    std::vector<std::shared_ptr<Connection>> alive;
    {
        std::lock_guard lock(mutex_);
        alive.reserve(connections_.size());
        for (const auto& [id, weak] : connections_) {
            if (auto connection = weak.lock()) {
                alive.push_back(std::move(connection));
            }
        }
    }
    // Outside the lock: a connection's last reference may go here and its destructor calls Remove.
    for (const auto& connection : alive) {
        connection->Shutdown();
    }
}

bool ConnectionRegistry::WaitEmpty(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    return empty_.wait_until(lock, deadline, [this] { return connections_.empty(); });
}

}  // namespace zr::http
