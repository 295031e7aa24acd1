#include "platform/db/PgValues.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "platform/db/DbError.h"

namespace zr::db {

namespace {

// The type oids of pg_type, grouped as the service has always read them.
PgColumn KnownColumn(unsigned oid, bool& known) {
    known = true;
    switch (oid) {
        case 25:    // text
        case 1043:  // varchar
        case 2275:  // cstring
        case 18:    // char
        case 19:    // name
        case 1042:  // bpchar
        case 142:   // xml
        case 114:   // json
        case 17:    // bytea
        case 2950:  // uuid
            return PgColumn::Text;
        case 702:   // abstime
        case 703:   // reltime
        case 1082:  // date
        case 1083:  // time
        case 1114:  // timestamp
        case 1184:  // timestamptz
        case 1266:  // timetz
            return PgColumn::Date;
        case 700:   // float4
        case 701:   // float8
        case 1700:  // numeric
            return PgColumn::Number;
        case 16:  // bool, as 1 or 0
        case 21:  // int2
        case 23:  // int4
        case 26:  // oid
            return PgColumn::Integer;
        case 20:  // int8
            return PgColumn::BigInteger;
        default:
            known = false;
            return PgColumn::Text;
    }
}

[[noreturn]] void CannotConvert() {
    throw DbError("Cannot convert data.");
}

// A whole number in the range of T; "t" and "f" (booleans) read as 1 and 0.
template <typename T>
long long ReadWhole(const char* text) {
    long long value = 0;
    const char* const end = text + std::strlen(text);
    const auto [last, ec] = std::from_chars(text, end, value);
    if (ec == std::errc() && last == end && last != text &&
        value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max()) {
        return value;
    }
    if (std::strcmp(text, "t") == 0) return 1;
    if (std::strcmp(text, "f") == 0) return 0;
    CannotConvert();
}

double ReadNumber(const char* text) {
    double value = 0.0;
    const char* const end = text + std::strlen(text);
    const auto [last, ec] = std::from_chars(text, end, value);
    // Out of range reads as infinity or zero, as strtod gives it.
    if ((ec == std::errc() || ec == std::errc::result_out_of_range) && last == end &&
        last != text) {
        if (ec == std::errc()) return value;
        return std::strtod(text, nullptr);
    }
    throw DbError(std::string("Cannot convert data: string \"") + text + "\" is not a number.");
}

// One number of a date or time and the separator after it.
int DatePart(const char*& from, char*& end) {
    const long value = std::strtol(from, &end, 10);
    if (end == from) throw DbError("Cannot parse date/time field component.");
    if (value < 0) throw DbError("Negative date/time field component.");
    if (value > INT_MAX) throw DbError("Out of range date/time field component.");
    from = end + 1;
    return static_cast<int>(value);
}

// "Y-M-D", "Y-M-D h:m:s" (anything after the seconds ignored) or "h:m:s" on 1900-01-01;
// out-of-range fields carry over as in timegm (24:00:00 is the next day's midnight).
DateTime ReadDate(const char* text) {
    const char* from = text;
    char* end = nullptr;
    int year = 1900, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    const int a = DatePart(from, end);
    const char separator = *end;
    const int b = DatePart(from, end);
    const int c = DatePart(from, end);
    if (*end == ' ') {
        year = a;
        month = b;
        day = c;
        hour = DatePart(from, end);
        minute = DatePart(from, end);
        second = DatePart(from, end);
    } else if (separator == '-') {
        year = a;
        month = b;
        day = c;
    } else {
        hour = a;
        minute = b;
        second = c;
    }
    std::tm tm{};
    tm.tm_isdst = -1;
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    timegm(&tm);
    return FromTm(tm);
}

}  // namespace

PgColumn PgColumnOf(unsigned oid, bool variableText, int position, const char* name) {
    bool known = false;
    const PgColumn column = KnownColumn(oid, known);
    if (known || variableText) return column;
    throw DbError("unknown data type with typelem: " + std::to_string(oid) +
                  " for colNum: " + std::to_string(position) + " with name: " + name);
}

Value PgRead(const char* text, PgColumn column, const std::string& columnName) {
    switch (column) {
        case PgColumn::Text:
            return std::string(text);
        case PgColumn::Number:
            return ReadNumber(text);
        case PgColumn::Integer:
            return ReadWhole<int>(text);
        case PgColumn::BigInteger:
            return ReadWhole<long long>(text);
        case PgColumn::Date:
            try {
                return ReadDate(text);
            } catch (const std::invalid_argument&) {
                throw DbError("column " + columnName + " holds a date outside 0001-9999");
            }
    }
    return std::string(text);
}

std::optional<std::string> PgParameterText(const Value& value) {
    char buffer[80];
    if (const auto* text = std::get_if<std::string>(&value)) {
        // The server reads a parameter up to its first NUL.
        return std::string(text->c_str());
    }
    if (const auto* integer = std::get_if<long long>(&value)) {
        const auto [last, ec] = std::to_chars(buffer, buffer + sizeof buffer, *integer);
        (void)ec;
        return std::string(buffer, last);
    }
    if (const auto* number = std::get_if<double>(&value)) {
        // Twenty digits: more than a double holds, so the server reads back the same number.
        std::snprintf(buffer, sizeof buffer, "%.20g", *number);
        // A locale with a decimal comma would have written one.
        if (char* comma = std::strchr(buffer, ',')) *comma = '.';
        return std::string(buffer);
    }
    if (const auto* date = std::get_if<DateTime>(&value)) {
        const std::tm tm = ToTm(*date);
        std::snprintf(buffer, sizeof buffer, "%d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                      tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
        return std::string(buffer);
    }
    return std::nullopt;
}

}  // namespace zr::db
