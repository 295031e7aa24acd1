/*
 * Checks the conversions around DateTime, which holds a moment as a double: a day number counted
 * from 30 December 1899, with the time as a fraction of a day. Calendar fields, formatted text,
 * SQL text and std::tm are covered, in both directions for the fields and std::tm. The tables
 * concentrate on the edges: the first and last year, leap days, rounding near midnight and input
 * that must be refused.
 */
#include "platform/db/DateTime.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

namespace zr {
namespace {

TEST(DateTimeTest, EncodesDaysSinceTheEpochOf1899) {
    // Before the epoch the time counts away from zero: 29 December 1899 at 06:00 is day -1 with a
    // quarter day, written as -1.25 and not as -0.75. Decoding must therefore take the fraction by
    // its size, without its sign.
    const struct {
        int y, m, d, h, n, s;
        double days;
    } cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0},       {1899, 12, 31, 0, 0, 0, 1.0},
        {1900, 1, 1, 0, 0, 0, 2.0},         {1900, 3, 1, 0, 0, 0, 61.0},
        {2000, 1, 1, 0, 0, 0, 36526.0},     {2009, 1, 31, 0, 0, 0, 39844.0},
        {2009, 1, 31, 12, 0, 0, 39844.5},   {2009, 1, 31, 6, 0, 0, 39844.25},
        {1899, 12, 29, 6, 0, 0, -1.25},     {2024, 2, 29, 0, 0, 0, 45351.0},
        {9999, 12, 31, 0, 0, 0, 2958465.0}, {1, 1, 1, 0, 0, 0, -693593.0},
    };
    for (const auto& c : cases) {
        const DateTime value = EncodeDateTime(c.y, c.m, c.d, c.h, c.n, c.s);
        EXPECT_DOUBLE_EQ(value.days, c.days) << c.y << '-' << c.m << '-' << c.d;
        int y, m, d, h, n, s;
        DecodeDateTime(value, y, m, d, h, n, s);
        EXPECT_EQ((std::array{y, m, d, h, n, s}), (std::array{c.y, c.m, c.d, c.h, c.n, c.s}))
            << c.days;
        // EncodeDate takes no time, so it can only be compared on the midnight rows. Testing the
        // hour is enough, as minutes and seconds are zero in every row.
        if (c.h == 0) {
            EXPECT_EQ(EncodeDate(c.y, c.m, c.d), value);
        }
    }
}

TEST(DateTimeTest, InvalidDatesAreRefused) {
    // 1900 is no leap year because a century year must be divisible by 400, which is why 29
    // February 2000 is accepted below. Years 0 and 10000 lie just outside the range of 1 to 9999.
    const struct {
        int y, m, d;
    } cases[] = {{2009, 13, 1}, {2009, 0, 1}, {2009, 2, 29}, {1900, 2, 29},
                 {2009, 4, 31}, {0, 1, 1},    {2009, 1, 0},  {10000, 1, 1}};
    for (const auto& c : cases) {
        EXPECT_FALSE(EncodeDate(c.y, c.m, c.d).has_value()) << c.y << '-' << c.m << '-' << c.d;
        // The same bad date gives an empty optional from EncodeDate but an exception here, so
        // callers of the two must handle it differently.
        EXPECT_THROW(EncodeDateTime(c.y, c.m, c.d, 0, 0, 0), std::invalid_argument);
    }
    EXPECT_TRUE(EncodeDate(2000, 2, 29).has_value());
    EXPECT_THROW(EncodeDateTime(2009, 1, 1, 24, 0, 0), std::invalid_argument);
    EXPECT_THROW(EncodeDateTime(2009, 1, 1, 0, 60, 0), std::invalid_argument);
}

TEST(DateTimeTest, DecodingRoundsToTheNearestMillisecond) {
    // One millisecond short of midnight is still the same day; a hair below a second rounds up.
    int y, m, d, h, n, s;
    // This is 23:59:59.999. The milliseconds are dropped from the seconds, not rounded up, so the
    // date does not move.
    DecodeDateTime(DateTime{39844.0 + 86'399'999.0 / 86'400'000.0}, y, m, d, h, n, s);
    EXPECT_EQ((std::array{y, m, d, h, n, s}), (std::array{2009, 1, 31, 23, 59, 59}));
    DecodeDateTime(DateTime{39844.0 + (43'200'000.0 - 0.0001) / 86'400'000.0}, y, m, d, h, n, s);
    EXPECT_EQ((std::array{h, n, s}), (std::array{12, 0, 0}));
    // The value is about 0.009 milliseconds short of midnight, so rounding to a millisecond
    // reaches the next day and the date has to move along to 1 February.
    DecodeDateTime(DateTime{39844.0 + 0.9999999999}, y, m, d, h, n, s);
    EXPECT_EQ((std::array{y, m, d, h, n, s}), (std::array{2009, 2, 1, 0, 0, 0}));
}

TEST(DateTimeTest, FormatsThePatternsOfTheService) {
    const DateTime value = EncodeDateTime(2009, 1, 5, 7, 8, 9);
    // mm is the month, except after the hours, where it means minutes: hh:mm gives 07:08 and not
    // 07:01. nn is minutes as well, pattern letters may be in upper case, and quoted text is
    // copied without its quotes.
    const struct {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"yyyy-mm-dd", "2009-01-05"},
        {"dd-mm-yyyy", "05-01-2009"},
        {"HH:NN:SS", "07:08:09"},
        {"yyyy-mm-dd hh:nn:ss", "2009-01-05 07:08:09"},
        {"hh:mm", "07:08"},
        {"yymmdd", "090105"},
        {"'om' hh 'uur'", "om 07 uur"},
        {"dd/mm", "05/01"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, value), c.text) << c.pattern;
    // A default DateTime is day zero and prints as the epoch itself, not as an empty text.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", DateTime{}), "1899-12-30 00:00:00");
}

TEST(DateTimeTest, ParsesTheSqlTextForms) {
    // A time must be complete down to the seconds and may follow a space or a T. A fraction is
    // optional, but a dot without digits is refused, as are single-digit months and trailing
    // characters.
    const struct {
        const char* text;
        std::optional<DateTime> value;
    } cases[] = {
        {"2009-01-31", EncodeDateTime(2009, 1, 31, 0, 0, 0)},
        {"2009-01-31 13:14:15", EncodeDateTime(2009, 1, 31, 13, 14, 15)},
        {"2009-01-31T13:14:15", EncodeDateTime(2009, 1, 31, 13, 14, 15)},
        {"2009-01-31 00:00:00.5",
         DateTime{EncodeDateTime(2009, 1, 31, 0, 0, 0).days + 0.5 / 86400.0}},
        {"2009-01-31 00:00:00.500000",
         DateTime{EncodeDateTime(2009, 1, 31, 0, 0, 0).days + 0.5 / 86400.0}},
        {"2009-02-30", std::nullopt},
        {"2009-1-31", std::nullopt},
        {"2009-01-31 25:00:00", std::nullopt},
        {"2009-01-31 13:14", std::nullopt},
        {"2009-01-31 13:14:15.", std::nullopt},
        {"2009-01-31x", std::nullopt},
        {"31-01-2009", std::nullopt},
        {"", std::nullopt},
        {"abcd-ef-gh", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseSqlDateTime(c.text);
        // This has to end the test on a mismatch, because c.value is read below whenever parsed
        // holds a value.
        ASSERT_EQ(parsed.has_value(), c.value.has_value()) << c.text;
        if (parsed) {
            EXPECT_DOUBLE_EQ(parsed->days, c.value->days) << c.text;
        }
    }
}

TEST(DateTimeTest, ConvertsToAndFromCalendarFields) {
    const DateTime value = EncodeDateTime(2010, 3, 4, 5, 6, 7);
    const std::tm tm = ToTm(value);
    // std::tm counts years from 1900 and months from zero, so 2010 is 110 and March is 2.
    EXPECT_EQ(tm.tm_year, 110);
    EXPECT_EQ(tm.tm_mon, 2);
    EXPECT_EQ(tm.tm_mday, 4);
    EXPECT_EQ(tm.tm_hour, 5);
    EXPECT_EQ(tm.tm_min, 6);
    EXPECT_EQ(tm.tm_sec, 7);
    EXPECT_EQ(FromTm(tm), value);
}

TEST(DateTimeTest, TodayHasNoTimeAndNowIsWithinToday) {
    const DateTime today = Today();
    const DateTime now = Now();
    // The cast drops any fraction, so equality means that today is a whole day number.
    EXPECT_EQ(today.days, static_cast<double>(static_cast<long long>(today.days)));
    // Tolerates a run that passes midnight between the two calls.
    EXPECT_GE(now.days, today.days);
    EXPECT_LT(now.days, today.days + 2.0);
}

}  // namespace
}  // namespace zr
