/*
 * Checks two builders of SQL text, by their exact output and by running that output on the
 * available database engines. InLijst turns keys into an IN condition cut into lists of limited
 * length, and OrdeNullLaatst turns column names into an order clause that sorts NULL after the
 * values. The text tests need no database; the InLijstDatabase tests fill a small table, open a
 * select holding the built text and compare the rows in order.
 */
#include "data/SqlDelen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "support/TestDatabase.h"

namespace zr {
namespace {

// Without keys the condition is one that no row meets, rather than an empty list. Parentheses go
// around the whole only when there are several lists, so that the "or" stays together beside other
// conditions.
TEST(InLijst, SplitsIntoListsOfAtMostTheMaximum) {
    const struct {
        std::vector<long long> sleutels;
        std::size_t perLijst;
        std::string sql;
    } cases[] = {
        {{}, 2, "1 = 0"},
        {{7}, 2, "K in (7)"},
        {{1, 2}, 2, "K in (1, 2)"},
        {{1, 2, 3}, 2, "(K in (1, 2) or K in (3))"},
        {{1, 2, 3, 4, 5}, 2, "(K in (1, 2) or K in (3, 4) or K in (5))"},
    };
    for (const auto& c : cases) EXPECT_EQ(InLijst("K", c.sleutels, c.perLijst), c.sql);
    std::vector<long long> veel(2500);
    std::iota(veel.begin(), veel.end(), 1);
    const std::string sql = InLijst("K", veel);
    std::size_t lijsten = 0;
    for (std::size_t pos = 0; (pos = sql.find("K in (", pos)) != std::string::npos; ++pos) {
        const std::size_t einde = sql.find(')', pos);
        // The piece runs from K up to the closing parenthesis and has commas only between keys, so
        // commas plus one is the number of keys.
        const std::string lijst = sql.substr(pos, einde - pos);
        EXPECT_LE(std::count(lijst.begin(), lijst.end(), ',') + 1, 1000);
        ++lijsten;
    }
    EXPECT_EQ(lijsten, 3u);
}

class InLijstDatabase : public ::testing::TestWithParam<test::Backend> {};

// Past 1,000 keys the chunks still form one condition: the statement finds the rows of every
// chunk, and its order clause picks the lowest key over all of them.
TEST_P(InLijstDatabase, OneStatementSelectsOverAllChunks) {
    const test::TestDatabase db(GetParam());
    db.Exec("CREATE TABLE T_IN (DNKEY INTEGER, DNPROC INTEGER)");
    // Procedure 2400 lies near the end of the keys 1 to 2500, 10 near the start, and 99999 outside
    // them.
    db.Exec("INSERT INTO T_IN VALUES (5000, 2400), (6000, 10), (7000, 99999)");
    std::vector<long long> procedures(2500);
    std::iota(procedures.begin(), procedures.end(), 1);
    auto connectie = db.Connect();
    db::Dataset ds("TblTbTermijnBewStappen");
    ds.Attach(connectie.get());
    ds.Open("select DNKEY from T_IN where " + InLijst("DNPROC", procedures) + " order by DNKEY");
    ASSERT_EQ(ds.RecordCount(), 2u);
    EXPECT_EQ(ds.FieldByName("DNKEY").AsInteger(), 5000);
    ds.Next();
    EXPECT_EQ(ds.FieldByName("DNKEY").AsInteger(), 6000);
}

TEST(OrdeNullLaatst, EachColumnAfterItsNullTest) {
    EXPECT_EQ(OrdeNullLaatst({"A"}), "case when A is null then 1 else 0 end, A");
    EXPECT_EQ(OrdeNullLaatst({"A", "B"}),
              "case when A is null then 1 else 0 end, A, case when B is null then 1 else 0 end, B");
}

// Every engine puts NULL after the values, in the first column and among equal first values;
// values without NULL keep the plain order.
TEST_P(InLijstDatabase, NullsComeLastOnEveryEngine) {
    const test::TestDatabase db(GetParam());
    db.Exec("CREATE TABLE T_NULL (DDDATUM DATE, DNVOLGNR INTEGER, DNRIJ INTEGER)");
    db.Exec(
        "INSERT INTO T_NULL VALUES ('2024-03-02 00:00:00', 1, 1), (NULL, 2, 2), "
        "('2024-03-01 00:00:00', 3, 3), ('2024-03-01 00:00:00', NULL, 4), (NULL, NULL, 5)");
    auto connectie = db.Connect();
    db::Dataset ds("TblTemp");
    ds.Attach(connectie.get());
    ds.Open("select DNRIJ from T_NULL order by " + OrdeNullLaatst({"DDDATUM", "DNVOLGNR"}));
    std::vector<long long> rijen;
    for (; !ds.Eof(); ds.Next()) rijen.push_back(ds.FieldByName("DNRIJ").AsInteger());
    // Rows 3 and 4 share the earliest date, and the missing number puts 4 second. Row 1 has the
    // later date; 2 and 5 have none, and 5 lacks the number too.
    EXPECT_EQ(rijen, (std::vector<long long>{3, 4, 1, 2, 5}));
}

INSTANTIATE_TEST_SUITE_P(Backends, InLijstDatabase, ::testing::ValuesIn(test::AvailableBackends()),
                         test::BackendParamName);

}  // namespace
}  // namespace zr
