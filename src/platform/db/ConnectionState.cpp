#include <libpq-fe.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include "platform/db/Connection.h"
#include "platform/db/QueryRunner.h"

namespace zr::db {

namespace {

// Only called for sessions opened with the matching factory. SOCI exports no type information
// for its backends, so the casts can be checked neither at run time nor by the sanitizer.
__attribute__((no_sanitize("vptr"))) PGconn* PostgresHandle(soci::session& session) {
    return static_cast<soci::postgresql_session_backend*>(session.get_backend())->conn_;
}

__attribute__((no_sanitize("vptr"))) sqlite_api::sqlite3* SqliteHandle(soci::session& session) {
    return static_cast<soci::sqlite3_session_backend*>(session.get_backend())->conn_;
}

bool PostgresAnswers(PGconn* connection) {
    if (connection == nullptr || PQstatus(connection) != CONNECTION_OK) return false;
    // An empty query is the cheapest round trip: the server parses and plans nothing, and a
    // connection the server or the network dropped fails here instead of in the call's first
    // statement.
    PGresult* const result = PQexec(connection, "");
    const bool ok = result != nullptr && PQresultStatus(result) == PGRES_EMPTY_QUERY;
    PQclear(result);
    return ok && PQtransactionStatus(connection) == PQTRANS_IDLE;
}

}  // namespace

bool Connection::Answers(const std::string& odbcProbe) {
    try {
        switch (engine_) {
            case Engine::Postgres:
                return PostgresAnswers(PostgresHandle(*session_));
            case Engine::Sqlite:
                // A file has no server that could have gone away.
                return !InTransaction();
            case Engine::Odbc: {
                ResultSet rows;
                Run(*this, odbcProbe, {}, &rows);
                return rows.rows == 1;
            }
        }
    } catch (const std::exception&) {
    }
    return false;
}

bool Connection::InTransaction() {
    try {
        switch (engine_) {
            case Engine::Postgres: {
                PGconn* const connection = PostgresHandle(*session_);
                return connection == nullptr || PQtransactionStatus(connection) != PQTRANS_IDLE;
            }
            case Engine::Sqlite:
                return sqlite_api::sqlite3_get_autocommit(SqliteHandle(*session_)) == 0;
            case Engine::Odbc:
                break;
        }
    } catch (const std::exception&) {
    }
    return false;
}

}  // namespace zr::db
