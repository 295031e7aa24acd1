/*
 * Checks that QuotedStr wraps a text in single quotes, doubles each quote inside it and leaves
 * UTF-8 bytes unchanged.
 */
#include <gtest/gtest.h>

#include "platform/db/QuotedStr.h"

namespace zr::db {
namespace {

TEST(QuotedStrTest, QuotesAndDoublesEmbeddedQuotes) {
    EXPECT_EQ(QuotedStr(""), "''");
    EXPECT_EQ(QuotedStr("abc"), "'abc'");
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
    EXPECT_EQ(QuotedStr("''"), "''''''");
    EXPECT_EQ(QuotedStr("\xC3\xA9"), "'\xC3\xA9'");
}

}  // namespace
}  // namespace zr::db
