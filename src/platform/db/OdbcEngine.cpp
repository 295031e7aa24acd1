#include <soci/odbc/soci-odbc.h>
#include <soci/soci.h>
#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <memory>

#include "platform/db/Credentials.h"
#include "platform/db/EngineBackend.h"
#include "platform/db/NamenInHoofdletters.h"
#include "platform/db/OdbcStatements.h"
#include "platform/db/SqlParameters.h"
#include "platform/db/Utf16.h"

namespace zr::db {

// Statements on an ODBC connection run through the ODBC interface itself, on the connection SOCI
// opened. SOCI's ODBC backend binds a text column to one buffer sized from the column's declared
// length: drivers give that length in characters, so multi-byte text is cut, and a column of
// unknown or huge size (CLOB, text, nvarchar(max)) gets a buffer of 100 MiB. Here every text is
// read with SQLGetData in pieces until the driver no longer reports truncation, as UTF-16, which
// every driver converts to whatever the database stores.
namespace {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));

// Only called for sessions opened with the ODBC factory (see SqliteEngine.cpp for the cast).
__attribute__((no_sanitize("vptr"))) SQLHDBC Handle(soci::session& session) {
    return static_cast<soci::odbc_session_backend*>(session.get_backend())->hdbc_;
}

bool Succeeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// The SQLSTATE of the handle's first diagnostic record; empty when there is none.
std::string State(SQLSMALLINT type, SQLHANDLE handle) {
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!Succeeded(SQLGetDiagRecA(type, handle, 1, state, &native, nullptr, 0, &length))) return {};
    return reinterpret_cast<const char*>(state);
}

// The driver's messages of the failed call, with the SQLSTATE of the first.
[[noreturn]] void Fail(SQLSMALLINT type, SQLHANDLE handle, const char* call) {
    std::string message;
    std::string firstState;
    for (SQLSMALLINT record = 1; record <= 4; ++record) {
        SQLWCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        std::u16string text(SQL_MAX_MESSAGE_LENGTH, u'\0');
        const SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state, &native,
                                            reinterpret_cast<SQLWCHAR*>(text.data()),
                                            static_cast<SQLSMALLINT>(text.size()), &length);
        if (!Succeeded(rc)) break;
        text.resize(std::min<std::size_t>(static_cast<std::size_t>(length), text.size() - 1));
        if (firstState.empty()) {
            firstState = Utf8(std::u16string_view(reinterpret_cast<const char16_t*>(state)));
        }
        if (!message.empty()) message += ' ';
        message += Utf8(text);
    }
    if (message.empty()) message = std::string(call) + " failed without a diagnostic";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
    }
    if (!firstState.empty()) message += " (SQL state " + firstState + ")";
    // The query timeout (HYT00) or the connection timeout (HYT01) ran out; psqlODBC has the
    // server keep the query timeout, which reports its statement_timeout.
    if (firstState == "HYT00" || firstState == "HYT01" ||
        (firstState == "57014" && message.find("statement timeout") != std::string::npos)) {
        throw TimeoutError(message);
    }
    throw DbError(message);
}

void Check(SQLRETURN rc, SQLHSTMT statement, const char* call) {
    if (!Succeeded(rc)) Fail(SQL_HANDLE_STMT, statement, call);
}

// Storage of one bound parameter; ODBC reads it when the statement executes.
struct Slot {
    std::u16string text;
    long long integer = 0;
    double number = 0.0;
    SQL_TIMESTAMP_STRUCT timestamp{};
    SQLLEN indicator = 0;
};

void Bind(SQLHSTMT statement, SQLUSMALLINT index, Slot& slot, const Value& value) {
    SQLRETURN rc = SQL_SUCCESS;
    if (const auto* text = std::get_if<std::string>(&value)) {
        // Sent as UTF-16 but declared VARCHAR: the driver converts, and the database compares
        // with its columns as with a literal (no conversion of the column, indexes stay usable).
        slot.text = Utf16(*text);
        slot.indicator = static_cast<SQLLEN>(slot.text.size() * sizeof(char16_t));
        const SQLULEN size = slot.text.empty() ? 1 : slot.text.size();
        rc = SQLBindParameter(statement, index, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_VARCHAR, size, 0,
                              slot.text.data(), slot.indicator, &slot.indicator);
    } else if (const auto* integer = std::get_if<long long>(&value)) {
        slot.integer = *integer;
        rc = SQLBindParameter(statement, index, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                              &slot.integer, 0, nullptr);
    } else if (const auto* number = std::get_if<double>(&value)) {
        slot.number = *number;
        rc = SQLBindParameter(statement, index, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                              &slot.number, 0, nullptr);
    } else if (const auto* date = std::get_if<DateTime>(&value)) {
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        DecodeDateTime(*date, year, month, day, hour, minute, second);
        slot.timestamp = {static_cast<SQLSMALLINT>(year),
                          static_cast<SQLUSMALLINT>(month),
                          static_cast<SQLUSMALLINT>(day),
                          static_cast<SQLUSMALLINT>(hour),
                          static_cast<SQLUSMALLINT>(minute),
                          static_cast<SQLUSMALLINT>(second),
                          0};
        rc = SQLBindParameter(statement, index, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP,
                              SQL_TYPE_TIMESTAMP, 19, 0, &slot.timestamp, 0, nullptr);
    } else {
        slot.indicator = SQL_NULL_DATA;
        rc = SQLBindParameter(statement, index, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0,
                              nullptr, 0, &slot.indicator);
    }
    Check(rc, statement, "SQLBindParameter");
}

enum class Kind { Text, Integer, Number, Date };

// The same reading of column types as the other engines: numbers with a fraction or of the
// database's own decimal type as floating point, whole numbers as integers.
Kind KindOf(SQLSMALLINT type) {
    switch (type) {
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TYPE_TIMESTAMP:
        case SQL_DATE:
        case SQL_TIMESTAMP:
            return Kind::Date;
        case SQL_DOUBLE:
        case SQL_FLOAT:
        case SQL_REAL:
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            return Kind::Number;
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
            return Kind::Integer;
        default:
            return Kind::Text;
    }
}

std::string ColumnName(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT& type) {
    std::u16string name(64, u'\0');
    for (;;) {
        SQLSMALLINT length = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        Check(SQLDescribeColW(statement, column, reinterpret_cast<SQLWCHAR*>(name.data()),
                              static_cast<SQLSMALLINT>(name.size()), &length, &type, &size, &digits,
                              &nullable),
              statement, "SQLDescribeCol");
        const auto needed = static_cast<std::size_t>(length);
        if (needed < name.size()) {
            name.resize(needed);
            return Utf8(name);
        }
        name.assign(needed + 1, u'\0');
    }
}

// Whether the last SQLGetData on the statement reported that the value was cut (01004).
bool Truncated(SQLHSTMT statement) {
    return State(SQL_HANDLE_STMT, statement) == "01004";
}

// The first piece asks for this many UTF-16 units; a longer value is read in further pieces,
// each sized from the length the driver still reports, so memory follows the data.
constexpr std::size_t kFirstPiece = 2048;
constexpr std::size_t kLargestPiece = std::size_t{1} << 22;

Value ReadText(SQLHSTMT statement, SQLUSMALLINT column, std::u16string& text) {
    text.clear();
    std::size_t piece = kFirstPiece;
    for (;;) {
        const std::size_t offset = text.size();
        text.resize(offset + piece + 1);  // room for the terminator the driver always writes
        SQLLEN indicator = 0;
        const SQLRETURN rc =
            SQLGetData(statement, column, SQL_C_WCHAR, text.data() + offset,
                       static_cast<SQLLEN>((piece + 1) * sizeof(char16_t)), &indicator);
        if (rc == SQL_NO_DATA) {
            text.resize(offset);
            break;
        }
        Check(rc, statement, "SQLGetData");
        if (indicator == SQL_NULL_DATA) return std::monostate{};
        if (rc == SQL_SUCCESS_WITH_INFO && Truncated(statement)) {
            text.resize(offset + piece);
            // The rest is known when the driver reports the whole length (in bytes, counted
            // from this piece's start); otherwise grow geometrically.
            if (indicator != SQL_NO_TOTAL && indicator > 0) {
                const std::size_t rest =
                    static_cast<std::size_t>(indicator) / sizeof(char16_t) - piece;
                piece = std::max<std::size_t>(1, std::min(rest, kLargestPiece));
            } else {
                piece = std::min(piece * 2, kLargestPiece);
            }
            continue;
        }
        if (indicator == SQL_NO_TOTAL) {
            throw DbError("the driver gave no length for the last piece of column " +
                          std::to_string(column));
        }
        text.resize(offset + static_cast<std::size_t>(indicator) / sizeof(char16_t));
        break;
    }
    return Utf8(text);
}

template <typename T>
bool ReadFixed(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, T& value) {
    SQLLEN indicator = 0;
    Check(SQLGetData(statement, column, cType, &value, sizeof value, &indicator), statement,
          "SQLGetData");
    return indicator != SQL_NULL_DATA;
}

Value ReadColumn(SQLHSTMT statement, SQLUSMALLINT column, Kind kind, std::u16string& buffer) {
    switch (kind) {
        case Kind::Integer: {
            long long value = 0;
            if (!ReadFixed(statement, column, SQL_C_SBIGINT, value)) return std::monostate{};
            return value;
        }
        case Kind::Number: {
            double value = 0.0;
            if (!ReadFixed(statement, column, SQL_C_DOUBLE, value)) return std::monostate{};
            return value;
        }
        case Kind::Date: {
            SQL_TIMESTAMP_STRUCT value{};
            if (!ReadFixed(statement, column, SQL_C_TYPE_TIMESTAMP, value)) {
                return std::monostate{};
            }
            if (value.year < 1 || value.year > 9999) {
                throw DbError("column " + std::to_string(column) +
                              " holds a date outside 0001-9999");
            }
            return EncodeDateTime(value.year, value.month, value.day, value.hour, value.minute,
                                  value.second);
        }
        case Kind::Text:
            break;
    }
    return ReadText(statement, column, buffer);
}

void ReadRows(SQLHSTMT statement, ResultSet& result) {
    SQLSMALLINT columns = 0;
    Check(SQLNumResultCols(statement, &columns), statement, "SQLNumResultCols");
    result.names.clear();
    std::vector<Kind> kinds;
    for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
        SQLSMALLINT type = 0;
        result.names.push_back(ColumnName(statement, c, type));
        kinds.push_back(KindOf(type));
    }
    if (columns == 0) return;
    std::u16string buffer;
    for (;;) {
        const SQLRETURN rc = SQLFetch(statement);
        if (rc == SQL_NO_DATA) break;
        Check(rc, statement, "SQLFetch");
        for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
            result.cells.push_back(ReadColumn(statement, c, kinds[c - 1], buffer));
        }
        ++result.rows;
    }
}

}  // namespace

void OdbcStatementCloser::operator()(void* statement) const {
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

namespace {

// The statement's text with the kinds of its values: a driver may fix each parameter's type when
// it prepares, so a text bound with a NULL where it had a number is another statement.
std::string KeyOf(const BoundSql& bound) {
    std::string key = bound.text;
    key += '\0';
    for (const Value* value : bound.values) key += static_cast<char>('0' + value->index());
    return key;
}

OdbcStatement NewStatement(SQLHDBC connection, std::chrono::seconds timeout) {
    SQLHSTMT raw = SQL_NULL_HSTMT;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, connection, &raw))) {
        Fail(SQL_HANDLE_DBC, connection, "SQLAllocHandle");
    }
    OdbcStatement statement(raw);
    if (timeout.count() > 0) {
        // A driver that cannot keep the exact value takes its nearest one and says so (01S02).
        const SQLRETURN rc =
            SQLSetStmtAttr(raw, SQL_ATTR_QUERY_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeout.count())), 0);
        Check(rc, raw, "SQLSetStmtAttr(SQL_ATTR_QUERY_TIMEOUT)");
    }
    return statement;
}

// Readies a kept statement for its next run whatever the outcome of this one: the cursor closed
// (a driver refuses to execute a statement with an open one) and the parameters unbound (they
// point into this run's storage).
struct CloseAfterRun {
    SQLHSTMT statement;
    ~CloseAfterRun() {
        SQLFreeStmt(statement, SQL_CLOSE);
        SQLFreeStmt(statement, SQL_RESET_PARAMS);
    }
};

long long Finish(SQLHSTMT statement, SQLRETURN rc, const char* call, ResultSet* result) {
    // An update that changes no row answers SQL_NO_DATA.
    if (rc != SQL_NO_DATA) Check(rc, statement, call);
    if (result == nullptr) {
        SQLLEN changed = 0;
        if (rc != SQL_NO_DATA) Check(SQLRowCount(statement, &changed), statement, "SQLRowCount");
        return changed < 0 ? 0 : changed;
    }
    ReadRows(statement, *result);
    return 0;
}

long long RunOdbcOnce(Connection& connection, OdbcStatements& kept, const std::string& sql,
                      const Params& params, ResultSet* result) {
    const BoundSql bound = BindParameters(sql, params, Placeholder::Question);
    const SQLHDBC handle = Handle(connection.session());
    std::vector<Slot> slots(bound.values.size());
    const auto bind = [&](SQLHSTMT statement) {
        for (std::size_t i = 0; i < slots.size(); ++i) {
            Bind(statement, static_cast<SQLUSMALLINT>(i + 1), slots[i], *bound.values[i]);
        }
    };
    std::u16string text = Utf16(bound.text);
    auto* const wide = reinterpret_cast<SQLWCHAR*>(text.data());
    const auto length = static_cast<SQLINTEGER>(text.size());

    const std::string key = KeyOf(bound);
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (const OdbcStatement* found = kept.Find(key)) {
        statement = found->get();
    } else if (kept.RanBefore(key)) {
        OdbcStatement prepared = NewStatement(handle, connection.Limits().statement);
        Check(SQLPrepareW(prepared.get(), wide, length), prepared.get(), "SQLPrepare");
        statement = prepared.get();
        kept.Add(key, std::move(prepared));
    } else {
        const OdbcStatement once = NewStatement(handle, connection.Limits().statement);
        bind(once.get());
        const long long changed =
            Finish(once.get(), SQLExecDirectW(once.get(), wide, length), "SQLExecDirect", result);
        kept.RanOnce(key);
        return changed;
    }
    const CloseAfterRun close{statement};
    bind(statement);
    return Finish(statement, SQLExecute(statement), "SQLExecute", result);
}

class OdbcBackend final : public SessionBackend {
  public:
    long long Run(Connection& connection, const std::string& sql, const Params& params,
                  ResultSet* result) override {
        if (connection.Dropped()) throw DbError(connection.DroppedReason());
        try {
            return RunOdbcOnce(connection, kept_, sql, params, result);
        } catch (const TimeoutError& e) {
            // The driver gave up waiting; what the server still does with the statement is
            // unknown.
            connection.Drop(StatementTimeoutText(connection.Limits()));
            throw TimeoutError(e.Message() + " (" + StatementTimeoutText(connection.Limits()) +
                               ")");
        }
    }

    // ODBC has no call that tells whether a session still answers: the probe runs.
    bool Answers(Connection& connection, const std::string& probe) override {
        ResultSet rows;
        Run(connection, probe, {}, &rows);
        return rows.rows == 1;
    }

    // A session runs in autocommit.
    bool InTransaction(Connection&) override { return false; }

    // The names as the Oracle and SQL Server schemas have them (NamenInHoofdletters).
    std::string AsSent(const std::string& sql) const override { return NamenInHoofdletters(sql); }

  private:
    OdbcStatements kept_;  // freed with the backend, before the session closes
};

class OdbcFactory final : public EngineFactory {
  public:
    const soci::backend_factory& Soci() const override { return *soci::factory_odbc(); }

    std::string LimitParameters(const TimeLimits& limits) const override {
        if (limits.connect.count() <= 0) return {};
        // Connection attributes the driver manager (unixODBC) sets before the driver logs on:
        // the login timeout must be in place before the connect, which SOCI makes at once.
        std::string attributes = "SQL_ATTR_LOGIN_TIMEOUT=" + std::to_string(limits.connect.count());
        if (limits.statement.count() > 0) {
            attributes +=
                ";SQL_ATTR_CONNECTION_TIMEOUT=" + std::to_string(limits.statement.count());
        }
        return ";DMConnAttr={" + attributes + "}";
    }

    std::unique_ptr<SessionBackend> Attach(Connection&) const override {
        return std::make_unique<OdbcBackend>();
    }

    [[noreturn]] void ThrowLogonFailure(const std::string& connectString,
                                        const TimeLimits& limits) const override {
        try {
            throw;
        } catch (const soci::odbc_soci_error& e) {
            // The driver's own text; the state is kept apart.
            const std::string state =
                SqlStateText(reinterpret_cast<const char*>(e.odbc_error_code()), 5);
            std::string message = RemoveCredentials(
                reinterpret_cast<const char*>(e.odbc_error_message()), connectString);
            if (state == "HYT00" || state == "HYT01") {
                throw TimeoutError(message + " " + ConnectTimeoutText(limits), {}, {}, state);
            }
            throw DbError(std::move(message), {}, {}, state);
        } catch (...) {
            EngineFactory::ThrowLogonFailure(connectString, limits);
        }
    }
};

}  // namespace

const EngineFactory& OdbcEngine() {
    static const OdbcFactory factory{};
    return factory;
}

}  // namespace zr::db
