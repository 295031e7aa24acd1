/*
 * Runs Dataset and Connection against real databases. The fixture gives each test a fresh database
 * with one table, T_DS, a connection to it and a dataset attached to that connection. Tests write
 * rows through the database helper or the connection and read them back through the dataset, so
 * binding, value kinds and error texts are checked from end to end. The tests that follow the
 * suite's instantiation stand outside the fixture, because they concern failing connects or SQLite
 * alone.
 */
#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/TestDatabase.h"

namespace zr::db {
namespace {

using test::Backend;
using test::TestDatabase;

// Every case runs on each available backend against its own fresh database.
class DatasetTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        database_ = std::make_unique<TestDatabase>(GetParam());
        database_->Exec(
            "CREATE TABLE T_DS (DNKEY INTEGER, DVTEKST VARCHAR(100), DFGETAL NUMERIC(12,4), "
            "DDDATUM DATE, DDMOMENT TIMESTAMP)");
        connection_ = database_->Connect();
        // Attach gets a bare pointer: the fixture stays the owner, so the connection has to exist
        // before the dataset is used and outlive that use.
        ds_.Attach(connection_.get());
    }
    // Undoes SetUp in reverse: the dataset lets go of its result, then the connection goes, and
    // the database last, when nothing of this fixture uses it any more.
    void TearDown() override {
        ds_.Close();
        connection_.reset();
        database_.reset();
    }

    // Goes through the test database and not through connection_, so these writes come from
    // outside the connection under test. One call may hold several statements separated by
    // semicolons.
    void Exec(const std::string& sql) const { database_->Exec(sql); }
    bool IsSqlite() const { return GetParam() == Backend::Sqlite; }

    // Members are destroyed in reverse order of declaration, so this order also gives dataset,
    // connection, database if TearDown did not get to the end.
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<Connection> connection_;
    // Error messages start with this name, which the tests on a missing column and a failing query
    // look for.
    Dataset ds_{"TblTest"};
};

// A connection keeps what it prepared for the next run of the same text: each run takes its own
// values, a failed run leaves the text usable, and a later run sees what others wrote since.
TEST_P(DatasetTest, TheSameTextRunsAgainWithItsNewValuesAfterAFailureAndSeesLaterWrites) {
    // The unique index is what makes the second insert of key 1 fail, which puts a failed run
    // between two good runs of the same text.
    Exec("CREATE UNIQUE INDEX IX_T_DS ON T_DS (DNKEY)");
    const std::string insert = "INSERT INTO T_DS (DNKEY, DVTEKST) VALUES (:k, :t)";
    connection_->Execute(insert, {{"k", 1LL}, {"t", std::string("een")}});
    EXPECT_THROW(connection_->Execute(insert, {{"k", 1LL}, {"t", std::string("nog een")}}),
                 DbError);
    connection_->Execute(insert, {{"k", 2LL}, {"t", std::string("twee")}});
    const std::string select = "select DVTEKST from T_DS where DNKEY = :k";
    for (const auto& [key, tekst] : {std::pair{1LL, "een"}, std::pair{2LL, "twee"}}) {
        ds_.Open(select, {{"k", key}});
        EXPECT_EQ(ds_.FieldByName("DVTEKST").AsString(), tekst);
    }
    // Two rows exist at the start. The first pass counts 2 and adds key 3 from outside the
    // connection, so the second pass must count 3: the repeated text may not give its earlier
    // result again.
    for (const long long rows : {2LL, 3LL}) {
        ds_.Open("select count(*) from T_DS");
        EXPECT_EQ(ds_.Fields(0).AsInteger(), rows);
        ds_.Close();
        Exec("INSERT INTO T_DS (DNKEY) VALUES (" + std::to_string(rows + 1) + ")");
    }
}

TEST_P(DatasetTest, NullColumnsReadAsEmptyZeroAndDateZero) {
    Exec("INSERT INTO T_DS (DNKEY) VALUES (1)");
    ds_.Open("select DVTEKST, DFGETAL, DDDATUM, DDMOMENT, DNKEY from T_DS");
    ASSERT_EQ(ds_.RecordCount(), 1u);
    // DNKEY is left out because it is the one column that was given a value.
    for (const char* column : {"DVTEKST", "DFGETAL", "DDDATUM", "DDMOMENT"}) {
        const Field f = ds_.FieldByName(column);
        EXPECT_TRUE(f.IsNull()) << column;
        EXPECT_EQ(f.AsString(), "") << column;
        EXPECT_EQ(f.AsInteger(), 0) << column;
        EXPECT_EQ(f.AsFloat(), 0.0) << column;
        EXPECT_TRUE(f.AsDateTime().IsZero()) << column;
        // The typed reads above cannot tell a null from an empty text or a zero; the monostate
        // alternative can, so code that needs the difference has to use IsNull or AsVariant.
        EXPECT_TRUE(std::holds_alternative<std::monostate>(f.AsVariant())) << column;
    }
    EXPECT_FALSE(ds_.FieldByName("DNKEY").IsNull());
}

TEST_P(DatasetTest, TypedReadsOfEveryColumnKind) {
    // Dates are written in the one text form SQLite stores them in, which PostgreSQL reads too.
    Exec(
        "INSERT INTO T_DS VALUES (42, 'tekst', 12.5, '2009-01-31 00:00:00', "
        "'2009-02-01 13:14:15')");
    ds_.Open("select * from T_DS");
    ASSERT_FALSE(ds_.IsEmpty());
    EXPECT_EQ(ds_.FieldByName("DNKEY").AsInteger(), 42);
    EXPECT_EQ(ds_.FieldByName("DNKEY").AsString(), "42");
    EXPECT_EQ(ds_.FieldByName("DNKEY").AsFloat(), 42.0);
    EXPECT_EQ(ds_.FieldByName("DVTEKST").AsString(), "tekst");
    EXPECT_EQ(ds_.FieldByName("DFGETAL").AsFloat(), 12.5);
    // The column has four decimals, but the text is made in the shortest form, so 12.5000 is not
    // what comes back.
    EXPECT_EQ(ds_.FieldByName("DFGETAL").AsString(), "12.5");
    const Field datum = ds_.FieldByName("DDDATUM");
    // A DATE column must arrive as a DateTime too, not as text or a bare number. Its time is
    // midnight, which is why its text below ends in 00:00:00.
    ASSERT_TRUE(std::holds_alternative<DateTime>(datum.AsVariant())) << datum.AsString();
    EXPECT_EQ(datum.AsDateTime(), EncodeDateTime(2009, 1, 31, 0, 0, 0));
    EXPECT_EQ(datum.AsString(), "2009-01-31 00:00:00");
    const Field moment = ds_.FieldByName("DDMOMENT");
    ASSERT_TRUE(std::holds_alternative<DateTime>(moment.AsVariant())) << moment.AsString();
    EXPECT_EQ(moment.AsDateTime(), EncodeDateTime(2009, 2, 1, 13, 14, 15));
}

TEST_P(DatasetTest, ColumnNamesAreMatchedWithoutRegardToCase) {
    Exec("INSERT INTO T_DS (DNKEY, DVTEKST) VALUES (7, 'x')");
    ds_.Open("select DNKEY, DVTEKST from T_DS");
    EXPECT_EQ(ds_.FieldByName("dnkey").AsInteger(), 7);
    EXPECT_EQ(ds_.FieldByName("DvTekst").AsString(), "x");
    EXPECT_TRUE(ds_.HasField("DNKEY"));
    // Names must match in full: DNKEYS merely starts with an existing column name.
    EXPECT_FALSE(ds_.HasField("DNKEYS"));
    ASSERT_EQ(ds_.FieldNames().size(), 2u);
    EXPECT_EQ(ds_.Fields(1).AsString(), "x");
    try {
        (void)ds_.FieldByName("ONBEKEND");
        FAIL() << "no error for a missing column";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("TblTest"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("ONBEKEND"), std::string::npos) << e.what();
    }
}

TEST_P(DatasetTest, NavigationAndRecordCount) {
    Exec(
        "INSERT INTO T_DS (DNKEY) VALUES (1); INSERT INTO T_DS (DNKEY) VALUES (2);"
        "INSERT INTO T_DS (DNKEY) VALUES (3)");
    ds_.Open("select DNKEY from T_DS order by DNKEY");
    EXPECT_EQ(ds_.RecordCount(), 3u);
    EXPECT_TRUE(ds_.Bof());
    std::vector<long long> keys;
    // Eof turns true only when Next is called on the last row, so the body sees each row once.
    for (; !ds_.Eof(); ds_.Next()) keys.push_back(ds_.FieldByName("DNKEY").AsInteger());
    EXPECT_EQ(keys, (std::vector<long long>{1, 2, 3}));
    // Past the end the last row stays readable.
    EXPECT_EQ(ds_.FieldByName("DNKEY").AsInteger(), 3);
    ds_.First();
    EXPECT_EQ(ds_.FieldByName("DNKEY").AsInteger(), 1);
    ds_.Last();
    // Last stands on the final row and not past it, unlike the end of the loop above, so Eof is
    // false again.
    EXPECT_FALSE(ds_.Eof());
    EXPECT_EQ(ds_.FieldByName("DNKEY").AsInteger(), 3);
    // A row number taken while walking brings the walk back to that row.
    EXPECT_EQ(ds_.RecNo(), 2u);
    // Row numbers count from zero, so 1 is the second row, with key 2.
    ds_.MoveTo(1);
    EXPECT_EQ(ds_.FieldByName("DNKEY").AsInteger(), 2);
    ds_.Next();
    EXPECT_EQ(ds_.RecNo(), 2u);
    // A number beyond the end is no error. It leaves the dataset past the last row, where RecNo
    // equals the row count, here 3.
    ds_.MoveTo(7);
    EXPECT_TRUE(ds_.Eof());
    EXPECT_EQ(ds_.RecNo(), 3u);

    ds_.Open("select DNKEY from T_DS where DNKEY > 10");
    EXPECT_TRUE(ds_.IsEmpty());
    EXPECT_TRUE(ds_.Eof() && ds_.Bof());
    EXPECT_EQ(ds_.RecordCount(), 0u);
    ASSERT_TRUE(ds_.HasField("DNKEY"));
    // An open result without rows still knows its columns, and reading one gives a null. After
    // Close the same read throws, so the two states must not be confused.
    EXPECT_TRUE(ds_.FieldByName("DNKEY").IsNull());

    ds_.Close();
    EXPECT_FALSE(ds_.Active());
    EXPECT_THROW((void)ds_.FieldByName("DNKEY"), DbError);
}

TEST_P(DatasetTest, BindsEveryParameterKind) {
    Exec(
        "INSERT INTO T_DS VALUES (5, 'it''s', 2.25, '2010-03-04 00:00:00', '2010-03-04 05:06:07')");
    // Parameter names match without regard to case: :Sleutel takes its value from sleutel and
    // :tekst from TEKST. The row was stored from literals and is found only if all five conditions
    // hold, so each kind must be bound in a form that compares equal to what the database stored.
    ds_.Open(
        "select DNKEY from T_DS where DNKEY = :Sleutel and DVTEKST = :tekst and DFGETAL = :getal "
        "and DDDATUM = :datum and DDMOMENT = :moment",
        {{"sleutel", 5LL},
         {"TEKST", std::string("it's")},
         {"getal", 2.25},
         {"datum", EncodeDateTime(2010, 3, 4, 0, 0, 0)},
         {"moment", EncodeDateTime(2010, 3, 4, 5, 6, 7)}});
    EXPECT_EQ(ds_.RecordCount(), 1u);

    // A NULL parameter compares as unknown, so nothing equals it.
    ds_.Open("select DNKEY from T_DS where DVTEKST = :leeg or DNKEY = :k",
             {{"leeg", Value{}}, {"k", 5LL}});
    // Unknown or true is true, so the row is still found by its key. The next query lacks that
    // second half and finds nothing.
    EXPECT_EQ(ds_.RecordCount(), 1u);
    ds_.Open("select DNKEY from T_DS where DVTEKST = :leeg", {{"leeg", Value{}}});
    EXPECT_TRUE(ds_.IsEmpty());
}

TEST_P(DatasetTest, DatePeriodBoundsAreInclusiveAndAParameterMayRepeat) {
    Exec(
        "INSERT INTO T_DS (DNKEY, DDDATUM) VALUES (1, '2009-01-01 00:00:00');"
        "INSERT INTO T_DS (DNKEY, DDDATUM) VALUES (2, '2009-01-15 00:00:00');"
        "INSERT INTO T_DS (DNKEY, DDDATUM) VALUES (3, '2009-01-31 00:00:00');"
        "INSERT INTO T_DS (DNKEY, DDDATUM) VALUES (4, '2009-02-01 00:00:00');"
        "INSERT INTO T_DS (DNKEY, DDDATUM) VALUES (5, '2008-12-31 00:00:00');"
        "INSERT INTO T_DS (DNKEY, DDMOMENT) VALUES (6, '2009-01-31 00:00:01')");
    const Params period{{"DatumVan", EncodeDateTime(2009, 1, 1, 0, 0, 0)},
                        {"DatumTm", EncodeDateTime(2009, 1, 31, 0, 0, 0)}};
    // Rows 1 and 3 lie exactly on the bounds, and rows 4 and 5 one day outside them. Row 6 has no
    // date and a moment one second after DatumTm, so it drops out only if the comparison keeps the
    // time of day. Both names occur more than once in the text but have a single entry in the
    // parameter list.
    ds_.Open(
        "select DNKEY from T_DS where (DDDATUM >= :DatumVan and DDDATUM <= :DatumTm "
        "and DDDATUM between :DatumVan and :DatumTm) or DDMOMENT <= :DatumTm order by DNKEY",
        period);
    std::vector<long long> keys;
    for (; !ds_.Eof(); ds_.Next()) keys.push_back(ds_.FieldByName("DNKEY").AsInteger());
    EXPECT_EQ(keys, (std::vector<long long>{1, 2, 3}));
}

TEST_P(DatasetTest, UnicodeTextRoundTrips) {
    const std::string text = "\xC3\xA9 \xC3\xAB \xC3\xBC";  // é ë ü
    connection_->Execute("INSERT INTO T_DS (DNKEY, DVTEKST) VALUES (:k, :t)",
                         {{"k", 1LL}, {"t", text}});
    // The first row went in as a bound value, this one as part of the statement text. The filter
    // on the bound text finds two rows only if both routes store the same characters.
    Exec("INSERT INTO T_DS (DNKEY, DVTEKST) VALUES (2, '" + text + "')");
    ds_.Open("select DVTEKST from T_DS where DVTEKST = :t order by DNKEY", {{"t", text}});
    ASSERT_EQ(ds_.RecordCount(), 2u);
    for (; !ds_.Eof(); ds_.Next()) EXPECT_EQ(ds_.FieldByName("DVTEKST").AsString(), text);
}

TEST_P(DatasetTest, ExecuteReportsChangedRows) {
    EXPECT_EQ(connection_->Execute("INSERT INTO T_DS (DNKEY) VALUES (:k)", {{"k", 1LL}}), 1);
    EXPECT_EQ(connection_->Execute("INSERT INTO T_DS (DNKEY) VALUES (:k)", {{"k", 2LL}}), 1);
    // Without a where clause both rows inserted above count as changed. The update after it
    // matches nothing, which is reported as 0 and not as an error.
    EXPECT_EQ(connection_->Execute("UPDATE T_DS SET DVTEKST = :t", {{"t", std::string("a")}}), 2);
    EXPECT_EQ(connection_->Execute("UPDATE T_DS SET DVTEKST = 'b' WHERE DNKEY = 9"), 0);
}

TEST_P(DatasetTest, ErrorsNameTheDatasetAndTheQuery) {
    // Over ODBC (Oracle, SQL Server) every name is sent in upper case, keywords with them.
    const std::string sql = GetParam() == Backend::Odbc
                                ? "SELECT * FROM GEEN_TABEL WHERE DNKEY = 1"
                                : "select * from GEEN_TABEL where DNKEY = 1";
    try {
        ds_.Open(sql);
        FAIL() << "no error for a missing table";
    } catch (const DbError& e) {
        const std::string message = e.what();
        // With start position 0, rfind can match only at the beginning, so this demands that the
        // message starts with the dataset name.
        EXPECT_EQ(message.rfind("TblTest: ", 0), 0u) << message;
        EXPECT_NE(message.find(sql), std::string::npos) << message;
        // The database's own message names the table too, besides the query text.
        std::string lower = message;
        // The test does not depend on the case in which a database repeats the name. The cast is
        // needed because tolower is undefined for negative char values.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto first = lower.find("geen_tabel");
        // The query text inside the message already holds the name once, hence the search for a
        // second occurrence after the first.
        EXPECT_NE(lower.find("geen_tabel", first + 1), std::string::npos) << message;
        // The parts stay available apart (PostgreSQL's own message quotes the statement's line).
        EXPECT_EQ(e.DatasetName(), "TblTest");
        EXPECT_EQ(e.Statement(), sql);
        EXPECT_EQ(e.Message().find("TblTest"), std::string::npos) << e.Message();
        EXPECT_EQ(message, "TblTest: " + e.Message() + " [" + sql + "]");
    }
    // A failed Open must leave the dataset closed, so no caller can read rows from it.
    EXPECT_FALSE(ds_.Active());

    // A parameter in the text without a value in the list is an error; it is not quietly bound as
    // null.
    EXPECT_THROW(ds_.Open("select DNKEY from T_DS where DNKEY = :ontbreekt"), DbError);
    const std::string insert = "INSERT INTO GEEN_TABEL VALUES (1)";
    try {
        connection_->Execute(insert);
        FAIL() << "no error for a missing table";
    } catch (const DbError& e) {
        // A statement run on the connection itself belongs to no dataset, so the name is empty and
        // the message has no prefix.
        EXPECT_EQ(e.DatasetName(), "");
        EXPECT_EQ(e.Statement(), insert);
        EXPECT_EQ(std::string(e.what()), e.Message() + " [" + insert + "]");
    }
    // SQLite would run the first of two statements alone; it must refuse the text instead.
    if (IsSqlite()) {
        EXPECT_THROW(connection_->Execute("INSERT INTO T_DS (DNKEY) VALUES (1); DELETE FROM T_DS"),
                     DbError);
    }
    // One trailing semicolon is still accepted. The count of 0 also shows that, on SQLite, the
    // refused pair above did not leave its first insert behind.
    ds_.Open("select count(*) as N from T_DS;");
    EXPECT_EQ(ds_.FieldByName("N").AsInteger(), 0);
}

TEST_P(DatasetTest, AsIntegerOfTextThatIsNoIntegerFails) {
    Exec(
        "INSERT INTO T_DS (DNKEY, DVTEKST) VALUES (1, 'abc');"
        "INSERT INTO T_DS (DNKEY, DVTEKST) VALUES (2, '17')");
    ds_.Open("select DVTEKST from T_DS order by DNKEY");
    EXPECT_THROW((void)ds_.FieldByName("DVTEKST").AsInteger(), ConversionError);
    EXPECT_THROW((void)ds_.FieldByName("DVTEKST").AsFloat(), ConversionError);
    EXPECT_THROW((void)ds_.FieldByName("DVTEKST").AsDateTime(), ConversionError);
    ds_.Next();
    // The same text column does convert when the whole text is an integer, so the outcome depends
    // on the value and not on the column type.
    EXPECT_EQ(ds_.FieldByName("DVTEKST").AsInteger(), 17);
}

TEST_P(DatasetTest, NumbersReadAsTextInShortestForm) {
    // In binary floating point 0.1 + 0.2 is 0.30000000000000004, so the text has to be rounded to
    // fewer digits than a double can show. Writing 1.0 keeps the division from being done in
    // integers, which would give 0.
    ds_.Open("select 0.1 + 0.2 as SOM, 1.0 / 4 as KWART, 3 as DRIE");
    EXPECT_EQ(ds_.FieldByName("SOM").AsString(), "0.3");
    EXPECT_EQ(ds_.FieldByName("KWART").AsString(), "0.25");
    EXPECT_EQ(ds_.FieldByName("DRIE").AsString(), "3");
}

TEST_P(DatasetTest, LowerCaseTableNamesAppliesBeforeTheQueryRuns) {
    // With this setting on, the table name goes to lower case, and the carriage return and line
    // feed each become a space, hence the double spaces. Column names keep their case, and the
    // expected text is the same for every backend, ODBC included.
    connection_->SetLowerCaseTableNames(true);
    ds_.Open("select DNKEY\r\nfrom T_DS\r\nwhere DNKEY = 1");
    EXPECT_EQ(ds_.Sql(), "select DNKEY  from t_ds  where DNKEY = 1");
    connection_->SetLowerCaseTableNames(false);
    ds_.Open("select DnKey\nfrom T_ds where DvTekst = 'Tekst' or \"dvtekst\" = 'x'");
    // With the setting off, the text is sent as written, line break included, except over ODBC,
    // where everything but the literals and the double-quoted name goes to upper case.
    EXPECT_EQ(ds_.Sql(),
              GetParam() == Backend::Odbc
                  ? "SELECT DNKEY\nFROM T_DS WHERE DVTEKST = 'Tekst' OR \"dvtekst\" = 'x'"
                  : "select DnKey\nfrom T_ds where DvTekst = 'Tekst' or \"dvtekst\" = 'x'");
}

TEST_P(DatasetTest, ValuesKeepTheirKindPerColumnType) {
    Exec(
        "CREATE TABLE T_KIND (DNKEY INTEGER, DNGROOT BIGINT, DVTEKST VARCHAR(10), DTLANG TEXT, "
        "DFGETAL NUMERIC(12,4), DFDUBBEL DOUBLE PRECISION)");
    // Far longer than the other texts here, so a read through a small fixed buffer would show up
    // as a shortened value.
    const std::string lang(20'000, 'x');
    connection_->Execute("INSERT INTO T_KIND VALUES (:k, :g, :t, :l, :f, :d)",
                         {{"k", 1LL},
                          {"g", 9'000'000'000LL},
                          {"t", std::string("abc")},
                          {"l", lang},
                          {"f", 2.5},
                          {"d", 0.1}});
    ds_.Open("select T_KIND.*, (select count(*) from T_KIND) as AANTAL from T_KIND");
    // The second argument only supplies a type: its value is ignored, and decltype picks the
    // alternative to test for. 0LL thus asks for an integer, 0.0 for a double and std::string()
    // for text.
    const auto holds = [&](const char* column, auto kind) {
        using Kind = decltype(kind);
        return std::holds_alternative<Kind>(ds_.FieldByName(column).AsVariant());
    };
    EXPECT_TRUE(holds("DNKEY", 0LL));
    EXPECT_TRUE(holds("DNGROOT", 0LL));
    // AANTAL comes from a subquery, which in SQLite has no declared column type to go by, yet a
    // count must still read as an integer.
    EXPECT_TRUE(holds("AANTAL", 0LL));
    EXPECT_TRUE(holds("DVTEKST", std::string()));
    EXPECT_TRUE(holds("DTLANG", std::string()));
    EXPECT_TRUE(holds("DFGETAL", 0.0));
    EXPECT_TRUE(holds("DFDUBBEL", 0.0));
    // 9,000,000,000 is above the 32-bit maximum of 2,147,483,647, so the value has to stay 64 bits
    // wide from binding to reading.
    EXPECT_EQ(ds_.FieldByName("DNGROOT").AsInteger(), 9'000'000'000LL);
    EXPECT_EQ(ds_.FieldByName("DTLANG").AsString(), lang);
    EXPECT_EQ(ds_.FieldByName("DFGETAL").AsString(), "2.5");
    EXPECT_EQ(ds_.FieldByName("DFDUBBEL").AsString(), "0.1");
    EXPECT_EQ(ds_.FieldByName("AANTAL").AsInteger(), 1);
}

TEST_P(DatasetTest, AnOpenWithoutConnectionFails) {
    // No Attach follows, so Open has no connection to run on. It must report that with the same
    // error type as a failing query and stay inactive.
    Dataset loose("TblLos");
    EXPECT_THROW(loose.Open("select 1"), DbError);
    EXPECT_FALSE(loose.Active());
}

INSTANTIATE_TEST_SUITE_P(Backends, DatasetTest, ::testing::ValuesIn(test::AvailableBackends()),
                         test::BackendParamName);

TEST(ConnectionTest, ConnectErrorsCarryNoCredentials) {
    // Each row has to fail to connect: a port where no server is expected, a driver name that is
    // not installed and a folder that does not exist.
    const struct {
        Engine engine;
        std::string connectString;
    } cases[] = {
        {Engine::Postgres,
         "host=127.0.0.1 port=1 dbname=nergens user=geheimeGebruiker password=geheimWachtwoord"},
        {Engine::Odbc,
         "DRIVER={Bestaat Niet};SERVER=x;DATABASE=y;UID=geheimeGebruiker;PWD=geheimWachtwoord"},
        {Engine::Sqlite, "db=/nonexistent-folder/geheimeGebruiker/x.db"},
    };
    for (const auto& c : cases) {
        try {
            Connection::Open(c.engine, c.connectString);
            // FAIL would return from the test here; ADD_FAILURE records the problem and lets the
            // remaining engines be tried.
            ADD_FAILURE() << "connected to " << c.connectString;
        } catch (const DbError& e) {
            const std::string message = e.what();
            EXPECT_FALSE(message.empty());
            EXPECT_EQ(message.find("geheimWachtwoord"), std::string::npos) << message;
            // For SQLite the name is part of a file path and not a user setting, so the message
            // may show it.
            if (c.engine != Engine::Sqlite) {
                EXPECT_EQ(message.find("geheimeGebruiker"), std::string::npos) << message;
            }
        }
    }
}

// Every request thread has its own connection; concurrent writers must wait for each other
// instead of failing with "database is locked".
TEST(ConnectionTest, ConcurrentSqliteWritersNeverFailOnALockedDatabase) {
    TestDatabase database(Backend::Sqlite);
    database.Exec("CREATE TABLE T_CONC (DNTHREAD INTEGER, DNROW INTEGER)");
    // 25 threads with 20 rows each must leave 500 rows, counted at the end over a new connection.
    constexpr int kThreads = 25;
    constexpr int kRowsPerThread = 20;
    std::atomic<int> failures{0};
    std::string firstError;
    std::mutex errorMutex;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while earlier threads run. The rest
        // is captured by reference, which holds because all threads are joined before those locals
        // go out of scope.
        threads.emplace_back([&, t] {
            try {
                auto connection = database.Connect();
                Dataset ds("TblWorker");
                ds.Attach(connection.get());
                for (int r = 0; r < kRowsPerThread; ++r) {
                    connection->Execute(
                        "INSERT INTO T_CONC VALUES (:t, :r)",
                        {{"t", static_cast<long long>(t)}, {"r", static_cast<long long>(r)}});
                    // The dataset is not closed before the next insert, so each thread mixes
                    // writes with reads on its one connection while the others do the same.
                    ds.Open("select count(*) as N from T_CONC where DNTHREAD = :t",
                            {{"t", static_cast<long long>(t)}});
                }
            } catch (const std::exception& e) {
                // An exception that left the thread function would end the whole process, so each
                // worker catches its own. The counter is atomic, but the string needs the mutex.
                ++failures;
                const std::lock_guard lock(errorMutex);
                if (firstError.empty()) firstError = e.what();
            }
        });
    }
    // Once every thread is joined, none can write firstError, so it is read below without the
    // lock.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0) << firstError;
    auto connection = database.Connect();
    Dataset ds("TblCheck");
    ds.Attach(connection.get());
    ds.Open("select count(*) as N from T_CONC");
    EXPECT_EQ(ds.FieldByName("N").AsInteger(), kThreads * kRowsPerThread);
}

TEST(ConnectionTest, SqliteLikeIsCaseSensitive) {
    TestDatabase database(Backend::Sqlite);
    auto connection = database.Connect();
    Dataset ds("TblTemp");
    ds.Attach(connection.get());
    // SQLite's LIKE ignores the case of ASCII letters by default, so an empty result shows that
    // the connection has changed this. The second query shows that the % wildcard still works.
    ds.Open("select 1 as X where 'ABC' like 'abc'");
    EXPECT_TRUE(ds.IsEmpty());
    ds.Open("select 1 as X where 'ABC' like 'AB%'");
    EXPECT_FALSE(ds.IsEmpty());
}

}  // namespace
}  // namespace zr::db
