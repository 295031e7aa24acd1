#include <libpq-fe.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/db/PgStatements.h"
#include "platform/db/PgValues.h"
#include "platform/db/QueryRunner.h"
#include "platform/db/SqlParameters.h"

namespace zr::db {

// Statements on a PostgreSQL connection run through libpq itself, on the connection SOCI opened,
// so that a text the connection runs again is parsed and planned once (see PgStatements for
// which texts are kept). SOCI's own repeatable statements deallocate in their destructor, which
// talks to the server and can fail on a dead connection; here a prepared statement is only a
// name that dies with the session.
namespace {

struct ResultCloser {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultCloser>;

// Only called for sessions opened with the PostgreSQL factory (see SqliteQuery.cpp for the cast).
__attribute__((no_sanitize("vptr"))) PGconn* Handle(soci::session& session) {
    return static_cast<soci::postgresql_session_backend*>(session.get_backend())->conn_;
}

// The parameters in the text form the server receives, NULL as a null pointer.
class ParameterTexts {
  public:
    explicit ParameterTexts(const std::vector<const Value*>& values) {
        texts_.reserve(values.size());
        pointers_.reserve(values.size());
        for (const Value* value : values) texts_.push_back(PgParameterText(*value));
        for (const auto& text : texts_) pointers_.push_back(text ? text->c_str() : nullptr);
    }
    int Count() const { return static_cast<int>(pointers_.size()); }
    const char* const* Values() const { return pointers_.data(); }

  private:
    std::vector<std::optional<std::string>> texts_;
    std::vector<const char*> pointers_;
};

bool Succeeded(const PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY;
}

// The text the service always reported for a failed statement: a fixed prefix, whether the
// connection is lost, and the server's message.
[[noreturn]] void Fail(PGconn* connection, const PGresult* result) {
    std::string message = "Cannot execute query.";
    if (PQresultStatus(result) == PGRES_FATAL_ERROR) {
        message += " Fatal error.";
        if (PQstatus(connection) == CONNECTION_BAD) message += " Connection failed.";
    }
    const char* const server = PQresultErrorMessage(result);
    if (server != nullptr && *server != '\0') {
        message += ' ';
        message += server;
    }
    throw DbError(message);
}

std::string StateOf(const PGresult* result) {
    const char* const state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    return state == nullptr ? std::string() : std::string(state);
}

// Drops a statement on the server. A failure leaves it there harmlessly until the session ends
// (in a failed transaction the server refuses everything; a lost connection holds nothing).
void Deallocate(PGconn* connection, const std::string& name) {
    const Result ignored(PQexec(connection, ("DEALLOCATE " + name).c_str()));
}

Result RunOneTime(PGconn* connection, const std::string& text, const ParameterTexts& parameters) {
    // Without parameters as a simple query, which also takes several statements in one text.
    if (parameters.Count() == 0) return Result(PQexec(connection, text.c_str()));
    return Result(PQexecParams(connection, text.c_str(), parameters.Count(), nullptr,
                               parameters.Values(), nullptr, nullptr, 0));
}

Result RunPrepared(PGconn* connection, const std::string& name, const ParameterTexts& parameters) {
    return Result(PQexecPrepared(connection, name.c_str(), parameters.Count(), parameters.Values(),
                                 nullptr, nullptr, 0));
}

// Whether the server refused a kept statement before running it, because it no longer holds
// it (26000: a DISCARD ALL or DEALLOCATE ALL) or because a table it reads changed its columns
// (0A000, "cached plan must not change result type"). Outside a transaction it is then simply
// prepared again; inside one the transaction has failed and the error stands.
bool Stale(PGconn* connection, const PGresult* result, PgStatements& kept,
           const std::string& text) {
    const std::string state = StateOf(result);
    if (state == "26000") {
        kept.ForgetAll();
    } else if (state == "0A000") {
        if (const auto name = kept.Forget(text)) Deallocate(connection, *name);
    } else {
        return false;
    }
    return PQtransactionStatus(connection) == PQTRANS_IDLE;
}

Result Execute(PGconn* connection, PgStatements& kept, const std::string& text,
               const ParameterTexts& parameters) {
    if (const std::string* name = kept.Find(text)) {
        Result result = RunPrepared(connection, *name, parameters);
        if (Succeeded(result.get()) || !Stale(connection, result.get(), kept, text)) {
            return result;
        }
    } else if (HoldsOneStatement(text) && kept.RanBefore(text)) {
        std::string name = kept.NewName();
        const Result prepared(
            PQprepare(connection, name.c_str(), text.c_str(), parameters.Count(), nullptr));
        if (!Succeeded(prepared.get())) Fail(connection, prepared.get());
        if (const auto evicted = kept.Add(text, name)) Deallocate(connection, *evicted);
        return RunPrepared(connection, name, parameters);
    }
    Result result = RunOneTime(connection, text, parameters);
    if (Succeeded(result.get())) kept.RanOnce(text);
    return result;
}

void ReadRows(const PGresult* result, ResultSet& rows) {
    const int columns = PQnfields(result);
    std::vector<PgColumn> kinds;
    kinds.reserve(static_cast<std::size_t>(columns));
    rows.names.clear();
    rows.names.reserve(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        const char* const name = PQfname(result, c);
        const bool variableText = PQfformat(result, c) == 0 && PQfsize(result, c) == -1;
        kinds.push_back(PgColumnOf(PQftype(result, c), variableText, c + 1, name));
        rows.names.emplace_back(name);
    }
    const int count = PQntuples(result);
    if (columns == 0) return;
    rows.cells.reserve(rows.cells.size() +
                       static_cast<std::size_t>(count) * static_cast<std::size_t>(columns));
    for (int r = 0; r < count; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(result, r, c) != 0) {
                rows.cells.emplace_back(std::monostate{});
            } else {
                rows.cells.push_back(PgRead(PQgetvalue(result, r, c),
                                            kinds[static_cast<std::size_t>(c)],
                                            rows.names[static_cast<std::size_t>(c)]));
            }
        }
        ++rows.rows;
    }
}

// The rows a command changed; without a count (a utility statement), -1 when it had no
// parameters and 0 when it had, as the service always answered.
long long ChangedRows(PGresult* result, const ParameterTexts& parameters) {
    const char* const count = PQcmdTuples(result);
    char* end = nullptr;
    const long long changed = std::strtoll(count, &end, 0);
    if (end != count) return changed;
    return parameters.Count() == 0 ? -1 : 0;
}

}  // namespace

long long RunPostgres(Connection& connection, const std::string& sql, const Params& params,
                      ResultSet* result) {
    const BoundSql bound = BindParameters(sql, params, Placeholder::Dollar);
    PGconn* const handle = Handle(connection.session());
    if (handle == nullptr) throw DbError("the connection to the server is closed");
    const ParameterTexts parameters(bound.values);
    const Result answer = Execute(handle, connection.PgPrepared(), bound.text, parameters);
    if (!Succeeded(answer.get())) Fail(handle, answer.get());
    if (result == nullptr) return ChangedRows(answer.get(), parameters);
    ReadRows(answer.get(), *result);
    return 0;
}

}  // namespace zr::db
