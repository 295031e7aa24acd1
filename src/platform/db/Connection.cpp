#include <soci/odbc/soci-odbc.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include "platform/db/Connection.h"
#include "platform/db/Credentials.h"
#include "platform/db/QueryRunner.h"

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

}  // namespace

Connection::Connection(OpenToken, Engine engine, std::unique_ptr<soci::session> session,
                       std::string connectString)
    : engine_(engine), session_(std::move(session)), connectString_(std::move(connectString)) {}

Connection::~Connection() = default;

std::unique_ptr<Connection> Connection::Open(Engine engine, const std::string& connectString) {
    try {
        if (engine == Engine::Sqlite) InitialiseSqliteLibrary();
        auto session = std::make_unique<soci::session>(Factory(engine), connectString);
        if (engine == Engine::Sqlite) ConfigureSqlite(*session);
        // Texts are UTF-8 inside the service whatever the server's default is.
        if (engine == Engine::Postgres) *session << "SET client_encoding TO 'UTF8'";
        return std::make_unique<Connection>(OpenToken{}, engine, std::move(session), connectString);
    } catch (const soci::soci_error& e) {
        throw DbError(RemoveCredentials(e.get_error_message(), connectString));
    } catch (const std::exception& e) {
        throw DbError(RemoveCredentials(e.what(), connectString));
    }
}

std::string Connection::WithoutCredentials(std::string_view message) const {
    return RemoveCredentials(message, connectString_);
}

long long Connection::Execute(const std::string& sql, const Params& params) {
    try {
        return Run(*this, sql, params, nullptr);
    } catch (const DbError& e) {
        throw DbError(WithoutCredentials(e.Message()), {}, sql);
    }
}

long long Run(Connection& connection, const std::string& sql, const Params& params,
              ResultSet* result) {
    if (connection.engine() == Engine::Sqlite) {
        return RunSqlite(connection.session(), sql, params, result);
    }
    if (connection.engine() == Engine::Odbc) {
        return RunOdbc(connection.session(), sql, params, result);
    }
    return RunSoci(connection.session(), sql, params, result);
}

}  // namespace zr::db
