#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RunOutcome.h"
#include "platform/db/OdbcStatements.h"
#include "platform/db/QueryRunner.h"
#include "support/TestDatabase.h"

namespace zr::db {
namespace {

using test::Backend;
using namespace test_outcome;

using OdbcQueryTest = test::ServerDatabaseTest<Backend::Odbc>;

// A text's second run prepares it and later runs execute the kept statement: each gives the
// rows, counts and messages of the first, which the driver ran directly; a NULL bound where a
// number was, and a number where a NULL was, read as on a first run.
TEST_F(OdbcQueryTest, AKeptStatementAnswersAsADirectRun) {
    database_->Exec(
        "CREATE TABLE T_ODBC (DNKEY INTEGER, DVTEKST VARCHAR(40), DFGETAL NUMERIC(12,4), "
        "DDDATUM TIMESTAMP);"
        "INSERT INTO T_ODBC VALUES (1, 'Laan van \xC3\xAB', 12.5, '2009-01-31 10:11:12');"
        "INSERT INTO T_ODBC VALUES (2, NULL, NULL, NULL)");
    const Params values{{"Tekst", std::string("Laan van \xC3\xAB")},
                        {"Sleutel", 1LL},
                        {"Getal", 12.5},
                        {"Datum", EncodeDateTime(2009, 1, 31, 10, 11, 12)}};
    const Params nulls{{"Tekst", std::monostate{}},
                       {"Sleutel", std::monostate{}},
                       {"Getal", std::monostate{}},
                       {"Datum", std::monostate{}}};
    const struct {
        const char* sql;
        bool rows;
    } statements[] = {
        {"select * from T_ODBC order by DNKEY", true},
        {"select DNKEY, DVTEKST from T_ODBC where DNKEY = :Sleutel or DVTEKST = :Tekst "
         "or DFGETAL = :Getal or DDDATUM = :Datum order by DNKEY",
         true},
        {"select :Sleutel as S, :Tekst as T from T_ODBC where DNKEY = 1", true},
        {"update T_ODBC set DVTEKST = DVTEKST where DNKEY = :Sleutel", false},
        {"update T_ODBC set DVTEKST = DVTEKST where DNKEY = 9", false},
        {"selec 1", true},
        {"select * from T_NIETS where DNKEY = :Sleutel", true},
        {"select 1 / (DNKEY - 1) as Q from T_ODBC where DNKEY = :Sleutel", true},
    };
    for (const auto& statement : statements) {
        for (const Params* params : {&values, &nulls, &values}) {
            const Outcome direct =
                RunWith(db::Run, *connection_, statement.sql, *params, statement.rows);
            for (int run = 2; run <= 3; ++run) {
                ExpectSame(direct,
                           RunWith(db::Run, *connection_, statement.sql, *params, statement.rows),
                           "run " + std::to_string(run) + " of " + statement.sql);
            }
        }
    }
}

// More distinct texts than a connection keeps: each still reads right, and the server holds no
// more of the driver's prepared statements than the bound.
TEST_F(OdbcQueryTest, KeepsNoMoreStatementsThanTheBound) {
    for (std::size_t i = 0; i < OdbcStatements::kMaximum + 20; ++i) {
        const std::string sql = "select " + std::to_string(i) + " as N where 1 = :Een";
        for (int run = 0; run < 2; ++run) {
            ResultSet rows;
            db::Run(*connection_, sql, {{"Een", 1LL}}, &rows);
            ASSERT_EQ(std::get<long long>(rows.cells.at(0)), static_cast<long long>(i));
        }
    }
    ResultSet rows;
    db::Run(*connection_, "select count(*) from pg_prepared_statements", {}, &rows);
    EXPECT_LE(std::get<long long>(rows.cells.at(0)),
              static_cast<long long>(OdbcStatements::kMaximum));
}

}  // namespace
}  // namespace zr::db
