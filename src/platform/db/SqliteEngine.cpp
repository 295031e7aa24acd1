#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <memory>

#include "platform/db/EngineBackend.h"
#include "platform/db/PreparedStatements.h"
#include "platform/db/SqlParameters.h"
#include "platform/text/AsciiCase.h"

// SOCI wraps the SQLite interface in its own namespace.
using namespace sqlite_api;

namespace zr::db {

// SQLite is read through its own interface: SQLite types values per row rather than per column,
// and a column declared DATE or TIMESTAMP holds "YYYY-MM-DD HH:MM:SS" text that must come back
// as a date-time; the C interface lets both rules be applied without a detour.
namespace {

struct StatementCloser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// Only called for sessions opened with the SQLite factory. SOCI exports no type information for
// its backends, so the cast can be checked neither at run time nor by the sanitizer.
__attribute__((no_sanitize("vptr"))) sqlite3* Handle(soci::session& session) {
    return static_cast<soci::sqlite3_session_backend*>(session.get_backend())->conn_;
}

[[noreturn]] void Fail(sqlite3* db) {
    throw DbError(sqlite3_errmsg(db));
}

bool DeclaredAsDate(const char* declared) {
    if (declared == nullptr) return false;
    std::string type;
    for (const char* p = declared; *p != '\0'; ++p) type += AsciiLower(*p);
    return type.find("date") != std::string::npos || type.find("time") != std::string::npos;
}

void Bind(sqlite3* db, sqlite3_stmt* statement, int index, const Value& value) {
    int rc = SQLITE_OK;
    if (const auto* text = std::get_if<std::string>(&value)) {
        rc = sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()),
                               SQLITE_STATIC);
    } else if (const auto* integer = std::get_if<long long>(&value)) {
        rc = sqlite3_bind_int64(statement, index, *integer);
    } else if (const auto* number = std::get_if<double>(&value)) {
        rc = sqlite3_bind_double(statement, index, *number);
    } else if (const auto* date = std::get_if<DateTime>(&value)) {
        const std::string text = FormatDateTime("yyyy-mm-dd hh:nn:ss", *date);
        rc = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                               SQLITE_TRANSIENT);
    } else {
        rc = sqlite3_bind_null(statement, index);
    }
    if (rc != SQLITE_OK) Fail(db);
}

Value ReadColumn(sqlite3_stmt* statement, int column, bool isDate) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_NULL:
            return std::monostate{};
        case SQLITE_INTEGER:
            return static_cast<long long>(sqlite3_column_int64(statement, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(statement, column);
        default: {
            const auto* bytes =
                reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            std::string text(bytes == nullptr ? "" : bytes,
                             static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
            if (isDate) {
                if (const auto date = ParseSqlDateTime(text)) return *date;
            }
            return text;
        }
    }
}

constexpr int kBusyTimeoutMs = 10'000;

void ExecSimple(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db);
}

// Process-wide SQLite settings, applied once before the first SQLite connection opens: the
// library's memory statistics are switched off, as they take one global mutex on every
// allocation, which serialises the request threads of a busy host.
void InitialiseSqliteLibrary() {
    static const bool done = [] {
        // Each fails harmlessly (SQLITE_MISUSE) when something in the process has already
        // started the library; only speed then suffers.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        // A connection is lent to one thread at a time and its statements never leave it, so
        // the mutex SQLite would take on every call into a connection (each column read of
        // each row) guards nothing here.
        sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
        return true;
    }();
    (void)done;
}

// Session settings every SQLite connection needs: a busy timeout so that concurrent writers wait
// instead of failing, WAL where the file allows it, and a case-sensitive LIKE. True when the
// file is in WAL mode.
bool ConfigureSqlite(soci::session& session) {
    sqlite3* db = Handle(session);
    if (sqlite3_busy_timeout(db, kBusyTimeoutMs) != SQLITE_OK) Fail(db);
    // WAL lets readers run beside a writer. A file that cannot switch (read-only, in memory, on
    // a file system without shared memory) keeps its journal mode and still works; the pragma
    // answers the mode the file is in.
    bool wal = false;
    sqlite3_exec(
        db, "PRAGMA journal_mode = WAL",
        [](void* result, int columns, char** values, char**) {
            *static_cast<bool*>(result) =
                columns > 0 && values[0] != nullptr && sqlite3_stricmp(values[0], "wal") == 0;
            return 0;
        },
        &wal, nullptr);
    // With WAL, NORMAL keeps the file consistent and spares a disk sync per commit; a commit
    // that a power cut loses is the version row, which the next call writes again.
    ExecSimple(db, "PRAGMA synchronous = NORMAL");
    ExecSimple(db, "PRAGMA case_sensitive_like = ON");
    return wal;
}

// Ready to run: the connection's statement for the text, prepared now if it has none.
sqlite3_stmt* PreparedFor(sqlite3* db, PreparedStatements& prepared, const std::string& text) {
    if (sqlite3_stmt* const kept = prepared.Find(text)) return kept;
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, text.c_str(), static_cast<int>(text.size()), &raw, &tail) !=
        SQLITE_OK) {
        Fail(db);
    }
    Statement statement(raw);
    if (!statement) throw DbError("empty query");
    // SQLite would run the first statement only and drop the rest unseen; the other engines
    // refuse such a text as well.
    for (const char* p = tail; p != nullptr && *p != '\0'; ++p) {
        if (*p != ';' && static_cast<unsigned char>(*p) > ' ') {
            throw DbError("more than one statement in the query text");
        }
    }
    prepared.Keep(text, statement.release());
    return raw;
}

// Resets a kept statement after every run, whatever its outcome: a statement left stepping
// would hold its read snapshot (and the bound texts) into the next call.
struct ResetAfterRun {
    sqlite3_stmt* statement;
    ~ResetAfterRun() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

}  // namespace

sqlite3_stmt* PreparedStatements::Find(const std::string& text) const {
    const auto found = byText_.find(text);
    return found == byText_.end() ? nullptr : found->second.get();
}

void PreparedStatements::Keep(const std::string& text, sqlite3_stmt* statement) {
    std::unique_ptr<sqlite3_stmt, Finalizer> owned(statement);
    if (byText_.size() >= kMaximum) byText_.clear();
    byText_[text] = std::move(owned);
}

void PreparedStatements::Finalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

namespace {

class SqliteBackend final : public SessionBackend {
  public:
    explicit SqliteBackend(bool wal) : wal_(wal) {}

    long long Run(Connection& connection, const std::string& sql, const Params& params,
                  ResultSet* result) override {
        sqlite3* db = Handle(connection.session());
        const BoundSql bound = BindParameters(sql, params, Placeholder::Question);
        sqlite3_stmt* const statement = PreparedFor(db, prepared_, bound.text);
        const ResetAfterRun reset{statement};
        for (std::size_t i = 0; i < bound.values.size(); ++i) {
            Bind(db, statement, static_cast<int>(i + 1), *bound.values[i]);
        }

        const int columns = sqlite3_column_count(statement);
        std::vector<char> dateColumn(static_cast<std::size_t>(columns));
        if (result != nullptr) {
            result->names.clear();
            result->names.reserve(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                const char* name = sqlite3_column_name(statement, c);
                result->names.emplace_back(name == nullptr ? "" : name);
                dateColumn[static_cast<std::size_t>(c)] =
                    DeclaredAsDate(sqlite3_column_decltype(statement, c));
            }
        }
        for (;;) {
            const int rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) Fail(db);
            if (result == nullptr || columns == 0) continue;
            for (int c = 0; c < columns; ++c) {
                result->cells.push_back(
                    ReadColumn(statement, c, dateColumn[static_cast<std::size_t>(c)] != 0));
            }
            ++result->rows;
        }
        return result == nullptr ? sqlite3_changes(db) : 0;
    }

    bool Answers(Connection& connection, const std::string&) override {
        // A file has no server that could have gone away.
        return !InTransaction(connection);
    }

    bool InTransaction(Connection& connection) override {
        return sqlite3_get_autocommit(Handle(connection.session())) == 0;
    }

    bool InWal() const override { return wal_; }

  private:
    PreparedStatements prepared_;  // finalized with the backend, before the session closes
    const bool wal_;
};

class SqliteFactory final : public EngineFactory {
  public:
    const soci::backend_factory& Soci() const override { return *soci::factory_sqlite3(); }
    // A file has no server to wait for.
    std::string LimitParameters(const TimeLimits&) const override { return {}; }
    void BeforeOpen() const override { InitialiseSqliteLibrary(); }
    std::unique_ptr<SessionBackend> Attach(Connection& connection) const override {
        return std::make_unique<SqliteBackend>(ConfigureSqlite(connection.session()));
    }
};

}  // namespace

const EngineFactory& SqliteEngine() {
    static const SqliteFactory factory{};
    return factory;
}

}  // namespace zr::db
