#pragma once

#include <compare>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace zr {

// A date-time as days since 1899-12-30 00:00; the fraction is the time of day. 0 means "no date".
struct DateTime {
    double days = 0.0;
    auto operator<=>(const DateTime&) const = default;
    bool IsZero() const { return days == 0.0; }
};

// The calendar date, or nullopt when it does not exist (month 13, 30 February, year 0).
std::optional<DateTime> EncodeDate(int year, int month, int day);
DateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second);
void DecodeDateTime(DateTime value, int& year, int& month, int& day, int& hour, int& minute,
                    int& second);

DateTime Today();  // local date, no time part
DateTime Now();    // local date and time, whole seconds

// Formats with the patterns the service uses: yyyy, mm, dd, hh, nn, ss; every other
// character is copied. FormatDateTime("yyyy-mm-dd", v) gives "2009-01-31".
std::string FormatDateTime(std::string_view pattern, DateTime value);

// "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD" (as SQLite stores dates); nullopt when malformed.
std::optional<DateTime> ParseSqlDateTime(std::string_view text);

std::tm ToTm(DateTime value);
DateTime FromTm(const std::tm& tm);

}  // namespace zr
