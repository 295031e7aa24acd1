/*
 * Converts between a day count from 1899-12-30, calendar fields, text and std::tm. Encoding checks
 * the fields, turns the date into days since 1970-01-01, shifts that by kEpochOffset and lets
 * Combine add the time as a fraction. Decoding runs the same path backwards through Split and
 * CivilFromDays, and both FormatDateTime and ToTm build on it. Today and Now read the local clock
 * and go through FromTm. EncodeDate and ParseSqlDateTime answer a bad date with nullopt, whereas
 * EncodeDateTime throws.
 */
#include "platform/db/DateTime.h"

#include "platform/text/AsciiCase.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <stdexcept>

namespace zr {

namespace {

constexpr long long kMsPerDay = 86'400'000;
// 1899-12-30 counted from 1970-01-01.
constexpr long long kEpochOffset = -25'569;

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month indexes the table directly, so it must already be known to lie in 1 to 12.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil algorithm).
long long DaysFromCivil(int y, int m, int d) {
    // Years are counted from March, which puts the leap day at the end; January and February
    // therefore belong to the year before.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // Day of the March-based year, from 0. For 2024-03-01 it is 0, doe becomes 24 * 365 + 6 =
    // 8766, and the result is 5 * 146097 + 8766 - 719468 = 19783.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    // Division truncates toward zero, so a negative day is shifted first to land in the era below
    // it.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted with the previous year and get their calendar year back
    // here.
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// The month is tested before DaysInMonth runs, because that call indexes its table with it.
bool ValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

// Negative values keep the time of day as a positive fraction, so -1.25 is 1899-12-29 06:00.
double Combine(long long dayNumber, long long msOfDay) {
    const double time = static_cast<double>(msOfDay) / static_cast<double>(kMsPerDay);
    const double day = static_cast<double>(dayNumber);
    return dayNumber < 0 ? day - time : day + time;
}

// Splits a value into its day number and the milliseconds of its time of day.
void Split(DateTime value, long long& dayNumber, long long& msOfDay) {
    // Truncating toward zero mirrors Combine: -1.25 gives day -1 and a fraction of 0.25, which is
    // 21,600,000 ms.
    const double whole = std::trunc(value.days);
    dayNumber = static_cast<long long>(whole);
    msOfDay = std::llround(std::fabs(value.days - whole) * static_cast<double>(kMsPerDay));
    // Rounding to whole milliseconds can fill the day: 1.9999999999 first gives day 1 with
    // 86,400,000 ms and is carried to day 2 at 00:00.
    if (msOfDay >= kMsPerDay) {
        msOfDay -= kMsPerDay;
        dayNumber += value.days < 0 ? -1 : 1;
    }
}

// Pads with zeros on the left up to the width; a longer number is written in full.
void AppendNumber(std::string& out, int value, int width) {
    char buffer[16];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    for (int pad = width - static_cast<int>(end - buffer); pad > 0; --pad) out += '0';
    out.append(buffer, end);
}

// Reads exactly `count` digits and moves `at` past them on success; on failure `at` stays put,
// though `value` may already have changed. `at` must not exceed the text's size, or the unsigned
// subtraction wraps around.
bool ReadDigits(std::string_view text, std::size_t& at, std::size_t count, int& value) {
    if (text.size() - at < count) return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    at += count;
    return true;
}

}  // namespace

// 2009-01-31 is day 14275 from 1970-01-01; subtracting the negative offset gives 39844.
std::optional<DateTime> EncodeDate(int year, int month, int day) {
    if (!ValidDate(year, month, day)) return std::nullopt;
    return DateTime{static_cast<double>(DaysFromCivil(year, month, day) - kEpochOffset)};
}

DateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second) {
    if (!ValidDate(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59) {
        throw std::invalid_argument("invalid date or time");
    }
    const long long ms = ((hour * 60LL + minute) * 60LL + second) * 1000LL;
    return DateTime{Combine(DaysFromCivil(year, month, day) - kEpochOffset, ms)};
}

void DecodeDateTime(DateTime value, int& year, int& month, int& day, int& hour, int& minute,
                    int& second) {
    long long dayNumber = 0;
    long long ms = 0;
    Split(value, dayNumber, ms);
    CivilFromDays(dayNumber + kEpochOffset, year, month, day);
    // Milliseconds are dropped, not rounded, so 23:59:59.900 decodes as 23:59:59 and cannot spill
    // into the next day.
    const long long seconds = ms / 1000;
    hour = static_cast<int>(seconds / 3600);
    minute = static_cast<int>(seconds / 60 % 60);
    second = static_cast<int>(seconds % 60);
}

namespace {

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    // localtime_r fills this local struct instead of a buffer shared between threads.
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace

DateTime Today() {
    std::tm local = LocalNow();
    // Clearing the time before encoding yields a whole number of days, equal to what EncodeDate
    // gives for the same date.
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    return FromTm(local);
}

DateTime Now() {
    return FromTm(LocalNow());
}

std::string FormatDateTime(std::string_view pattern, DateTime value) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    DecodeDateTime(value, year, month, day, hour, minute, second);
    std::string out;
    out.reserve(pattern.size() + 4);
    enum Part { Year, Year2, Month, Day, Hour, Minute, Second };
    static constexpr struct {
        std::string_view token;
        // The search takes the first token that matches, so "yyyy" has to stand before "yy".
        Part part;
    } kTokens[] = {{"yyyy", Year}, {"yy", Year2},  {"mm", Month}, {"dd", Day},
                   {"hh", Hour},   {"nn", Minute}, {"ss", Second}};
    // Indexed by Part, so the order must follow the enum.
    const int values[] = {year, year % 100, month, day, hour, minute, second};
    // "mm" right after an hour means minutes, as in "hh:mm".
    bool afterHour = false;
    for (std::size_t i = 0; i < pattern.size();) {
        const auto* token =
            std::find_if(std::begin(kTokens), std::end(kTokens),
                         [&](const auto& t) { return MatchesIgnoringCaseAt(pattern, i, t.token); });
        if (token != std::end(kTokens)) {
            // Separators leave afterHour set and the next token decides it anew: "hh:mm" ends in
            // minutes, but in "hh:nn mm" the last part is the month.
            const Part part = token->part == Month && afterHour ? Minute : token->part;
            AppendNumber(out, values[part], part == Year ? 4 : 2);
            afterHour = part == Hour;
            i += token->token.size();
        } else if (pattern[i] == '"' || pattern[i] == '\'') {
            // Quoted text is copied without its quotes and without looking for tokens; when the
            // closing quote is absent, it runs to the end of the pattern.
            const std::size_t close = pattern.find(pattern[i], i + 1);
            const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
            out.append(pattern.substr(i + 1, end - i - 1));
            i = close == std::string_view::npos ? end : close + 1;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

std::optional<DateTime> ParseSqlDateTime(std::string_view text) {
    std::size_t at = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, fraction = 0;
    // Each bounds test comes before the read that advances `at`, so short text ends in nullopt
    // instead of a read past the end.
    if (!ReadDigits(text, at, 4, year) || at >= text.size() || text[at++] != '-' ||
        !ReadDigits(text, at, 2, month) || at >= text.size() || text[at++] != '-' ||
        !ReadDigits(text, at, 2, day)) {
        return std::nullopt;
    }
    if (!ValidDate(year, month, day)) return std::nullopt;
    long long ms = 0;
    // A date alone leaves ms at 0, which is midnight; once a time follows, its seconds are
    // required.
    if (at < text.size()) {
        if (text[at] != ' ' && text[at] != 'T') return std::nullopt;
        ++at;
        if (!ReadDigits(text, at, 2, hour) || at >= text.size() || text[at++] != ':' ||
            !ReadDigits(text, at, 2, minute) || at >= text.size() || text[at++] != ':' ||
            !ReadDigits(text, at, 2, second) || hour > 23 || minute > 59 || second > 59) {
            return std::nullopt;
        }
        if (at < text.size()) {
            if (text[at++] != '.') return std::nullopt;
            // Milliseconds are kept; further digits only have to be digits.
            const std::size_t start = at;
            // The weight falls 100, 10, 1 and then 0, so ".5" adds 500 ms and ".1239" adds 123,
            // with the fourth digit counting for nothing.
            int scale = 100;
            for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
                fraction += (text[at] - '0') * scale;
                scale /= 10;
            }
            // Rejects a point without digits as well as anything after the fraction, such as a
            // zone suffix.
            if (at == start || at != text.size()) return std::nullopt;
        }
        ms = ((hour * 60LL + minute) * 60LL + second) * 1000LL + fraction;
    }
    return DateTime{Combine(DaysFromCivil(year, month, day) - kEpochOffset, ms)};
}

std::tm ToTm(DateTime value) {
    std::tm tm{};
    // The fields briefly hold the full year and a month from 1; the next lines bring them to the
    // std::tm conventions of years since 1900 and months from 0.
    DecodeDateTime(value, tm.tm_year, tm.tm_mon, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // A negative value leaves it to mktime to work out whether daylight saving time applies.
    tm.tm_isdst = -1;
    return tm;
}

// The weekday, day of the year and daylight saving flag are ignored; fields out of range are not
// normalised but make EncodeDateTime throw.
DateTime FromTm(const std::tm& tm) {
    return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                          tm.tm_sec);
}

}  // namespace zr
