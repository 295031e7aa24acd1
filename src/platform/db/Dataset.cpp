/*
 * Runs a query and holds its whole result in memory, from which fields are read by name or index.
 * Open fills the column names and one flat list of cells, row after row, and FieldAt finds a cell
 * from the current row and the column. Both lookups require an open dataset and throw DbError
 * otherwise.
 */
#include "platform/db/Dataset.h"

#include "platform/db/QueryRunner.h"
#include "platform/text/AsciiCase.h"

namespace zr::db {

namespace {

const Value kNull{};

}  // namespace

void Dataset::Open(const std::string& sql, const Params& params) {
    // Closing first means that a failed query leaves the dataset closed, not showing the previous
    // rows.
    Close();
    // Stored before the connection test, so that the error below can name the statement.
    sql_ = connection_ != nullptr ? connection_->AsSent(sql) : sql;
    if (connection_ == nullptr) throw DbError("no database connection", name_, sql_);
    // The buffers of the previous result are reused, which spares an allocation per row.
    ResultSet result{std::move(names_), std::move(cells_), 0};
    // clear() empties the vectors but keeps their capacity.
    result.names.clear();
    result.cells.clear();
    try {
        Run(*connection_, sql_, params, &result);
    } catch (const DbError& e) {
        connection_->CountFailedStatement();
        throw DbError(connection_->WithoutCredentials(e.Message()), name_, sql_);
    }
    names_ = std::move(result.names);
    cells_ = std::move(result.cells);
    rowCount_ = result.rows;
    row_ = 0;
    active_ = true;
}

void Dataset::Close() {
    active_ = false;
    names_.clear();
    cells_.clear();
    rowCount_ = 0;
    row_ = 0;
}

std::size_t Dataset::IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        // The first match wins when two columns share a name; the later one is reachable by index.
        if (EqualsIgnoringCase(names_[i], name)) return i;
    }
    return std::string::npos;
}

bool Dataset::HasField(std::string_view name) const {
    return IndexOf(name) != std::string::npos;
}

Field Dataset::FieldAt(std::size_t column) const {
    // An empty result still has its columns, and they read as null.
    if (rowCount_ == 0) return Field(kNull, names_[column]);
    // Past the end, the last row stays current. With 3 columns, row 2 and column 1 are cell 2 * 3
    // + 1 = 7.
    const std::size_t row = row_ < rowCount_ ? row_ : rowCount_ - 1;
    return Field(cells_[row * names_.size() + column], names_[column]);
}

Field Dataset::FieldByName(std::string_view name) const {
    if (!active_) throw DbError("dataset is not open", name_, {});
    const std::size_t index = IndexOf(name);
    if (index == std::string::npos) {
        throw DbError("field '" + std::string(name) + "' not found", name_, {});
    }
    return FieldAt(index);
}

Field Dataset::Fields(std::size_t index) const {
    if (!active_) throw DbError("dataset is not open", name_, {});
    if (index >= names_.size()) {
        throw DbError("field index " + std::to_string(index) + " out of range", name_, {});
    }
    return FieldAt(index);
}

}  // namespace zr::db
