#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Dataset is the unit callers include; the types it works with come along.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/QuotedStr.h"
#include "platform/db/TabelnaamKleineLetters.h"
#include "platform/db/Value.h"

namespace zr::db {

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
    // The current row's number from 0; RecordCount() once past the end.
    std::size_t RecNo() const { return row_; }
    // Positions on row `row` as RecNo() numbers it; a number past the last row gives Eof.
    void MoveTo(std::size_t row) { row_ = row < rowCount_ ? row : rowCount_; }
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

}  // namespace zr::db
