#include <libpq-fe.h>
#include <poll.h>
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
    if (connection == nullptr || PQstatus(connection) != CONNECTION_OK ||
        PQtransactionStatus(connection) != PQTRANS_IDLE)
        return false;
    // An idle session has nothing to read. A server that stopped, restarted or ended the session
    // has sent its last message or closed the socket, which makes it readable: that finds a dead
    // connection without a round trip per call. A network that drops silently is found by the
    // first statement, no later than a round trip here would have found it.
    // Whatever did arrive (most likely the server's farewell, rarely a notice) counts against
    // it: a fresh connection costs less than telling the two apart.
    pollfd ready{PQsocket(connection), POLLIN, 0};
    return poll(&ready, 1, 0) == 0;
}

}  // namespace

bool Connection::Answers(const std::string& odbcProbe) {
    if (Dropped()) return false;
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
    // A dropped connection's state is unknown: the server may still be in its statement.
    if (Dropped()) return true;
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
