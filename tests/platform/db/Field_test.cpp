/*
 * Wraps single values in a Field, without a database, and checks its reads as text, integer, float
 * and date. A null reads as empty or zero, a suitable value is converted, and anything else raises
 * a ConversionError.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/db/Field.h"

namespace zr::db {
namespace {

TEST(FieldTest, AsStringOfEveryKind) {
    // Doubles get at most 15 significant digits, so 0.1 + 0.2 becomes 0.3. Very large and very
    // small values use an exponent without plus sign or leading zeros, and minus zero loses its
    // sign.
    const struct {
        Value value;
        const char* text;
    } cases[] = {
        {Value{}, ""},
        {std::string("abc"), "abc"},
        {42LL, "42"},
        {-7LL, "-7"},
        {0.1 + 0.2, "0.3"},
        {12.5, "12.5"},
        {1.0 / 3.0, "0.333333333333333"},
        {100.0, "100"},
        {0.0, "0"},
        {-0.0, "0"},
        {123456789012345.0, "123456789012345"},
        {1e20, "1E20"},
        {1.5e-7, "1.5E-7"},
        {0.0001, "0.0001"},
        {EncodeDateTime(2009, 1, 31, 13, 14, 15), "2009-01-31 13:14:15"},
    };
    for (const auto& c : cases) EXPECT_EQ(Field(c.value, "F").AsString(), c.text) << c.text;
}

TEST(FieldTest, AsIntegerConvertsOrFails) {
    // Doubles round to the nearest integer and halves to the even one: 2.5 gives 2, but 3.5 gives
    // 4.
    const struct {
        Value value;
        long long integer;
    } cases[] = {
        {Value{}, 0},
        {17LL, 17},
        {std::string("17"), 17},
        {std::string(" 17"), 17},
        {std::string("-3"), -3},
        {std::string("+4"), 4},
        {2.0, 2},
        {2.5, 2},
        {3.5, 4},
        {-2.6, -3},
    };
    for (const auto& c : cases) EXPECT_EQ(Field(c.value, "F").AsInteger(), c.integer);
    // An empty text fails although a null gives 0, and the text 1.5 fails although the double 2.5
    // is rounded. The long digit string and 1e30 do not fit in a long long.
    const Value bad[] = {std::string("abc"),
                         std::string("1.5"),
                         std::string(""),
                         std::string("12abc"),
                         std::string("99999999999999999999"),
                         1e30,
                         std::numeric_limits<double>::quiet_NaN(),
                         EncodeDateTime(2009, 1, 1, 0, 0, 0)};
    for (const Value& v : bad) EXPECT_THROW((void)Field(v, "F").AsInteger(), ConversionError);
}

TEST(FieldTest, AsFloatAndAsDateTimeConvertOrFail) {
    EXPECT_EQ(Field(Value{}, "F").AsFloat(), 0.0);
    EXPECT_EQ(Field(Value{3LL}, "F").AsFloat(), 3.0);
    EXPECT_EQ(Field(Value{std::string("2.5")}, "F").AsFloat(), 2.5);
    // A date reads as its day count here, whereas AsInteger refuses it.
    EXPECT_EQ(Field(Value{DateTime{39844.5}}, "F").AsFloat(), 39844.5);
    EXPECT_THROW((void)Field(Value{std::string("2,5")}, "F").AsFloat(), ConversionError);
    EXPECT_THROW((void)Field(Value{std::string("")}, "F").AsFloat(), ConversionError);

    EXPECT_TRUE(Field(Value{}, "F").AsDateTime().IsZero());
    EXPECT_EQ(Field(Value{std::string("2009-01-31 12:00:00")}, "F").AsDateTime().days, 39844.5);
    EXPECT_EQ(Field(Value{39844.5}, "F").AsDateTime().days, 39844.5);
    EXPECT_THROW((void)Field(Value{std::string("31-01-2009")}, "F").AsDateTime(), ConversionError);
}

TEST(FieldTest, ConversionErrorsNameTheFieldAndTheValue) {
    try {
        (void)Field(Value{std::string("abc")}, "DNKEY").AsInteger();
        FAIL() << "no error";
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value for field 'DNKEY'");
    }
}

}  // namespace
}  // namespace zr::db
