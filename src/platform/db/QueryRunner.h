#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/db/Connection.h"

namespace zr::db {

// The rows of one query, row-major.
struct ResultSet {
    std::vector<std::string> names;
    std::vector<Value> cells;
    std::size_t rows = 0;
};

// Keepalive settings of PostgreSQL sessions: probes after this long idle, this often, this many.
inline constexpr std::chrono::seconds kKeepaliveIdle{30};
inline constexpr std::chrono::seconds kKeepaliveInterval{10};
inline constexpr int kKeepaliveCount = 3;
// A statement's own deadline runs this much longer than the server's statement_timeout, so that
// a server that is only slow reports its timeout itself.
inline constexpr std::chrono::seconds kClientGrace{1};

// The texts that name the limit a logon or a statement ran out of.
std::string ConnectTimeoutText(const TimeLimits& limits);
std::string StatementTimeoutText(const TimeLimits& limits);

// Runs sql with its parameters on the connection's engine (its SessionBackend). With `result` the
// rows are read into it; without, the statement is executed and the number of changed rows
// returned. Throws DbError with the driver's message alone; the caller adds its context.
// Each engine runs through its own interface, on the connection SOCI opened. SQLite keeps each
// statement it prepared on the connection for the next run of the same text; PostgreSQL and
// ODBC do so for a text that runs again (see KeptStatements).
long long Run(Connection& connection, const std::string& sql, const Params& params,
              ResultSet* result);

}  // namespace zr::db
