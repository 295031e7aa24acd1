#include <soci/odbc/soci-odbc.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/db/Connection.h"
#include "platform/db/Credentials.h"
#include "platform/db/NamenInHoofdletters.h"
#include "platform/db/OdbcStatements.h"
#include "platform/db/PgStatements.h"
#include "platform/db/PreparedStatements.h"
#include "platform/db/QueryRunner.h"
#include "platform/db/TabelnaamKleineLetters.h"

namespace zr::db {

namespace {

const soci::backend_factory& Factory(Engine engine) {
    switch (engine) {
        case Engine::Sqlite:
            return *soci::factory_sqlite3();
        case Engine::Postgres:
            return *soci::factory_postgresql();
        case Engine::Odbc:
            break;
    }
    return *soci::factory_odbc();
}

// Five letters and digits, or nothing: libpq gives no state for a failed connect, and SOCI then
// reports blanks.
std::string SqlStateText(const char* text, std::size_t size) {
    std::string state(text, strnlen(text, std::min<std::size_t>(size, 5)));
    for (const char c : state) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return {};
    }
    return state.size() == 5 ? state : std::string();
}

// The connect-string parameters that bound a logon and keep a dead peer from holding the session.
std::string LimitParameters(Engine engine, const TimeLimits& limits) {
    if (limits.connect.count() <= 0) return {};
    const long long connect = limits.connect.count();
    const long long statement = limits.statement.count();
    switch (engine) {
        case Engine::Postgres: {
            // Keepalives find a peer that vanished under an idle (pooled) session. Data the peer
            // does not acknowledge (a partition) ends the session after the user timeout, which
            // is longer than a statement's own deadline so that this deadline names the cause.
            const long long unacknowledged = (connect + std::max(statement, connect)) * 1000;
            return " connect_timeout=" + std::to_string(connect) + " keepalives=1" +
                   " keepalives_idle=" + std::to_string(kKeepaliveIdle.count()) +
                   " keepalives_interval=" + std::to_string(kKeepaliveInterval.count()) +
                   " keepalives_count=" + std::to_string(kKeepaliveCount) +
                   " tcp_user_timeout=" + std::to_string(unacknowledged);
        }
        case Engine::Odbc: {
            // Connection attributes the driver manager (unixODBC) sets before the driver logs on:
            // the login timeout must be in place before the connect, which SOCI makes at once.
            std::string attributes = "SQL_ATTR_LOGIN_TIMEOUT=" + std::to_string(connect);
            if (statement > 0) {
                attributes += ";SQL_ATTR_CONNECTION_TIMEOUT=" + std::to_string(statement);
            }
            return ";DMConnAttr={" + attributes + "}";
        }
        case Engine::Sqlite:
            break;
    }
    return {};
}

// libpq's words when connect_timeout ran out, in the TCP connect or the startup handshake.
void ThrowIfConnectTimedOut(Engine engine, const std::string& message, const TimeLimits& limits) {
    if (engine == Engine::Postgres && message.find("timeout expired") != std::string::npos) {
        const std::size_t end = message.find_last_not_of(" \r\n");
        throw TimeoutError(message.substr(0, end + 1) + " " + ConnectTimeoutText(limits));
    }
}

}  // namespace

std::string ConnectTimeoutText(const TimeLimits& limits) {
    return "(no logon within the connect timeout of " + std::to_string(limits.connect.count()) +
           " s)";
}

std::string StatementTimeoutText(const TimeLimits& limits) {
    return "no answer from the database within the statement timeout of " +
           std::to_string(limits.statement.count()) + " s; the connection is dropped";
}

Connection::Connection(OpenToken, Engine engine, std::unique_ptr<soci::session> session,
                       std::string connectString)
    : engine_(engine),
      session_(std::move(session)),
      prepared_(std::make_unique<PreparedStatements>()),
      pgPrepared_(std::make_unique<PgStatements>()),
      odbcPrepared_(std::make_unique<OdbcStatements>()),
      connectString_(std::move(connectString)) {}

Connection::~Connection() = default;

std::unique_ptr<Connection> Connection::Open(Engine engine, const std::string& connectString,
                                             const TimeLimits& limits) {
    const std::string bounded = connectString + LimitParameters(engine, limits);
    try {
        if (engine == Engine::Sqlite) InitialiseSqliteLibrary();
        auto session = std::make_unique<soci::session>(Factory(engine), bounded);
        const bool wal = engine == Engine::Sqlite && ConfigureSqlite(*session);
        auto connection =
            std::make_unique<Connection>(OpenToken{}, engine, std::move(session), connectString);
        connection->wal_ = wal;
        connection->limits_ = limits;
        if (engine == Engine::Postgres) ConfigurePostgres(*connection);
        return connection;
    } catch (const TimeoutError& e) {
        throw TimeoutError(RemoveCredentials(e.Message(), connectString));
    } catch (const soci::odbc_soci_error& e) {
        // The driver's own text; the state is kept apart.
        const std::string state =
            SqlStateText(reinterpret_cast<const char*>(e.odbc_error_code()), 5);
        std::string message =
            RemoveCredentials(reinterpret_cast<const char*>(e.odbc_error_message()), connectString);
        if (state == "HYT00" || state == "HYT01") {
            throw TimeoutError(message + " " + ConnectTimeoutText(limits), {}, {}, state);
        }
        throw DbError(std::move(message), {}, {}, state);
    } catch (const soci::postgresql_soci_error& e) {
        const std::string state = e.sqlstate();
        std::string message = RemoveCredentials(e.get_error_message(), connectString);
        ThrowIfConnectTimedOut(engine, message, limits);
        throw DbError(std::move(message), {}, {}, SqlStateText(state.data(), state.size()));
    } catch (const soci::soci_error& e) {
        std::string message = RemoveCredentials(e.get_error_message(), connectString);
        ThrowIfConnectTimedOut(engine, message, limits);
        throw DbError(std::move(message));
    } catch (const std::exception& e) {
        throw DbError(RemoveCredentials(e.what(), connectString));
    }
}

std::string Connection::WithoutCredentials(std::string_view message) const {
    return RemoveCredentials(message, connectString_);
}

std::string Connection::AsSent(const std::string& sql) const {
    if (lowerCaseTableNames_) return TabelnaamKleineLetters(sql);
    if (engine_ == Engine::Odbc) return NamenInHoofdletters(sql);
    return sql;
}

long long Connection::Execute(const std::string& sql, const Params& params) {
    const std::string sent = AsSent(sql);
    try {
        return Run(*this, sent, params, nullptr);
    } catch (const DbError& e) {
        CountFailedStatement();
        throw DbError(WithoutCredentials(e.Message()), {}, sent);
    }
}

long long Run(Connection& connection, const std::string& sql, const Params& params,
              ResultSet* result) {
    if (connection.engine() == Engine::Sqlite) {
        return RunSqlite(connection, sql, params, result);
    }
    if (connection.engine() == Engine::Odbc) {
        return RunOdbc(connection, sql, params, result);
    }
    return RunPostgres(connection, sql, params, result);
}

}  // namespace zr::db
