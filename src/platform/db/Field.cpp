/*
 * Reads one column value as text, integer, floating point or date-time, whatever type it is stored
 * as. The numeric and date readers answer NULL first, then convert stored types directly, and
 * finally parse text with surrounding blanks removed. What cannot be converted goes to Fail, which
 * throws a ConversionError naming the field. A Field holds a pointer to its value and a view of
 * its name, so both must outlive it.
 */
#include "platform/db/Field.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace zr::db {

namespace {

// Shortest general form with at most 15 significant digits and "." as separator; an exponent
// is written as E-5 or E20.
std::string FormatNumber(double value) {
    // Also catches negative zero, which would otherwise be written as "-0".
    if (value == 0.0) return "0";
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    if (ec != std::errc()) return "0";
    std::string text(buffer, end);
    const std::size_t e = text.find('e');
    if (e == std::string::npos) return text;
    // Rebuilds the exponent without plus sign or leading zeros: "1e+20" becomes "1E20" and "1e-05"
    // becomes "1E-5".
    std::string out = text.substr(0, e) + "E";
    std::size_t i = e + 1;
    if (text[i] == '-') out += '-';
    if (text[i] == '-' || text[i] == '+') ++i;
    while (i + 1 < text.size() && text[i] == '0') ++i;
    return out + text.substr(i);
}

// Being noreturn, it can end a function that returns a value without a return statement after it.
[[noreturn]] void Fail(std::string_view text, std::string_view kind, std::string_view field) {
    throw ConversionError("'" + std::string(text) + "' is not a valid " + std::string(kind) +
                          " value for field '" + std::string(field) + "'");
}

// Control characters count as blanks too. The cast keeps bytes of 0x80 and up, as in UTF-8 text,
// from comparing as negative and being trimmed.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

std::string Field::AsString() const {
    struct {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(const std::string& text) const { return text; }
        std::string operator()(long long integer) const { return std::to_string(integer); }
        std::string operator()(double number) const { return FormatNumber(number); }
        // The time is written even at midnight, as in "2009-01-31 00:00:00".
        std::string operator()(DateTime date) const {
            return FormatDateTime("yyyy-mm-dd hh:nn:ss", date);
        }
    } visitor;
    return std::visit(visitor, *value_);
}

long long Field::AsInteger() const {
    if (IsNull()) return 0;
    if (const auto* integer = std::get_if<long long>(value_)) return *integer;
    if (const auto* number = std::get_if<double>(value_)) {
        // Round half to even, as the number columns of Oracle (read as floating point) expect.
        const double rounded = std::nearbyint(*number);
        // Casting a double outside the range of long long is undefined, so the limit sits just
        // below 2^63, about 9.22e18. Infinity and NaN are refused here as well.
        if (!std::isfinite(rounded) || std::fabs(rounded) >= 9.2e18) {
            Fail(FormatNumber(*number), "integer", name_);
        }
        return static_cast<long long>(rounded);
    }
    if (const auto* text = std::get_if<std::string>(value_)) {
        const std::string_view digits = TrimBlanks(*text);
        long long result = 0;
        const char* first = digits.data();
        const char* last = digits.data() + digits.size();
        // from_chars does not accept a leading plus sign.
        if (first != last && *first == '+') ++first;
        const auto [end, ec] = std::from_chars(first, last, result);
        // The whole text must be used up: "12.5" stops at the point and fails, and a number too
        // large is reported through ec.
        if (digits.empty() || ec != std::errc() || end != last) Fail(*text, "integer", name_);
        return result;
    }
    // A date-time ends up here, as it has no integer reading.
    Fail(AsString(), "integer", name_);
}

double Field::AsFloat() const {
    if (IsNull()) return 0.0;
    if (const auto* integer = std::get_if<long long>(value_)) return static_cast<double>(*integer);
    if (const auto* number = std::get_if<double>(value_)) return *number;
    if (const auto* date = std::get_if<DateTime>(value_)) return date->days;
    // The other alternatives have returned by now, so the value must be text.
    const std::string& text = std::get<std::string>(*value_);
    const std::string_view digits = TrimBlanks(text);
    double result = 0.0;
    const char* first = digits.data();
    const char* last = digits.data() + digits.size();
    if (first != last && *first == '+') ++first;
    // from_chars ignores the locale, so "1.5" is read and "1,5" fails at the comma.
    const auto [end, ec] = std::from_chars(first, last, result, std::chars_format::general);
    if (digits.empty() || ec != std::errc() || end != last) Fail(text, "floating point", name_);
    return result;
}

DateTime Field::AsDateTime() const {
    if (IsNull()) return DateTime{};
    if (const auto* date = std::get_if<DateTime>(value_)) return *date;
    // Plain numbers count as days since 1899-12-30: 39844 is 2009-01-31.
    if (const auto* integer = std::get_if<long long>(value_)) {
        return DateTime{static_cast<double>(*integer)};
    }
    if (const auto* number = std::get_if<double>(value_)) return DateTime{*number};
    const std::string& text = std::get<std::string>(*value_);
    if (const auto date = ParseSqlDateTime(TrimBlanks(text))) return *date;
    Fail(text, "date and time", name_);
}

}  // namespace zr::db
