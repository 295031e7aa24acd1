#include <libpq-fe.h>
#include <poll.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/db/Credentials.h"
#include "platform/db/EngineBackend.h"
#include "platform/db/PgStatements.h"
#include "platform/db/PgValues.h"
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

// Only called for sessions opened with the PostgreSQL factory (see SqliteEngine.cpp for the cast).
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
std::string FailureText(PGconn* connection, const PGresult* result) {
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
    return message;
}

[[noreturn]] void Fail(PGconn* connection, const PGresult* result) {
    throw DbError(FailureText(connection, result));
}

std::string StateOf(const PGresult* result) {
    const char* const state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    return state == nullptr ? std::string() : std::string(state);
}

using Clock = std::chrono::steady_clock;

// One round trip to the server within a deadline. libpq's own calls wait for as long as the
// server takes, and a frozen server (its kernel still acknowledges every byte, so neither
// keepalives nor the TCP user timeout end the wait) takes forever; here the request is sent on
// the non-blocking socket and the answer awaited with poll. When the deadline passes the socket
// is shut down (libpq still owns and closes it) and the connection is dropped: a cancel request
// would wait for the same frozen server.
class Exchange {
  public:
    // `reason` is what the dropped connection answers later statements, `failure` the text of
    // the TimeoutError.
    Exchange(Connection& connection, PGconn* handle, std::optional<Clock::time_point> deadline,
             std::string reason, std::string failure)
        : connection_(connection),
          handle_(handle),
          deadline_(deadline),
          reason_(std::move(reason)),
          failure_(std::move(failure)) {}

    PGconn* Handle() const { return handle_; }

    Result Query(const std::string& text, const ParameterTexts& parameters) {
        // Without parameters as a simple query, which also takes several statements in one text.
        if (parameters.Count() == 0) return Collect(PQsendQuery(handle_, text.c_str()));
        return Collect(PQsendQueryParams(handle_, text.c_str(), parameters.Count(), nullptr,
                                         parameters.Values(), nullptr, nullptr, 0));
    }
    Result Prepare(const std::string& name, const std::string& text, int count) {
        return Collect(PQsendPrepare(handle_, name.c_str(), text.c_str(), count, nullptr));
    }
    Result RunPrepared(const std::string& name, const ParameterTexts& parameters) {
        return Collect(PQsendQueryPrepared(handle_, name.c_str(), parameters.Count(),
                                           parameters.Values(), nullptr, nullptr, 0));
    }

  private:
    Result ConnectionFailure() const {
        return Result(PQmakeEmptyPGresult(handle_, PGRES_FATAL_ERROR));
    }

    // As PQexec answers: the first error, else the last result.
    Result Collect(int sent) {
        if (sent == 0) return ConnectionFailure();
        if (!Flush()) return ConnectionFailure();
        Result kept;
        for (;;) {
            while (PQisBusy(handle_) != 0) {
                Await(POLLIN);
                if (PQconsumeInput(handle_) == 0) return ConnectionFailure();
            }
            Result next(PQgetResult(handle_));
            if (!next) break;
            if (!kept || PQresultStatus(kept.get()) != PGRES_FATAL_ERROR) kept = std::move(next);
        }
        return kept ? std::move(kept) : ConnectionFailure();
    }

    bool Flush() {
        for (;;) {
            const int pending = PQflush(handle_);
            if (pending <= 0) return pending == 0;
            // The server may answer (an error) before it took the whole request.
            if (Await(POLLOUT | POLLIN) & POLLIN) {
                if (PQconsumeInput(handle_) == 0) return false;
            }
        }
    }

    // Waits until the socket is ready for `events`; returns what it is ready for (an error or a
    // hang-up too: libpq then reads the failure itself).
    short Await(short events) {
        for (;;) {
            int wait = -1;
            if (deadline_) {
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - Clock::now());
                if (left.count() <= 0) TimedOut();
                wait = static_cast<int>(std::min<long long>(left.count(), 60'000));
            }
            pollfd socket{PQsocket(handle_), events, 0};
            const int ready = poll(&socket, 1, wait);
            if (ready > 0) return socket.revents;
            if (ready < 0 && errno != EINTR) {
                throw DbError(std::string("waiting for the server failed: ") +
                              std::strerror(errno));
            }
        }
    }

    [[noreturn]] void TimedOut() {
        shutdown(PQsocket(handle_), SHUT_RDWR);
        connection_.Drop(reason_);
        throw TimeoutError(failure_);
    }

    Connection& connection_;
    PGconn* const handle_;
    const std::optional<Clock::time_point> deadline_;
    const std::string reason_;
    const std::string failure_;
};

// Drops a statement on the server. A failure leaves it there harmlessly until the session ends
// (in a failed transaction the server refuses everything; a lost connection holds nothing).
void Deallocate(Exchange& exchange, const std::string& name) {
    const Result ignored(exchange.Query("DEALLOCATE " + name, ParameterTexts({})));
}

// Whether the server refused a kept statement before running it, because it no longer holds
// it (26000: a DISCARD ALL or DEALLOCATE ALL) or because a table it reads changed its columns
// (0A000, "cached plan must not change result type"). Outside a transaction it is then simply
// prepared again; inside one the transaction has failed and the error stands.
bool Stale(Exchange& exchange, const PGresult* result, PgStatements& kept,
           const std::string& text) {
    const std::string state = StateOf(result);
    if (state == "26000") {
        kept.ForgetAll();
    } else if (state == "0A000") {
        if (const auto name = kept.Forget(text)) Deallocate(exchange, *name);
    } else {
        return false;
    }
    return PQtransactionStatus(exchange.Handle()) == PQTRANS_IDLE;
}

Result Execute(Exchange& exchange, PgStatements& kept, const std::string& text,
               const ParameterTexts& parameters) {
    if (const std::string* name = kept.Find(text)) {
        Result result = exchange.RunPrepared(*name, parameters);
        if (Succeeded(result.get()) || !Stale(exchange, result.get(), kept, text)) {
            return result;
        }
    } else if (HoldsOneStatement(text) && kept.RanBefore(text)) {
        std::string name = kept.NewName();
        Result prepared = exchange.Prepare(name, text, parameters.Count());
        if (!Succeeded(prepared.get())) return prepared;
        if (const auto evicted = kept.Add(text, name)) Deallocate(exchange, *evicted);
        return exchange.RunPrepared(name, parameters);
    }
    Result result = exchange.Query(text, parameters);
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

std::optional<Clock::time_point> DeadlineAfter(std::chrono::seconds limit) {
    if (limit.count() <= 0) return std::nullopt;
    return Clock::now() + limit;
}

// The server's own statement_timeout (57014 is also an operator's cancel, which says so).
bool ServerTimedOut(const PGresult* result) {
    const char* const message = PQresultErrorMessage(result);
    return StateOf(result) == "57014" && message != nullptr &&
           std::strstr(message, "statement timeout") != nullptr;
}

// Session settings every PostgreSQL connection needs, within its connect limit: UTF-8 texts
// whatever the server's default, the server's own statement_timeout, and a non-blocking socket
// so that a statement's wait can be bounded on the client too. Throws TimeoutError when the
// server does not answer them in time.
void ConfigurePostgres(Connection& connection) {
    PGconn* const handle = Handle(connection.session());
    if (handle == nullptr || PQsetnonblocking(handle, 1) != 0) {
        throw DbError("the connection to the server is closed");
    }
    const TimeLimits& limits = connection.Limits();
    std::string settings = "SET client_encoding TO 'UTF8'";
    if (limits.statement.count() > 0) {
        settings += "; SET statement_timeout = " + std::to_string(limits.statement.count() * 1000);
    }
    const std::string failure = "timeout expired " + ConnectTimeoutText(limits);
    Exchange exchange(connection, handle, DeadlineAfter(limits.connect), failure, failure);
    const Result answer = exchange.Query(settings, ParameterTexts({}));
    if (!Succeeded(answer.get())) Fail(handle, answer.get());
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

class PostgresBackend final : public SessionBackend {
  public:
    long long Run(Connection& connection, const std::string& sql, const Params& params,
                  ResultSet* result) override {
        if (connection.Dropped())
            throw DbError("Cannot execute query. " + connection.DroppedReason());
        const BoundSql bound = BindParameters(sql, params, Placeholder::Dollar);
        PGconn* const handle = Handle(connection.session());
        if (handle == nullptr) throw DbError("the connection to the server is closed");
        const ParameterTexts parameters(bound.values);
        const TimeLimits& limits = connection.Limits();
        Exchange exchange(
            connection, handle,
            DeadlineAfter(limits.statement.count() > 0 ? limits.statement + kClientGrace
                                                       : limits.statement),
            StatementTimeoutText(limits), "Cannot execute query. " + StatementTimeoutText(limits));
        const Result answer = Execute(exchange, kept_, bound.text, parameters);
        if (!Succeeded(answer.get())) {
            if (ServerTimedOut(answer.get())) {
                // Whatever the server was doing took too long; the session goes with it.
                connection.Drop(StatementTimeoutText(limits));
                throw TimeoutError(FailureText(handle, answer.get()) + " (" +
                                   StatementTimeoutText(limits) + ")");
            }
            Fail(handle, answer.get());
        }
        if (result == nullptr) return ChangedRows(answer.get(), parameters);
        ReadRows(answer.get(), *result);
        return 0;
    }

    bool Answers(Connection& connection, const std::string&) override {
        return PostgresAnswers(Handle(connection.session()));
    }

    bool InTransaction(Connection& connection) override {
        PGconn* const handle = Handle(connection.session());
        return handle == nullptr || PQtransactionStatus(handle) != PQTRANS_IDLE;
    }

  private:
    PgStatements kept_;
};

class PostgresFactory final : public EngineFactory {
  public:
    const soci::backend_factory& Soci() const override { return *soci::factory_postgresql(); }

    std::string LimitParameters(const TimeLimits& limits) const override {
        if (limits.connect.count() <= 0) return {};
        const long long connect = limits.connect.count();
        const long long statement = limits.statement.count();
        // Keepalives find a peer that vanished under an idle (pooled) session. Data the peer does
        // not acknowledge (a partition) ends the session after the user timeout, which is longer
        // than a statement's own deadline so that this deadline names the cause.
        const long long unacknowledged = (connect + std::max(statement, connect)) * 1000;
        return " connect_timeout=" + std::to_string(connect) + " keepalives=1" +
               " keepalives_idle=" + std::to_string(kKeepaliveIdle.count()) +
               " keepalives_interval=" + std::to_string(kKeepaliveInterval.count()) +
               " keepalives_count=" + std::to_string(kKeepaliveCount) +
               " tcp_user_timeout=" + std::to_string(unacknowledged);
    }

    std::unique_ptr<SessionBackend> Attach(Connection& connection) const override {
        ConfigurePostgres(connection);
        return std::make_unique<PostgresBackend>();
    }

    [[noreturn]] void ThrowLogonFailure(const std::string& connectString,
                                        const TimeLimits& limits) const override {
        try {
            throw;
        } catch (const soci::postgresql_soci_error& e) {
            const std::string state = e.sqlstate();
            std::string message = RemoveCredentials(e.get_error_message(), connectString);
            ThrowIfConnectTimedOut(message, limits);
            throw DbError(std::move(message), {}, {}, SqlStateText(state.data(), state.size()));
        } catch (const soci::soci_error& e) {
            std::string message = RemoveCredentials(e.get_error_message(), connectString);
            ThrowIfConnectTimedOut(message, limits);
            throw DbError(std::move(message));
        } catch (const std::exception& e) {
            throw DbError(RemoveCredentials(e.what(), connectString));
        }
    }

  private:
    // libpq's words when connect_timeout ran out, in the TCP connect or the startup handshake.
    static void ThrowIfConnectTimedOut(const std::string& message, const TimeLimits& limits) {
        if (message.find("timeout expired") != std::string::npos) {
            const std::size_t end = message.find_last_not_of(" \r\n");
            throw TimeoutError(message.substr(0, end + 1) + " " + ConnectTimeoutText(limits));
        }
    }
};

}  // namespace

const EngineFactory& PostgresEngine() {
    static const PostgresFactory factory{};
    return factory;
}

}  // namespace zr::db
