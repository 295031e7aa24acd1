/*
 * Opens database sessions and passes statements to the backend of the engine in use. Open picks
 * the factory, adds its time limits to the connect string, creates the session and attaches the
 * backend, which must be in place before a statement runs. Execute then sends the text through
 * AsSent and Run, and counts a failure before throwing it on. Driver messages are stripped of
 * credentials on the way out, for which the connection keeps its connect string.
 */
#include "platform/db/Connection.h"

#include <soci/soci.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/db/Credentials.h"
#include "platform/db/EngineBackend.h"
#include "platform/db/TabelnaamKleineLetters.h"

namespace zr::db {

std::string SqlStateText(const char* text, std::size_t size) {
    // At most five characters are read, and strnlen stops at an earlier terminator, so the buffer
    // need not be terminated. "42P01" is returned as it is; "HY" is too short and gives an empty
    // string.
    std::string state(text, strnlen(text, std::min<std::size_t>(size, 5)));
    for (const char c : state) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return {};
    }
    return state.size() == 5 ? state : std::string();
}

void EngineFactory::ThrowLogonFailure(const std::string& connectString, const TimeLimits&) const {
    try {
        // Rethrows the exception being handled in order to sort it by type, so this may only be
        // called from inside a catch block; elsewhere the bare throw ends the process. Types not
        // derived from std::exception pass through unchanged.
        throw;
    } catch (const soci::soci_error& e) {
        throw DbError(RemoveCredentials(e.get_error_message(), connectString));
    } catch (const std::exception& e) {
        throw DbError(RemoveCredentials(e.what(), connectString));
    }
}

const EngineFactory& EngineOf(Engine engine) {
    switch (engine) {
        case Engine::Sqlite:
            return SqliteEngine();
        case Engine::Postgres:
            return PostgresEngine();
        case Engine::Odbc:
            // Leaves the switch for the return below it, which gives the function a result on
            // every path.
            break;
    }
    return OdbcEngine();
}

std::string ConnectTimeoutText(const TimeLimits& limits) {
    return "(no logon within the connect timeout of " + std::to_string(limits.connect.count()) +
           " s)";
}

std::string StatementTimeoutText(const TimeLimits& limits) {
    return "no answer from the database within the statement timeout of " +
           std::to_string(limits.statement.count()) + " s; the connection is dropped";
}

Connection::Connection(OpenToken, Engine engine, std::unique_ptr<soci::session> session,
                       std::string connectString, const TimeLimits& limits)
    : engine_(engine),
      session_(std::move(session)),
      connectString_(std::move(connectString)),
      limits_(limits) {}

// Defined here because the header only declares the session and backend types, and unique_ptr
// needs them complete to delete them.
Connection::~Connection() = default;

std::unique_ptr<Connection> Connection::Open(Engine engine, const std::string& connectString,
                                             const TimeLimits& limits) {
    const EngineFactory& factory = EngineOf(engine);
    const std::string bounded = connectString + factory.LimitParameters(limits);
    try {
        factory.BeforeOpen();
        auto session = std::make_unique<soci::session>(factory.Soci(), bounded);
        // The connection gets the caller's connect string, without the added limit parameters. Its
        // backend is still null until Attach returns; if that throws, the connection is destroyed
        // and its session with it.
        auto connection = std::make_unique<Connection>(OpenToken{}, engine, std::move(session),
                                                       connectString, limits);
        connection->backend_ = factory.Attach(*connection);
        return connection;
    } catch (const TimeoutError& e) {
        // Caught ahead of the general handler so that callers can still tell a timeout from
        // another logon failure.
        throw TimeoutError(RemoveCredentials(e.Message(), connectString));
    } catch (...) {
        factory.ThrowLogonFailure(connectString, limits);
        throw;  // not reached: the engine throws its own error
    }
}

std::string Connection::WithoutCredentials(std::string_view message) const {
    return RemoveCredentials(message, connectString_);
}

std::string Connection::AsSent(const std::string& sql) const {
    // The table name rule replaces the backend's own rewriting; the two are not combined.
    if (lowerCaseTableNames_) return TabelnaamKleineLetters(sql);
    return backend_->AsSent(sql);
}

long long Connection::Execute(const std::string& sql, const Params& params) {
    const std::string sent = AsSent(sql);
    try {
        // The null result says that no rows are wanted; Dataset::Open passes a ResultSet through
        // the same function.
        return Run(*this, sent, params, nullptr);
    } catch (const DbError& e) {
        CountFailedStatement();
        // Carries the statement as it was sent, which can differ from the caller's sql.
        throw DbError(WithoutCredentials(e.Message()), {}, sent);
    }
}

bool Connection::Answers(const std::string& odbcProbe) {
    if (Dropped()) return false;
    try {
        // An exception from the check counts as no answer and falls through to false.
        return backend_->Answers(*this, odbcProbe);
    } catch (const std::exception&) {
    }
    return false;
}

bool Connection::InTransaction() {
    // A dropped connection's state is unknown: the server may still be in its statement.
    if (Dropped()) return true;
    try {
        return backend_->InTransaction(*this);
    } catch (const std::exception&) {
    }
    return false;
}

bool Connection::InWal() const {
    return backend_->InWal();
}

long long Run(Connection& connection, const std::string& sql, const Params& params,
              ResultSet* result) {
    return connection.Backend().Run(connection, sql, params, result);
}

}  // namespace zr::db
