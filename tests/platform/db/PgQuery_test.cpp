#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RunOutcome.h"
#include "platform/db/PgStatements.h"
#include "platform/db/QueryRunner.h"
#include "support/SociReference.h"
#include "support/TestDatabase.h"

namespace zr::db {
namespace {

using test::Backend;
using namespace test_outcome;

class PgQueryTest : public test::ServerDatabaseTest<Backend::Postgres> {
  protected:
    // Whether the server holds `sql` prepared on this test's connection, as it was sent.
    long long PreparedOnServer(const std::string& sent) {
        ResultSet rows;
        db::Run(*connection_, "select count(*) from pg_prepared_statements where statement = :sent",
                {{"sent", sent}}, &rows);
        return std::get<long long>(rows.cells.at(0));
    }
};

// Every column type the service reads, and NULL of each, with parameters of every kind: the
// rows and the changed counts arrive as SOCI read them, on the first run of a text (not
// prepared), the second (prepared now) and the third (the kept statement); failing statements
// report SOCI's message, whether they fail in the server's parser, its planner or while running.
TEST_F(PgQueryTest, ReadsAndFailsAsSociDoes) {
    database_->Exec(
        "CREATE TABLE T_ALLES (DNKEY INTEGER, DVTEKST VARCHAR(40), DCVAST CHAR(4), DTLANG TEXT, "
        "DIKLEIN SMALLINT, DIGROOT BIGINT, DFGETAL NUMERIC(12,4), DFDUBBEL DOUBLE PRECISION, "
        "DFREEEL REAL, DDDATUM DATE, DDMOMENT TIMESTAMP, DDZONE TIMESTAMPTZ, DDTIJD TIME, "
        "D1LOGIC BOOLEAN, DJJSON JSON, DUUUID UUID);"
        "INSERT INTO T_ALLES VALUES (1, 'Laan van \xC3\xAB', 'ab', 'lang', -7, 9007199254740993, "
        "12345678.1234, 0.1, 1.5, '2009-01-31', '2009-01-31 23:59:58.75', "
        "'2009-06-30 12:00:00+02', '24:00:00', true, '{\"a\": 1}', "
        "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11');"
        "INSERT INTO T_ALLES VALUES (2, '', '', '', 0, -9223372036854775808, -0.0001, "
        "'-Infinity', 'NaN', '9999-12-31', '0001-01-01 00:00:00', '1970-01-01 00:00:00+00', "
        "'00:00:01', false, 'null', '00000000-0000-0000-0000-000000000000');"
        "INSERT INTO T_ALLES (DNKEY) VALUES (3)");
    const Params params{{"Tekst", std::string("Laan van \xC3\xAB")},
                        {"Sleutel", 2LL},
                        {"Getal", 0.1},
                        {"Datum", EncodeDateTime(2009, 1, 31, 0, 0, 0)},
                        {"Leeg", std::monostate{}}};
    const struct {
        const char* sql;
        bool rows;
        bool fails = false;
    } statements[] = {
        {"select * from T_ALLES order by DNKEY", true},
        {"select * from T_ALLES where DNKEY > :Sleutel or DVTEKST = :Tekst order by DNKEY", true},
        {"select DNKEY from T_ALLES where DDDATUM = :Datum or DFDUBBEL = :Getal "
         "or DVTEKST = :Leeg",
         true},
        {"select :Tekst as T, :Sleutel as S, :Getal as G, :Datum as D, :Leeg as L", true},
        {"select :Sleutel + 1 as S, :Getal::float8 * 3 as G, :Datum::date + 1 as D, "
         "cast(:Leeg as integer) as L, 42::oid as O",
         true},
        {"select DNKEY from T_ALLES where false", true},
        {"select DNKEY, DVTEKST from T_ALLES order by DNKEY", false},
        {"update T_ALLES set DTLANG = :Tekst where DNKEY = :Sleutel", false},
        {"update T_ALLES set DTLANG = DTLANG where DNKEY = 4", false},
        {"update T_ALLES set DTLANG = DTLANG where DNKEY = :Sleutel", true},
        {"select 1 as A; select 2 as B", true},
        {"set statement_timeout = 0", false},
        {"set statement_timeout = 0", true},
        {"", true},
        // Failing statements: parser, analyser, a type no value holds, run time.
        {"selec 1", true, true},
        {"select * from T_NIETS where DNKEY = :Sleutel", true, true},
        {"select DNKEY from T_ALLES where DNKEY = :Tekst", true, true},
        {"select 1 / (:Sleutel - 2) as Q", true, true},
        {"select interval '1 day' as I", true, true},
        {"select 4294967295::oid as O", true, true},
        {"select 'infinity'::timestamp as D", true, true},
        {"select '0044-03-15 BC'::date as D", true, true},
        {"select '10000-01-01'::date as D", true, true},
    };
    for (int run = 1; run <= 3; ++run) {
        for (const auto& statement : statements) {
            const Outcome soci =
                RunWith(test::RunThroughSoci, *connection_, statement.sql, params, statement.rows);
            const Outcome own =
                RunWith(db::Run, *connection_, statement.sql, params, statement.rows);
            const std::string what = "run " + std::to_string(run) + " of " + statement.sql;
            EXPECT_EQ(soci.error.empty(), !statement.fails) << what << ": " << soci.error;
            ExpectSame(soci, own, what);
        }
    }
    EXPECT_EQ(PreparedOnServer("select * from T_ALLES order by DNKEY"), 1);
    // Several statements in one text run, but never as one prepared statement.
    EXPECT_EQ(PreparedOnServer("select 1 as A; select 2 as B"), 0);
    EXPECT_FALSE(connection_->InTransaction());
}

// A kept statement that failed runs again; inside a transaction it is kept too, and the pool's
// check sees the transaction until it ends.
TEST_F(PgQueryTest, AKeptStatementServesAgainAfterAnError) {
    const std::string sql = "select 10 / :Deler as Q";
    const auto quotient = [&](long long divisor) {
        ResultSet rows;
        db::Run(*connection_, sql, {{"Deler", divisor}}, &rows);
        return std::get<long long>(rows.cells.at(0));
    };
    EXPECT_EQ(quotient(5), 2);
    EXPECT_EQ(quotient(2), 5);
    EXPECT_THROW(quotient(0), DbError);
    EXPECT_EQ(quotient(1), 10);
    EXPECT_EQ(PreparedOnServer("select 10 / $1 as Q"), 1);

    connection_->Execute("begin");
    EXPECT_TRUE(connection_->InTransaction());
    EXPECT_EQ(quotient(10), 1);
    EXPECT_THROW(quotient(0), DbError);
    EXPECT_THROW(quotient(1), DbError);  // the transaction has failed
    EXPECT_TRUE(connection_->InTransaction());
    connection_->Execute("rollback");
    EXPECT_FALSE(connection_->InTransaction());
    EXPECT_TRUE(connection_->Answers(""));
    EXPECT_EQ(quotient(1), 10);
}

// The server may lose a kept statement (DISCARD ALL) or its plan may no longer fit its table
// (a column added): the statement is prepared again, with the table's columns as they are now.
TEST_F(PgQueryTest, AStatementTheServerNoLongerHoldsIsPreparedAgain) {
    database_->Exec("CREATE TABLE T_WISSEL (DNKEY INTEGER); INSERT INTO T_WISSEL VALUES (1)");
    const std::string sql = "select * from T_WISSEL where DNKEY = :Sleutel";
    const auto columns = [&] {
        ResultSet rows;
        db::Run(*connection_, sql, {{"Sleutel", 1LL}}, &rows);
        EXPECT_EQ(rows.rows, 1u);
        return rows.names.size();
    };
    EXPECT_EQ(columns(), 1u);
    EXPECT_EQ(columns(), 1u);
    connection_->Execute("discard all");
    EXPECT_EQ(columns(), 1u);
    EXPECT_EQ(columns(), 1u);
    database_->Exec("ALTER TABLE T_WISSEL ADD COLUMN DVTEKST VARCHAR(10)");
    EXPECT_EQ(columns(), 2u);
    EXPECT_EQ(columns(), 2u);
    EXPECT_EQ(PreparedOnServer("select * from T_WISSEL where DNKEY = $1"), 1);
}

// More distinct texts than a connection keeps: the server never holds more than the bound.
TEST_F(PgQueryTest, TheServerHoldsNoMoreStatementsThanTheBound) {
    for (std::size_t i = 0; i < PgStatements::kMaximum + 20; ++i) {
        const std::string sql = "select " + std::to_string(i) + " as N where 1 = :Een";
        for (int run = 0; run < 2; ++run) {
            ResultSet rows;
            db::Run(*connection_, sql, {{"Een", 1LL}}, &rows);
            ASSERT_EQ(std::get<long long>(rows.cells.at(0)), static_cast<long long>(i));
        }
    }
    ResultSet rows;
    connection_->Execute("select 1");  // a text without a count
    db::Run(*connection_, "select count(*) from pg_prepared_statements", {}, &rows);
    EXPECT_EQ(std::get<long long>(rows.cells.at(0)),
              static_cast<long long>(PgStatements::kMaximum));
}

// A connection whose server process was ended fails its next statement with a database error,
// prepared or not, and reports itself as dead, so that the pool replaces it.
TEST_F(PgQueryTest, AConnectionTheServerEndedFailsCleanly) {
    const std::string sql = "select pg_backend_pid() as P where 1 = :Een";
    ResultSet rows;
    db::Run(*connection_, sql, {{"Een", 1LL}}, &rows);
    db::Run(*connection_, sql, {{"Een", 1LL}}, &rows);
    const long long pid = std::get<long long>(rows.cells.at(0));
    database_->Exec("select pg_terminate_backend(" + std::to_string(pid) + ")");
    for (int i = 0; i < 500; ++i) {
        const auto check = database_->Connect();
        ResultSet left;
        db::Run(*check, "select count(*) from pg_stat_activity where pid = :Pid", {{"Pid", pid}},
                &left);
        if (std::get<long long>(left.cells.at(0)) == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (const char* text : {"select pg_backend_pid() as P where 1 = :Een", "select 2 as N"}) {
        ResultSet none;
        try {
            db::Run(*connection_, text, {{"Een", 1LL}}, &none);
            ADD_FAILURE() << "no error for " << text;
        } catch (const DbError& e) {
            EXPECT_NE(e.Message().find("Cannot execute query."), std::string::npos) << e.Message();
        }
    }
    EXPECT_FALSE(connection_->Answers(""));
    EXPECT_TRUE(connection_->InTransaction());
}

// A text is kept from its second run on, after a first that succeeded; a burst of texts that run
// once each never pushes out the kept ones, and past the bound the one used longest ago gives
// way.
TEST(PgStatementsTest, KeepsTheTextsThatComeBack) {
    PgStatements kept;
    EXPECT_FALSE(kept.RanBefore("vast"));
    kept.RanOnce("vast");
    EXPECT_TRUE(kept.RanBefore("vast"));
    EXPECT_FALSE(kept.Add("vast", kept.NewName()));
    for (std::size_t i = 0; i < 3 * PgStatements::kSightings; ++i) {
        const std::string once = "eenmalig " + std::to_string(i);
        EXPECT_FALSE(kept.RanBefore(once));
        kept.RanOnce(once);
    }
    ASSERT_NE(kept.Find("vast"), nullptr);
    const std::string vast = *kept.Find("vast");

    std::vector<std::string> names;
    for (std::size_t i = 1; i < PgStatements::kMaximum; ++i) {
        names.push_back(kept.NewName());
        EXPECT_FALSE(kept.Add("tekst " + std::to_string(i), names.back()));
    }
    EXPECT_EQ(kept.Size(), PgStatements::kMaximum);
    ASSERT_NE(kept.Find("tekst 1"), nullptr);  // now used more recently than "vast"
    EXPECT_EQ(kept.Add("nog een", kept.NewName()), vast);
    EXPECT_EQ(kept.Add("en nog een", kept.NewName()), names[1]);
    EXPECT_EQ(kept.Size(), PgStatements::kMaximum);
    EXPECT_EQ(kept.Find("vast"), nullptr);
    EXPECT_NE(kept.NewName(), kept.NewName());
}

}  // namespace
}  // namespace zr::db
