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

// Runs sql with its parameters on the connection's engine. With `result` the rows are read into
// it; without, the statement is executed and the number of changed rows returned. Throws DbError
// with the driver's message alone; the caller adds its context.
// Each engine through its own interface, on the connection SOCI opened. SQLite keeps each
// statement it prepared on the connection for the next run of the same text; PostgreSQL and
// ODBC do so for a text that runs again (see KeptStatements).
long long RunSqlite(Connection& connection, const std::string& sql, const Params& params,
                    ResultSet* result);
long long RunPostgres(Connection& connection, const std::string& sql, const Params& params,
                      ResultSet* result);
long long RunOdbc(Connection& connection, const std::string& sql, const Params& params,
                  ResultSet* result);

// Process-wide SQLite settings, applied once before the first SQLite connection opens: the
// library's memory statistics are switched off, as they take one global mutex on every
// allocation, which serialises the request threads of a busy host.
void InitialiseSqliteLibrary();

// Session settings every SQLite connection needs: a busy timeout so that concurrent writers wait
// instead of failing, WAL where the file allows it, and a case-sensitive LIKE. True when the
// file is in WAL mode.
bool ConfigureSqlite(soci::session& session);

// Runs the statement on the engine of the connection (see above).
long long Run(Connection& connection, const std::string& sql, const Params& params,
              ResultSet* result);

}  // namespace zr::db
