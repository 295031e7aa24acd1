#pragma once

#include <memory>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/QueryRunner.h"

namespace soci {
class backend_factory;
}

namespace zr::db {

// One engine's part of an open session, as SOCI gives each engine a session backend: what the
// service runs itself on the handle SOCI opened. Created by its engine's factory for one
// Connection, which owns it and destroys it before the SOCI session, so that the statements it
// keeps are released while their handle is still open.
class SessionBackend {
  public:
    virtual ~SessionBackend() = default;

    // Runs a statement (see db::Run). Throws DbError with the driver's message alone.
    virtual long long Run(Connection& connection, const std::string& sql, const Params& params,
                          ResultSet* result) = 0;
    // Whether the session answers now, holding no open transaction; `probe` is a query the
    // database accepts, for an engine that cannot tell otherwise. May throw.
    virtual bool Answers(Connection& connection, const std::string& probe) = 0;
    // Whether a transaction is open (see Connection::InTransaction). May throw.
    virtual bool InTransaction(Connection& connection) = 0;
    // The statement as the engine wants it, before the connection's own rules.
    virtual std::string AsSent(const std::string& sql) const { return sql; }
    // SQLite: the file was in WAL mode when the session opened.
    virtual bool InWal() const { return false; }
};

// How one engine opens a session, as SOCI gives each engine a backend factory.
class EngineFactory {
  public:
    virtual ~EngineFactory() = default;

    // SOCI's factory of the engine.
    virtual const soci::backend_factory& Soci() const = 0;
    // The connect-string parameters that bound a logon within `limits`; "" for none.
    virtual std::string LimitParameters(const TimeLimits& limits) const = 0;
    // Runs before every logon (process-wide settings of an embedded engine).
    virtual void BeforeOpen() const {}
    // The backend of a session SOCI has just opened, with the session settings the service needs
    // applied. Throws DbError, or TimeoutError when the settings were not answered in time.
    virtual std::unique_ptr<SessionBackend> Attach(Connection& connection) const = 0;
    // Called in the handler of a failed logon: throws the DbError (TimeoutError when the logon ran
    // out of time) with the driver's message, credentials removed, and the SQLSTATE apart.
    [[noreturn]] virtual void ThrowLogonFailure(const std::string& connectString,
                                                const TimeLimits& limits) const;
};

// The factories, one file each: SqliteEngine.cpp, PostgresEngine.cpp, OdbcEngine.cpp.
const EngineFactory& SqliteEngine();
const EngineFactory& PostgresEngine();
const EngineFactory& OdbcEngine();
// The factory of an engine.
const EngineFactory& EngineOf(Engine engine);

// Five letters and digits, or nothing: a driver may give no state for a failed connect, and SOCI
// then reports blanks.
std::string SqlStateText(const char* text, std::size_t size);

}  // namespace zr::db
