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

}  // namespace

Connection::Connection(OpenToken, Engine engine, std::unique_ptr<soci::session> session,
                       std::string connectString)
    : engine_(engine),
      session_(std::move(session)),
      prepared_(std::make_unique<PreparedStatements>()),
      pgPrepared_(std::make_unique<PgStatements>()),
      odbcPrepared_(std::make_unique<OdbcStatements>()),
      connectString_(std::move(connectString)) {}

Connection::~Connection() = default;

std::unique_ptr<Connection> Connection::Open(Engine engine, const std::string& connectString) {
    try {
        if (engine == Engine::Sqlite) InitialiseSqliteLibrary();
        auto session = std::make_unique<soci::session>(Factory(engine), connectString);
        const bool wal = engine == Engine::Sqlite && ConfigureSqlite(*session);
        // Texts are UTF-8 inside the service whatever the server's default is.
        if (engine == Engine::Postgres) *session << "SET client_encoding TO 'UTF8'";
        auto connection =
            std::make_unique<Connection>(OpenToken{}, engine, std::move(session), connectString);
        connection->wal_ = wal;
        return connection;
    } catch (const soci::odbc_soci_error& e) {
        // The driver's own text; the state is kept apart.
        throw DbError(
            RemoveCredentials(reinterpret_cast<const char*>(e.odbc_error_message()), connectString),
            {}, {}, SqlStateText(reinterpret_cast<const char*>(e.odbc_error_code()), 5));
    } catch (const soci::postgresql_soci_error& e) {
        const std::string state = e.sqlstate();
        throw DbError(RemoveCredentials(e.get_error_message(), connectString), {}, {},
                      SqlStateText(state.data(), state.size()));
    } catch (const soci::soci_error& e) {
        throw DbError(RemoveCredentials(e.get_error_message(), connectString));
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
