#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/db/DateTime.h"

namespace soci {
class session;
}

namespace zr::db {

// A database failure; the message names the dataset and the query, never credentials.
class DbError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A column value that cannot be converted to the requested type (an integer read of "abc").
class ConversionError : public DbError {
  public:
    using DbError::DbError;
};

enum class Engine { Sqlite, Postgres, Odbc };

// Null is std::monostate.
using Value = std::variant<std::monostate, std::string, long long, double, DateTime>;

// A named query parameter; the SQL text refers to it as :name.
struct Param {
    std::string name;
    Value value;
};
using Params = std::vector<Param>;

// One open database session. Owned by the data module; datasets borrow it.
class Connection {
    struct OpenToken {
        explicit OpenToken() = default;
    };

  public:
    // Opens the session; throws DbError with the driver's message (credentials removed).
    static std::unique_ptr<Connection> Open(Engine engine, const std::string& connectString);
    // For Open only (the token cannot be made elsewhere).
    Connection(OpenToken, Engine engine, std::unique_ptr<soci::session> session,
               std::string connectString);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Engine engine() const { return engine_; }
    soci::session& session() { return *session_; }

    // PostgreSQL kinds: the first table name after "from" is sent in lower case and line breaks
    // become blanks before a query runs.
    void SetLowerCaseTableNames(bool on) { lowerCaseTableNames_ = on; }
    bool LowerCaseTableNames() const { return lowerCaseTableNames_; }

    // Runs a statement without result rows (insert, update); returns the rows it changed.
    // Throws DbError (database message and statement text).
    long long Execute(const std::string& sql, const Params& params = {});

    // The message with this connection's user name and password taken out.
    std::string WithoutCredentials(std::string_view message) const;

  private:
    Engine engine_;
    std::unique_ptr<soci::session> session_;
    std::string connectString_;  // kept only to take its credentials out of driver messages
    bool lowerCaseTableNames_ = false;
};

// The lower-case-table-name rewrite applied on PostgreSQL connections.
std::string TabelnaamKleineLetters(std::string sql);

// Reading rules of a NULL column: "" as text, 0 as integer or number, the date 0 as date-time.
class Field {
  public:
    Field(const Value& value, std::string_view name) : value_(&value), name_(name) {}
    bool IsNull() const { return std::holds_alternative<std::monostate>(*value_); }
    // Numbers in the shortest general form with ".", dates as yyyy-mm-dd hh:nn:ss.
    std::string AsString() const;
    long long AsInteger() const;  // throws ConversionError for text that is no integer
    double AsFloat() const;       // throws ConversionError for text that is no number
    DateTime AsDateTime() const;  // throws ConversionError for text that is no date
    const Value& AsVariant() const { return *value_; }

  private:
    const Value* value_;
    std::string_view name_;
};

// A buffered result set: Open runs the query and keeps every row in memory, positioned on the
// first. Column names are matched without regard to case.
class Dataset {
  public:
    explicit Dataset(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    void Attach(Connection* connection) { connection_ = connection; }
    bool Attached() const { return connection_ != nullptr; }

    // Closes, runs the query with its parameters and positions on the first row. Throws DbError
    // (message: dataset name, database message, query text) and stays closed on failure.
    void Open(const std::string& sql, const Params& params = {});
    void Close();
    bool Active() const { return active_; }
    // The text last given to Open, as sent (after the table-name rewrite where that applies).
    const std::string& Sql() const { return sql_; }

    void First() { row_ = 0; }
    void Next() {
        if (row_ < rowCount_) ++row_;
    }
    // Positions on the last row (Eof stays false unless the set is empty).
    void Last() { row_ = rowCount_ == 0 ? 0 : rowCount_ - 1; }
    bool Eof() const { return row_ >= rowCount_; }
    bool Bof() const { return row_ == 0; }
    bool IsEmpty() const { return rowCount_ == 0; }
    std::size_t RecordCount() const { return rowCount_; }

    const std::vector<std::string>& FieldNames() const { return names_; }
    bool HasField(std::string_view name) const;
    // The column of the current row. Past the end the last row stays current, and an open set
    // without rows reads every column as NULL. Throws DbError when the column does not exist or
    // the dataset is not open.
    Field FieldByName(std::string_view name) const;
    Field Fields(std::size_t index) const;

  private:
    std::size_t IndexOf(std::string_view name) const;  // npos when absent
    Field FieldAt(std::size_t column) const;

    std::string name_;
    Connection* connection_ = nullptr;
    std::string sql_;
    bool active_ = false;
    std::vector<std::string> names_;
    std::vector<Value> cells_;  // row-major, names_.size() per row
    std::size_t rowCount_ = 0;
    std::size_t row_ = 0;
};

// The one literal quoter, for the rare value that cannot be a bound parameter:
// single quotes around, embedded quotes doubled.
std::string QuotedStr(std::string_view text);

}  // namespace zr::db
