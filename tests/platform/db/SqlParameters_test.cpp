/*
 * Pins down how BindParameters turns named parameters into a driver's placeholders and how
 * HoldsOneStatement tells one statement from several. Both have to skip quoted text and comments,
 * so the cases put colons and semicolons inside these. BindParameters gives back the rewritten
 * text plus one value pointer per placeholder, in the order of the text, and throws DbError for a
 * name the list lacks.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/db/DbError.h"
#include "platform/db/SqlParameters.h"

namespace zr::db {
namespace {

TEST(BindParametersTest, ReplacesNamesOutsideQuotesAndComments) {
    // Matching ignores case, so datumtm serves :DatumTm, and a parameter that no text uses is no
    // error. Each occurrence gets its own placeholder: :DATUMVAN and :datumvan in one text become
    // :p1 and :p2, with two values.
    const Params params{{"DatumVan", 1LL}, {"datumtm", 2LL}, {"ongebruikt", 3LL}};
    const struct {
        const char* sql;
        const char* question;
        const char* numbered;
        std::size_t count;
    } cases[] = {
        {"a >= :DatumVan and a <= :DatumTm", "a >= ? and a <= ?", "a >= :p1 and a <= :p2", 2},
        {"a = :DATUMVAN or b = :datumvan", "a = ? or b = ?", "a = :p1 or b = :p2", 2},
        {"x = ':DatumVan' and y = \":DatumTm\"", "x = ':DatumVan' and y = \":DatumTm\"",
         "x = ':DatumVan' and y = \":DatumTm\"", 0},
        {"x = 'it''s :DatumVan'", "x = 'it''s :DatumVan'", "x = 'it''s :DatumVan'", 0},
        {"x::date -- :DatumVan\n/* :DatumTm */ = :DatumTm",
         "x::date -- :DatumVan\n/* :DatumTm */ = ?", "x::date -- :DatumVan\n/* :DatumTm */ = :p1",
         1},
        {"a = :1 or b = : DatumVan", "a = :1 or b = : DatumVan", "a = :1 or b = : DatumVan", 0},
        {"(:DatumVan)", "(?)", "(:p1)", 1},
    };
    for (const auto& c : cases) {
        const BoundSql question = BindParameters(c.sql, params, Placeholder::Question);
        EXPECT_EQ(question.text, c.question) << c.sql;
        EXPECT_EQ(question.values.size(), c.count) << c.sql;
        const BoundSql numbered = BindParameters(c.sql, params, Placeholder::Numbered);
        EXPECT_EQ(numbered.text, c.numbered) << c.sql;
    }
    // The values are compared by address: they point into params, which must therefore outlive the
    // BoundSql, and they follow the text, not the list.
    const BoundSql order = BindParameters(":DatumTm :DatumVan", params, Placeholder::Question);
    ASSERT_EQ(order.values.size(), 2u);
    EXPECT_EQ(order.values[0], &params[1].value);
    EXPECT_EQ(order.values[1], &params[0].value);
}

TEST(BindParametersTest, DollarPlaceholdersAreNumberedInOrder) {
    const Params params{{"Van", 1LL}, {"Tm", 2LL}};
    // The :: of a cast starts no parameter, but the :van before it is one, giving $3::date.
    const BoundSql bound = BindParameters("a >= :Van and a <= :Tm or b = :van::date -- :Tm", params,
                                          Placeholder::Dollar);
    EXPECT_EQ(bound.text, "a >= $1 and a <= $2 or b = $3::date -- :Tm");
    EXPECT_EQ(bound.values.size(), 3u);
}

TEST(HoldsOneStatementTest, OnlySemicolonsOutsideQuotesAndCommentsSeparate) {
    // Empty statements and comments after a semicolon do not count as a second statement.
    const struct {
        const char* sql;
        bool one;
    } cases[] = {
        {"select 1", true},
        {"select 1;", true},
        {"select 1 ; ;\n ", true},
        {"select ';' from t where a = \"x;y\" -- ; select 2\n", true},
        {"select 1 /* ; select 2 */", true},
        {"select 1; -- the end", true},
        {"", true},
        {"select 1; select 2", false},
        {"select 1;select 2;", false},
        {"set a = 1;\nset b = 2", false},
    };
    for (const auto& c : cases) EXPECT_EQ(HoldsOneStatement(c.sql), c.one) << c.sql;
}

// A long list (a read-ahead's keys) is found the same way as a short one: ignoring case, the
// first of a doubled name, and a missing name is an error.
TEST(BindParametersTest, LongParameterListsBindAsShortOnes) {
    Params params;
    std::string sql = "k in (";
    for (long long i = 0; i < 1000; ++i) {
        params.push_back({"K" + std::to_string(i), i});
        sql += (i > 0 ? ", :k" : ":k") + std::to_string(i);
    }
    params.push_back({"k7", 99LL});
    sql += ") and x = :K7";
    const BoundSql bound = BindParameters(sql, params, Placeholder::Question);
    ASSERT_EQ(bound.values.size(), 1001u);
    for (std::size_t i = 0; i < 1000; ++i) EXPECT_EQ(bound.values[i], &params[i].value);
    // :K7 matches both K7 and the later k7; the first wins, so the value is 7 and not 99.
    EXPECT_EQ(bound.values[1000], &params[7].value);
    // The names run from K0 to K999, so K1000 is the missing one.
    EXPECT_THROW(BindParameters(sql + " or :K1000 = 1", params, Placeholder::Question), DbError);
}

TEST(BindParametersTest, AParameterWithoutValueIsAnError) {
    try {
        BindParameters("a = :Sleutel", {{"Ander", 1LL}}, Placeholder::Question);
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_STREQ(e.what(), "no value for parameter :Sleutel");
    }
}

}  // namespace
}  // namespace zr::db
