#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/db/DbError.h"
#include "platform/db/Value.h"

namespace soci {
class session;
}

namespace zr::db {

class SessionBackend;

enum class Engine { Sqlite, Postgres, Odbc };

// How long a logon and one statement may take; zero leaves that one unbounded (SQLite, which
// has no server to wait for). PostgreSQL: the logon is bounded by libpq's connect_timeout, which
// covers the startup handshake a frozen server never answers although its kernel accepted the
// TCP connection, and by this bound for the session settings after it; a statement by the
// server's statement_timeout and, for a server that answers nothing at all, by a deadline of its
// own a second later. ODBC: the driver's login, connection and query timeouts.
struct TimeLimits {
    std::chrono::seconds connect{0};
    std::chrono::seconds statement{0};
};

// One open database session. Owned by the data module; datasets borrow it.
class Connection {
    struct OpenToken {
        explicit OpenToken() = default;
    };

  public:
    // Opens the session within `limits`; throws DbError with the driver's message (credentials
    // removed), TimeoutError when the logon ran out of time.
    static std::unique_ptr<Connection> Open(Engine engine, const std::string& connectString,
                                            const TimeLimits& limits = {});
    // For Open only (the token cannot be made elsewhere).
    Connection(OpenToken, Engine engine, std::unique_ptr<soci::session> session,
               std::string connectString, const TimeLimits& limits);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Engine engine() const { return engine_; }
    soci::session& session() { return *session_; }

    // PostgreSQL kinds: the first table name after "from" is sent in lower case and line breaks
    // become blanks before a query runs.
    void SetLowerCaseTableNames(bool on) { lowerCaseTableNames_ = on; }
    bool LowerCaseTableNames() const { return lowerCaseTableNames_; }
    // The statement as this connection sends it: with the rule above where it is on, and over
    // ODBC (Oracle, SQL Server) with every name in upper case.
    std::string AsSent(const std::string& sql) const;

    // Runs a statement without result rows (insert, update); returns the rows it changed.
    // Throws DbError (database message and statement text).
    long long Execute(const std::string& sql, const Params& params = {});

    // Whether the session answers a round trip now, holding no open transaction. PostgreSQL and
    // SQLite check themselves; over ODBC `odbcProbe` (a query the database accepts, such as
    // "select 1") is run. Never throws.
    bool Answers(const std::string& odbcProbe);
    // Whether a transaction is open, or the session's state is unknown (a broken or dropped
    // connection); otherwise false over ODBC, which runs in autocommit. Never throws.
    bool InTransaction();
    // SQLite: the file was in WAL mode when the connection opened.
    bool InWal() const;

    const TimeLimits& Limits() const { return limits_; }
    // After a statement ran out of time the connection is dropped: every later statement fails
    // at once with `reason`, and it neither answers nor goes back to a pool.
    void Drop(std::string reason) { dropped_ = std::move(reason); }
    bool Dropped() const { return !dropped_.empty(); }
    const std::string& DroppedReason() const { return dropped_; }

    // The engine's part of the session (EngineBackend.h): it runs the statements.
    SessionBackend& Backend() { return *backend_; }

    // The message with this connection's user name and password taken out.
    std::string WithoutCredentials(std::string_view message) const;

    // Statements the database failed on this connection since it opened: every DbError of
    // Execute and Dataset::Open that came from the database, swallowed later or not. A borrower
    // tells its own from the difference between its loan and its end.
    unsigned long long FailedStatements() const { return failedStatements_; }
    void CountFailedStatement() { ++failedStatements_; }

  private:
    Engine engine_;
    std::unique_ptr<soci::session> session_;
    // After session_: the statements it keeps are released before the session closes.
    std::unique_ptr<SessionBackend> backend_;
    std::string connectString_;  // kept only to take its credentials out of driver messages
    bool lowerCaseTableNames_ = false;
    unsigned long long failedStatements_ = 0;
    TimeLimits limits_;
    std::string dropped_;
};

}  // namespace zr::db
