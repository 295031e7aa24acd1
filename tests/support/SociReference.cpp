/*
 * Runs one SQL text directly through SOCI and returns its rows, or the number of affected rows, in
 * the project's own types. RunThroughSoci numbers the placeholders, RunOnce binds a Slot per value
 * and executes, and ReadRows with ReadColumn turn the rows into Values. Failures while running or
 * reading come out as DbError.
 */
#include "support/SociReference.h"

#include <soci/soci.h>

#include <ctime>
#include <limits>

#include "platform/db/SqlParameters.h"

namespace zr::test {

using namespace zr::db;

namespace {

// Storage for one bound value; SOCI keeps references to it until the statement has run.
struct Slot {
    std::string text;
    long long integer = 0;
    double number = 0.0;
    std::tm date{};
    soci::indicator indicator = soci::i_ok;
};

// Copies the value into the slot first, because SOCI is handed references. The slot must therefore
// stay at its address until the statement has executed.
void Bind(soci::statement& statement, Slot& slot, const Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        slot.text = *text;
        statement.exchange(soci::use(slot.text, slot.indicator));
    } else if (const auto* integer = std::get_if<long long>(&value)) {
        slot.integer = *integer;
        statement.exchange(soci::use(slot.integer, slot.indicator));
    } else if (const auto* number = std::get_if<double>(&value)) {
        slot.number = *number;
        statement.exchange(soci::use(slot.number, slot.indicator));
    } else if (const auto* date = std::get_if<DateTime>(&value)) {
        slot.date = ToTm(*date);
        statement.exchange(soci::use(slot.date, slot.indicator));
    } else {
        // A null still needs some typed variable to bind; the empty text serves, and the indicator
        // makes SOCI ignore its content.
        slot.indicator = soci::i_null;
        statement.exchange(soci::use(slot.text, slot.indicator));
    }
}

Value ReadColumn(const soci::row& row, std::size_t column, soci::data_type type) {
    if (row.get_indicator(column) == soci::i_null) return std::monostate{};
    switch (type) {
        case soci::dt_string:
        case soci::dt_xml:
            return row.get<std::string>(column);
        case soci::dt_double:
            return row.get<double>(column);
        case soci::dt_integer:
            return static_cast<long long>(row.get<int>(column));
        case soci::dt_long_long:
            return row.get<long long>(column);
        case soci::dt_unsigned_long_long: {
            const unsigned long long value = row.get<unsigned long long>(column);
            // Values up to 9223372036854775807 stay integers. One more no longer fits a long long
            // and becomes a double, which gives up exactness but keeps the sign and size.
            if (value > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
                return static_cast<double>(value);
            }
            return static_cast<long long>(value);
        }
        case soci::dt_date:
            try {
                return FromTm(row.get<std::tm>(column));
            } catch (const std::invalid_argument&) {
                throw DbError("column " + row.get_properties(column).get_name() +
                              " holds a date outside 0001-9999");
            }
        case soci::dt_blob:
            // Leaves the switch for the throw below, so a blob is refused by name and not read as
            // empty.
            break;
    }
    throw DbError("column " + row.get_properties(column).get_name() +
                  " has a type that cannot be read as a value");
}

// Names are replaced, but cells and rows are added to, so the caller should pass an empty result.
// Cells lie row after row: with 3 columns, column 1 of row 2 is cell 7, counting from zero.
void ReadRows(soci::statement& statement, soci::row& row, bool gotData, ResultSet& result) {
    const std::size_t columns = row.size();
    std::vector<soci::data_type> types;
    types.reserve(columns);
    result.names.clear();
    for (std::size_t c = 0; c < columns; ++c) {
        const soci::column_properties& properties = row.get_properties(c);
        result.names.push_back(properties.get_name());
        types.push_back(properties.get_data_type());
    }
    if (columns == 0) return;
    // Execute has already fetched the first row, so that row is read before the first fetch;
    // fetching first would lose it.
    for (bool more = gotData; more; more = statement.fetch()) {
        for (std::size_t c = 0; c < columns; ++c) {
            result.cells.push_back(ReadColumn(row, c, types[c]));
        }
        ++result.rows;
    }
}

}  // namespace

namespace {

long long RunOnce(soci::session& session, const BoundSql& bound, ResultSet* result) {
    // Created at full size and before the statement: the bound references stay valid because the
    // vector never grows and is destroyed after the statement.
    std::vector<Slot> slots(bound.values.size());
    soci::row row;
    soci::statement statement(session);
    // Without a result there is no row to fill, and the affected count is returned instead.
    if (result != nullptr) statement.exchange(soci::into(row));
    for (std::size_t i = 0; i < slots.size(); ++i) Bind(statement, slots[i], *bound.values[i]);
    statement.alloc();
    // A one-time query runs in a single round trip on PostgreSQL (no server-side prepare).
    statement.prepare(bound.text, soci::details::st_one_time_query);
    statement.define_and_bind();
    // The argument asks SOCI to fetch the first row along with the execution; the return value
    // tells whether there was one.
    const bool gotData = statement.execute(true);
    if (result == nullptr) return statement.get_affected_rows();
    ReadRows(statement, row, gotData, *result);
    return 0;
}

}  // namespace

long long RunThroughSoci(Connection& connection, const std::string& sql, const Params& params,
                         ResultSet* result) {
    // Stands outside the try, so an error in matching parameters to the text passes on
    // unconverted.
    const BoundSql bound = BindParameters(sql, params, Placeholder::Numbered);
    try {
        return RunOnce(connection.session(), bound, result);
    } catch (const soci::soci_error& e) {
        throw DbError(e.get_error_message());
    } catch (const DbError&) {
        // Passes on the errors from ReadColumn as they are; the handler below is for other
        // exceptions, such as a failed conversion.
        throw;
    } catch (const std::exception& e) {
        throw DbError(e.what());
    }
}

}  // namespace zr::test
