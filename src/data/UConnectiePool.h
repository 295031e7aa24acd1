#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/db/Connection.h"

namespace zr {

// An unused pooled connection is closed after this long.
inline constexpr std::chrono::seconds kPoolRusttijd{60};
// A call borrows one connection at a time and the host runs 25 request threads, so a pool never
// needs to keep more than this many.
inline constexpr std::size_t kPoolMaximum = 25;

class TConnectiePool;

// Hands a borrowed connection back to the pool it came from when the borrower lets go of it.
struct ConnectieTeruggave {
    std::shared_ptr<TConnectiePool> pool;
    std::string bestand;  // SQLite: identity of the database file when the connection opened
    void operator()(db::Connection* connection) const;
};
using GeleendeConnectie = std::unique_ptr<db::Connection, ConnectieTeruggave>;

// The open connections of one database under one login. A call borrows a connection, uses it
// alone and gives it back; a connection that was given back is checked before it is lent again.
class TConnectiePool : public std::enable_shared_from_this<TConnectiePool> {
  public:
    // `sleutel` tells logins apart; `odbcProbe` is the check query of ODBC connections;
    // `sqliteBestand` is the database file of SQLite connections (empty for servers).
    TConnectiePool(std::string sleutel, std::string odbcProbe, std::string sqliteBestand);
    TConnectiePool(const TConnectiePool&) = delete;
    TConnectiePool& operator=(const TConnectiePool&) = delete;

    const std::string& Sleutel() const { return sleutel_; }

    // The most recently used connection that still answers; the ones that do not, or whose
    // SQLite file was replaced since they opened, are closed on the way. Empty when none is left.
    GeleendeConnectie Neem();
    // Lends out a connection just opened; `bestand` is BestandsIdentiteit() from before it
    // opened, so that a file replaced in between is noticed at its next loan.
    GeleendeConnectie Leen(std::unique_ptr<db::Connection> connection, std::string bestand);
    // Identity (device and inode) of the SQLite file now; empty for servers or a missing file.
    std::string BestandsIdentiteit() const;

    // Takes a connection back; it is closed instead when the pool is drained or full, or when
    // the call left a transaction open.
    void Terug(std::unique_ptr<db::Connection> connection, std::string bestand);
    // Closes the unused connections now and the borrowed ones when they come back.
    void Leegmaken();
    // Closes the unused connections that were last given back before `grens`.
    void SluitOngebruiktSinds(std::chrono::steady_clock::time_point grens);
    std::size_t Ongebruikt() const;
    // Connections lent out and not yet given back.
    std::size_t Uitgeleend() const { return uitgeleend_.load(); }

  private:
    struct Rust {
        std::unique_ptr<db::Connection> connection;
        std::string bestand;
        std::chrono::steady_clock::time_point sinds;
    };

    const std::string sleutel_;
    const std::string odbcProbe_;
    const std::string sqliteBestand_;
    mutable std::mutex mutex_;
    std::vector<Rust> rust_;  // last given back at the end
    bool leeg_ = false;
    std::atomic<std::size_t> uitgeleend_{0};
    friend struct ConnectieTeruggave;
};

// The pool of this login. The process keeps one pool: a login that differs from the current
// pool's (another database, server, user or password) drains that pool and starts a new one, and
// the same login keeps the pool whatever else of the configuration changed. Unused connections
// are closed after kPoolRusttijd by a thread of the pool's own.
std::shared_ptr<TConnectiePool> ConnectiePoolVoor(const std::string& sleutel,
                                                  const std::string& odbcProbe,
                                                  const std::string& sqliteBestand);
// The current pool's connections: unused and lent out; both 0 before the first connection.
struct PoolStand {
    std::size_t ongebruikt = 0;
    std::size_t uitgeleend = 0;
};
PoolStand ConnectiePoolStand();

// Drains the current pool (the library's stop).
void SluitConnectiePool();

}  // namespace zr
