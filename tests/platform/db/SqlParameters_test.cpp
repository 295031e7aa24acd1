#include <gtest/gtest.h>

#include "platform/db/DbError.h"
#include "platform/db/SqlParameters.h"

namespace zr::db {
namespace {

TEST(BindParametersTest, ReplacesNamesOutsideQuotesAndComments) {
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
    const BoundSql order = BindParameters(":DatumTm :DatumVan", params, Placeholder::Question);
    ASSERT_EQ(order.values.size(), 2u);
    EXPECT_EQ(order.values[0], &params[1].value);
    EXPECT_EQ(order.values[1], &params[0].value);
}

TEST(BindParametersTest, DollarPlaceholdersAreNumberedInOrder) {
    const Params params{{"Van", 1LL}, {"Tm", 2LL}};
    const BoundSql bound = BindParameters("a >= :Van and a <= :Tm or b = :van::date -- :Tm", params,
                                          Placeholder::Dollar);
    EXPECT_EQ(bound.text, "a >= $1 and a <= $2 or b = $3::date -- :Tm");
    EXPECT_EQ(bound.values.size(), 3u);
}

TEST(HoldsOneStatementTest, OnlySemicolonsOutsideQuotesAndCommentsSeparate) {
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
