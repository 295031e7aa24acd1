/*
 * Runs TdmZaro and its query helpers against live databases, from the parsing of version numbers
 * up to threads racing for one row. Most tests follow one path: a fixture creates a TestDatabase,
 * InitDatamodule connects a module to it, and the test then works from two sides. The module does
 * the reading and writing, while Exec and Tekst on the fixture arrange and check rows outside it.
 * The module's own datasets are shared by its methods, so many tests also check whether a dataset
 * was left open or closed. A smaller fixture, for PostgreSQL only, covers logging on and what a
 * refused logon reveals.
 */
#include "data/FZaroDatamodule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LogVanger.h"
#include "data/SqlNaam.h"
#include "support/TestDatabase.h"

namespace zr {
namespace {

// Each dot counts as the digit 0 and the result is read as one number: "3.1.2" becomes 30102, but
// "3.10" becomes 3010 and so ranks below it. Text with anything besides digits and dots gives 0,
// as does a number too large for an int.
TEST(VersieNummer, ReadsDotsAsZeros) {
    const struct {
        const char* versie;
        int nummer;
    } cases[] = {
        {"3.1.2", 30102}, {"3.0.6", 30006}, {"3.2.0", 30200}, {"3.10", 3010}, {"3.1", 301},
        {"", 0},          {"abc", 0},       {"3.1a", 0},      {" 3.1", 0},    {"99999999999", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(VersieNummer(c.versie), c.nummer) << c.versie;
}

// A name may hold letters, digits, underscores and $, does not start with a digit, and may have
// one dot with a name on both sides. An accepted name comes back unchanged; quotes, blanks and a
// second dot are refused by exception.
TEST(SqlNaam, AcceptsOnlyPlainNames) {
    for (const char* naam : {"TBBOUWWERKZ", "DvOmschrijving", "ZARO.TBPROCEDURES", "T_1$", "_x"}) {
        EXPECT_EQ(SqlNaam(naam), naam);
    }
    for (const char* naam :
         {"", "1TB", "TB X", "TB;drop table x", "a.b.c", "TB--", "\"TB\"", "TB'", ".TB", "TB."}) {
        EXPECT_THROW(SqlNaam(naam), db::DbError) << naam;
    }
}

TEST(TdmZaroZonderConnectie, UnknownDriverLeavesItUnconnected) {
    TWebService service;
    service.Driver = "Oracle";
    TdmZaro dm;
    EXPECT_FALSE(dm.InitDatamodule(service));
    EXPECT_FALSE(dm.Connected());
    EXPECT_EQ(dm.ConnectionKind(), TConnectionKind::ckOnbekend);
    EXPECT_EQ(dm.DatamodelVersie(), "");
    // Without a connection there is nothing to return a reference to, so asking for it throws, as
    // does a settings lookup.
    EXPECT_THROW(dm.Connection(), db::DbError);
    EXPECT_THROW(dm.LeesTekst("Programma", "X"), db::DbError);
    // Without a key no query runs, so even an unconnected module answers.
    EXPECT_EQ(dm.GetProcedureNaam(std::nullopt), "");
    // Questions with a yes or no answer say no here instead of throwing, and so does the write of
    // the version row.
    EXPECT_FALSE(dm.IsDatabaseVersie("3.1"));
    EXPECT_FALSE(dm.SchrijfVersieRij("RuVo-Publicatielijst", "3.1.2.1"));
    // No connection is a failed logon, whatever the reason.
    EXPECT_EQ(dm.Verslag().aanmeldingenMislukt, 1u);
    // The lookups and the write above failed before any statement reached a database, so they do
    // not count as failed statements.
    EXPECT_EQ(dm.Verslag().opdrachtenMislukt, 0u);
    EXPECT_EQ(dm.Verslag().bereikbaar, false);
}

// "hh:mm:ss" with two digits each.
bool IsTijd(const std::string& t) {
    // The length is tested first, so the fixed positions used here and below exist.
    if (t.size() != 8 || t[2] != ':' || t[5] != ':') return false;
    for (const std::size_t i : {0, 1, 3, 4, 6, 7}) {
        if (t[i] < '0' || t[i] > '9') return false;
    }
    // With the digits established, comparing text equals comparing numbers: "23" passes and "24"
    // does not. For minutes and seconds the first digit decides, as '5' allows at most 59.
    return t.substr(0, 2) < "24" && t[3] < '6' && t[6] < '6';
}

// Each test runs once per backend. Tests drop tables and change rows freely, so they depend on
// SetUp giving each of them its own database.
class TdmZaroTest : public ::testing::TestWithParam<test::Backend> {
  protected:
    void SetUp() override { db_ = std::make_unique<test::TestDatabase>(GetParam()); }

    // A data module on the test database; connected or the test stops.
    std::unique_ptr<TdmZaro> Verbind() const {
        auto dm = std::make_unique<TdmZaro>();
        EXPECT_TRUE(dm->InitDatamodule(db_->Service()));
        return dm;
    }
    // Changes existing rows and inserts none, so it has no effect once the table has been emptied.
    // The text goes straight between quotes and must not contain one itself.
    void ZetVersie(const std::string& versie) const {
        db_->Exec("update VWADM_DATABASE_INFO set DATABASEVERSIE = '" + versie + "'");
    }
    // Reads the first column of the first row without going through the data module, so a test
    // sees what is really stored. "<geen>" comes back when there is no value, which keeps that
    // apart from an empty text.
    std::string Tekst(const std::string& sql) const {
        // Declared before the dataset, which is given only a raw pointer to it; the dataset is
        // thus destroyed first.
        auto connection = db_->Connect();
        db::Dataset ds("Controle");
        ds.Attach(connection.get());
        return QueryWaarde(ds, sql, {}, "<geen>", false);
    }

    std::unique_ptr<test::TestDatabase> db_;
};

TEST_P(TdmZaroTest, ConnectsWithTheKindOfItsDriver) {
    // Must exist before Verbind, because the lines checked below are logged while connecting.
    test::LogVanger log(9);
    const auto dm = Verbind();
    ASSERT_TRUE(dm->Connected());
    const TConnectionKind verwacht = test::KindOf(GetParam());
    EXPECT_EQ(dm->ConnectionKind(), verwacht);
    EXPECT_EQ(dm->Connection().LowerCaseTableNames(), verwacht == TConnectionKind::ckPgs);
    EXPECT_EQ(dm->DatamodelVersie(), "3.1");
    EXPECT_TRUE(log.Bevat("TdmZaro - init datamodule\r\n")) << log.Tekst();
    EXPECT_TRUE(log.Bevat("TdmZaro - " + db_->Service().Database + "\r\n")) << log.Tekst();
    EXPECT_TRUE(log.Bevat("UConnectionAlgemeen - open connectie\r\n")) << log.Tekst();
    EXPECT_FALSE(log.Bevat("fout")) << log.Tekst();
    EXPECT_FALSE(log.Bevat(db_->Service().Password)) << log.Tekst();
}

// Only versions beginning with 3.1 count as the 3.1 model, and "3.10" is one of them by its text.
// Everything else here, including the higher 3.2.0, an empty version and a bare "3", falls back to
// 3.0.
TEST_P(TdmZaroTest, DatamodelVersionFollowsTheDatabase) {
    const struct {
        const char* versie;
        const char* datamodel;
    } cases[] = {
        {"3.1.2", "3.1"}, {"3.1.0", "3.1"}, {"3.10", "3.1"}, {"3.0.6", "3.0"},
        {"3.2.0", "3.0"}, {"", "3.0"},      {"3", "3.0"},
    };
    for (const auto& c : cases) {
        ZetVersie(c.versie);
        EXPECT_EQ(Verbind()->DatamodelVersie(), c.datamodel) << c.versie;
    }
}

TEST_P(TdmZaroTest, WithoutTheVersionViewTheDatabaseIsTheOlderModel) {
    db_->Exec("delete from VWADM_VIEWS");
    EXPECT_EQ(Verbind()->DatamodelVersie(), "3.0");
    // Now the view is listed but cannot be read. Connecting still succeeds with the older model,
    // whereas asking for the version directly throws.
    db_->Exec("insert into VWADM_VIEWS (DVNAAM) values ('vwadm_database_info')");
    db_->Exec("drop table VWADM_DATABASE_INFO");
    const auto dm = Verbind();
    EXPECT_EQ(dm->DatamodelVersie(), "3.0");
    EXPECT_FALSE(dm->TblTemp.Active());
    EXPECT_THROW(dm->LeesDatabaseVersie(), db::DbError);
    EXPECT_FALSE(dm->TblTemp.Active());
    EXPECT_THROW(dm->MinimaleDatabaseVersie("3.1.2", "3.1"), db::DbError);
}

// In these cases the answer is yes when the stored number is not below the minimum and the minimum
// itself starts with the prefix. So 3.1.2 against 3.0.6 passes with prefix 3.0 (30102 against
// 30006) but fails with 3.1, and an empty prefix excludes nothing. One module serves all cases, so
// the version has to be read again at each call.
TEST_P(TdmZaroTest, MinimaleDatabaseVersie) {
    const struct {
        const char* versie;
        const char* minimum;
        const char* prefix;
        bool verwacht;
    } cases[] = {
        {"3.1.1", "3.1.2", "3.1", false},  {"3.1.2", "3.1.2", "3.1", true},
        {"3.2.0", "3.1.2", "3.1", true},   {"3.10", "3.1.2", "3.1", false},
        {" 3.1.2 ", "3.1.2", "3.1", true}, {"3.1.2", "3.0.6", "3.0", true},
        {"3.0.5", "3.0.6", "3.0", false},  {"3.1.2", "3.0.6", "3.1", false},
        {"3.1.2", "3.0.6", "", true},      {"", "3.0.6", "", false},
    };
    const auto dm = Verbind();
    for (const auto& c : cases) {
        ZetVersie(c.versie);
        EXPECT_EQ(dm->MinimaleDatabaseVersie(c.minimum, c.prefix), c.verwacht)
            << '"' << c.versie << "\" " << c.minimum << ' ' << c.prefix;
    }
    ZetVersie(" 3.1.2\t");
    EXPECT_EQ(dm->LeesDatabaseVersie(), "3.1.2");
    // A table without rows is no error, unlike a missing table: the version is empty, counts as 0
    // and meets no minimum here.
    db_->Exec("delete from VWADM_DATABASE_INFO");
    EXPECT_EQ(dm->LeesDatabaseVersie(), "");
    EXPECT_FALSE(dm->MinimaleDatabaseVersie("3.1.2", "3.1"));
}

TEST_P(TdmZaroTest, ViewAndColumnChecks) {
    const auto dm = Verbind();
    EXPECT_TRUE(dm->ViewBestaat("vwadm_database_info"));
    EXPECT_TRUE(dm->ViewBestaat("VwAdm_Database_Info"));
    EXPECT_FALSE(dm->ViewBestaat("VWBESTAATNIET"));
    // Taken as SQL, this name would make the condition true for every row; it must be compared as
    // plain text and match none.
    EXPECT_FALSE(dm->ViewBestaat("x' or '1'='1"));
    EXPECT_FALSE(dm->TblTemp.Active());

    EXPECT_TRUE(dm->VeldBestaat("databaseversie", "select * from VWADM_DATABASE_INFO"));
    // A field that is found leaves the query open in TblTemp; one that is not found closes it. A
    // query that cannot run throws, so false means only that the field is absent.
    EXPECT_TRUE(dm->TblTemp.Active());
    EXPECT_FALSE(dm->VeldBestaat("DVANDERS", "select * from VWADM_DATABASE_INFO"));
    EXPECT_FALSE(dm->TblTemp.Active());
    EXPECT_THROW(dm->VeldBestaat("X", "select * from VWBESTAATNIET"), db::DbError);
}

TEST_P(TdmZaroTest, DescriptionLookups) {
    db_->Exec(
        "insert into TBBOUWWERKZ (DNKEY, DVOMSCHRIJVING) values (7, 'Dakkapel');"
        "insert into TBBOUWWERKZ (DNKEY, DVOMSCHRIJVING) values (8, NULL);"
        "insert into TBPROCEDURES (DNKEY, DNVOLGNR, DVPROCNAAM) values (3, 1, 'Regulier')");
    const auto dm = Verbind();
    EXPECT_EQ(dm->GetOmschrijving("TBBOUWWERKZ", 7), "Dakkapel");
    // A description that is NULL and a key without a row both give an empty text, so callers
    // cannot tell them apart. A missing table does throw.
    EXPECT_EQ(dm->GetOmschrijving("TBBOUWWERKZ", 8), "");
    EXPECT_EQ(dm->GetOmschrijving("TBBOUWWERKZ", 9), "");
    EXPECT_EQ(dm->GetProcedureNaam(3), "Regulier");
    EXPECT_EQ(dm->GetProcedureNaam(4), "");
    EXPECT_EQ(dm->GetProcedureNaam(std::nullopt), "");
    EXPECT_FALSE(dm->TblLookup.Active());
    EXPECT_THROW(dm->GetOmschrijving("TBBESTAATNIET", 1), db::DbError);
    EXPECT_THROW(dm->GetOmschrijving("TBBOUWWERKZ where 1=1 --", 1), db::DbError);
    EXPECT_FALSE(dm->TblLookup.Active());
}

// The default "std" is returned for no row, for a NULL value, and for several rows where a single
// one is demanded. An empty column name means the first column. The query sorts on DNKEY, so its
// first row is key 1, with 'Een' and 10.
TEST_P(TdmZaroTest, QueryWaardeRules) {
    db_->Exec(
        "insert into TBPROCEDURES (DNKEY, DNVOLGNR, DVPROCNAAM) values (1, 10, 'Een');"
        "insert into TBPROCEDURES (DNKEY, DNVOLGNR, DVPROCNAAM) values (2, 20, NULL)");
    const auto dm = Verbind();
    db::Dataset& ds = dm->TblWorker;
    const std::string twee = "select DVPROCNAAM, DNVOLGNR from TBPROCEDURES order by DNKEY";
    const struct {
        std::string sql;
        db::Params params;
        bool singleRow;
        std::string kolom;
        std::string verwacht;
    } cases[] = {
        {twee, {}, true, "", "std"},   // two rows where one is demanded
        {twee, {}, false, "", "Een"},  // first row, first column
        {twee, {}, false, "DNVOLGNR", "10"},
        {"select DVPROCNAAM from TBPROCEDURES where DNKEY = :K", {{"K", 2LL}}, true, "", "std"},
        {"select DVPROCNAAM from TBPROCEDURES where DNKEY = :K", {{"K", 5LL}}, false, "", "std"},
        {"select DVPROCNAAM from TBPROCEDURES where DNKEY = :K", {{"K", 1LL}}, true, "", "Een"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QueryWaarde(ds, c.sql, c.params, "std", c.singleRow, c.kolom), c.verwacht)
            << c.sql << " / " << c.kolom;
        EXPECT_FALSE(ds.Active());
    }
    // The default does not cover errors: a failing statement or an unknown column throws, and the
    // dataset is closed all the same.
    EXPECT_THROW(QueryWaarde(ds, "select X from TBBESTAATNIET", {}, "std", false), db::DbError);
    EXPECT_FALSE(ds.Active());
    EXPECT_THROW(QueryWaarde(ds, twee, {}, "std", false, "DVBESTAATNIET"), db::DbError);
    EXPECT_FALSE(ds.Active());

    EXPECT_TRUE(OpenQuery(ds, twee));
    EXPECT_TRUE(ds.Active());
    EXPECT_FALSE(IsLeeg(ds));
    // OpenQuery reports failure through its result instead of throwing. The dataset was still open
    // from the query before, and ends closed rather than keeping those old rows.
    EXPECT_FALSE(OpenQuery(ds, "select X from TBBESTAATNIET"));
    EXPECT_FALSE(ds.Active());
    // True means that the query ran, not that it found something; IsLeeg tells the difference.
    EXPECT_TRUE(OpenQuery(ds, "select * from TBPROCEDURES where DNKEY = :K", {{"K", 99LL}}));
    EXPECT_TRUE(IsLeeg(ds));
    // After a failed query the connection serves the next one normally.
    EXPECT_EQ(dm->GetProcedureNaam(1), "Een");
}

TEST_P(TdmZaroTest, VersionRowIsInsertedOnceThenUpdated) {
    const auto dm = Verbind();
    const std::string aantal =
        "select count(*) from TBINITIALISATIE where upper(DVITEM) = 'VERSIENUMMER'";
    ASSERT_TRUE(dm->SchrijfVersieRij("RuVo-Publicatielijst", "3.1.2.0"));
    EXPECT_EQ(Tekst(aantal), "1");
    EXPECT_EQ(Tekst("select DVSECTIE from TBINITIALISATIE"), "RuVo-Publicatielijst");
    EXPECT_EQ(Tekst("select DVITEM from TBINITIALISATIE"), "Versienummer");
    EXPECT_EQ(Tekst("select DVSTRING from TBINITIALISATIE"), "3.1.2.0");

    // The section is matched without regard to case, so this updates the row written above. Its
    // section keeps the first spelling and only the contents change.
    ASSERT_TRUE(dm->SchrijfVersieRij("ruvo-publicatielijst", "3.1.2.1"));
    EXPECT_EQ(Tekst(aantal), "1");
    EXPECT_EQ(Tekst("select DVSECTIE from TBINITIALISATIE"), "RuVo-Publicatielijst");
    EXPECT_EQ(dm->LeesTekst("RUVO-PUBLICATIELIJST", "versienummer"), "3.1.2.1");
    // Each write also stamps the row, with the day in its date column and the time of day as text
    // in DVINFO.
    EXPECT_EQ(dm->LeesDatum("RuVo-Publicatielijst", "Versienummer"), Today());
    const std::string tijd =
        dm->LeesInitialisatieKolom("RuVo-Publicatielijst", "Versienummer", "DVINFO");
    EXPECT_TRUE(IsTijd(tijd)) << tijd;
    EXPECT_FALSE(dm->TblWorker.Active());
}

// A row is identified by section and item together. The stored upper case row is updated in place,
// so the count stays 2, and the same item under 'PROGRAMMA' keeps its value.
TEST_P(TdmZaroTest, VersionRowKeepsOtherSectionsApart) {
    db_->Exec(
        "insert into TBINITIALISATIE (DVSECTIE, DVITEM, DVSTRING) values "
        "('PROGRAMMA', 'VERSIENUMMER', 'ander');"
        "insert into TBINITIALISATIE (DVSECTIE, DVITEM, DVSTRING) values "
        "('RUVO-PUBLICATIELIJST', 'VERSIENUMMER', 'oud')");
    const auto dm = Verbind();
    ASSERT_TRUE(dm->SchrijfVersieRij("RuVo-Publicatielijst", "3.1.2.1"));
    EXPECT_EQ(Tekst("select count(*) from TBINITIALISATIE"), "2");
    EXPECT_EQ(dm->LeesTekst("Programma", "Versienummer"), "ander");
    EXPECT_EQ(dm->LeesTekst("RuVo-Publicatielijst", "Versienummer"), "3.1.2.1");
    // A section that would end the literal early is stored as it is.
    ASSERT_TRUE(dm->SchrijfVersieRij("x' or '1'='1", "9"));
    // Had the quotes ended the literal, the condition would have matched existing rows and updated
    // them. A third row and an untouched 'ander' show that it did not.
    EXPECT_EQ(Tekst("select count(*) from TBINITIALISATIE"), "3");
    EXPECT_EQ(dm->LeesTekst("Programma", "Versienummer"), "ander");
}

TEST_P(TdmZaroTest, VersionRowFailureDoesNotEscape) {
    const auto dm = Verbind();
    // Dropped after connecting, so the write itself is what fails. It answers false where the
    // lookups for a missing table throw.
    db_->Exec("drop table TBINITIALISATIE");
    EXPECT_FALSE(dm->SchrijfVersieRij("RuVo-Publicatielijst", "3.1.2.1"));
    EXPECT_FALSE(dm->TblWorker.Active());
}

TEST_P(TdmZaroTest, ItsReportCountsEveryFailedStatementOfItsOwnLoan) {
    {
        // The module lives only in this block. Its connection has to be given back before the last
        // check borrows one again.
        const auto dm = Verbind();
        EXPECT_EQ(dm->Verslag().aanmeldingenMislukt, 0u);
        EXPECT_EQ(dm->Verslag().opdrachtenMislukt, 0u);
        EXPECT_EQ(dm->Verslag().bereikbaar, true);
        db_->Exec("drop table TBINITIALISATIE");
        // Swallowed or not, each failure counts.
        unsigned long long voor = dm->Verslag().opdrachtenMislukt;
        EXPECT_FALSE(dm->SchrijfVersieRij("RuVo-Publicatielijst", "3.1.2.1"));
        // Of the write only growth is asked, while each single lookup below must add exactly one,
        // whether it returns an empty text or throws.
        EXPECT_GT(dm->Verslag().opdrachtenMislukt, voor);
        voor = dm->Verslag().opdrachtenMislukt;
        EXPECT_EQ(dm->LeesInitialisatieKolom("Programma", "Coordinaten", "DVSTRING"), "");
        EXPECT_EQ(dm->Verslag().opdrachtenMislukt, voor + 1);
        EXPECT_THROW(dm->LeesTekst("Programma", "Coordinaten"), db::DbError);
        EXPECT_EQ(dm->Verslag().opdrachtenMislukt, voor + 2);
        // A failed statement does not make the database count as unreachable.
        EXPECT_EQ(dm->Verslag().bereikbaar, true);
    }
    // The next call borrows the same pooled connection and starts from nothing.
    EXPECT_EQ(Verbind()->Verslag().opdrachtenMislukt, 0u);
}

// Calls that start together on a database without a version row all find it missing; still
// only one row may come of it.
TEST_P(TdmZaroTest, VersionRowRaceLeavesOneRow) {
    constexpr int kDraden = 8;
    std::vector<std::unique_ptr<TdmZaro>> modules;
    // All modules connect beforehand, so that the threads differ as little as possible in when
    // they begin to write.
    for (int i = 0; i < kDraden; ++i) modules.push_back(Verbind());
    for (int ronde = 0; ronde < 3; ++ronde) {
        // A new section for each round, so that each one starts without a row.
        const std::string sectie = "Sectie" + std::to_string(ronde);
        std::atomic<int> geschreven{0};
        // The count must equal the number of threads: with fewer arrivals they would all wait
        // forever.
        std::latch start(kDraden);
        {
            // Each jthread joins when the vector is destroyed at the end of this block, so the
            // counter is final, and the variables the threads refer to still exist, when the
            // checks run.
            std::vector<std::jthread> draden;
            for (auto& dm : modules) {
                draden.emplace_back([&, module = dm.get()] {
                    start.arrive_and_wait();
                    if (module->SchrijfVersieRij(sectie, "3.1.2.1")) ++geschreven;
                });
            }
        }
        // A call that loses the race may report failure, so one success is enough; the single row
        // is what counts.
        EXPECT_GE(geschreven.load(), 1);
        EXPECT_EQ(Tekst("select count(*) from TBINITIALISATIE where DVSECTIE = '" + sectie + "'"),
                  "1");
    }
}

// On SQLite in WAL mode the reading rest of a call is one transaction, which the version row's
// write ends first (so it is never written inside it); other engines run as before.
TEST_P(TdmZaroTest, TheReadingRestOfACallIsOneTransactionOnSqlite) {
    const auto dm = Verbind();
    dm->LeesInEenTransactie();
    // The transaction is opened only on SQLite. Elsewhere the call leaves none open, and the rest
    // of the test must hold just the same.
    EXPECT_EQ(dm->Connection().InTransaction(), GetParam() == test::Backend::Sqlite);
    EXPECT_EQ(dm->LeesDatabaseVersie(), "3.1.2");
    ASSERT_TRUE(dm->SchrijfVersieRij("RuVo-Publicatielijst", "3.1.2.1"));
    EXPECT_FALSE(dm->Connection().InTransaction());
    // The module still holds its own connection, so Tekst reads over another one and finds the
    // value only if it was committed.
    EXPECT_EQ(Tekst("select DVSTRING from TBINITIALISATIE where DVITEM = 'Versienummer'"),
              "3.1.2.1");
}

TEST_P(TdmZaroTest, ConcurrentCallsEachHaveTheirOwnModule) {
    db_->Exec(
        "insert into TBINITIALISATIE (DVSECTIE, DVITEM, DVSTRING) values "
        "('RuVo-Publicatielijst', 'Modules', 'BOHMW')");
    constexpr int kDraden = 8;
    std::atomic<int> goed{0};
    {
        std::vector<std::jthread> draden;
        for (int i = 0; i < kDraden; ++i) {
            draden.emplace_back([&] {
                // Each thread makes its own module, since the datasets inside one are shared
                // state. A thread that cannot connect just returns, which leaves the total below
                // kDraden and fails the test.
                TdmZaro dm;
                if (!dm.InitDatamodule(db_->Service())) return;
                bool ok = dm.DatamodelVersie() == "3.1";
                for (int n = 0; n < 5; ++n) {
                    ok = ok && dm.LeesTekst("ruvo-publicatielijst", "modules") == "BOHMW";
                }
                if (ok) ++goed;
            });
        }
    }
    EXPECT_EQ(goed.load(), kDraden);
}

INSTANTIATE_TEST_SUITE_P(Backends, TdmZaroTest, ::testing::ValuesIn(test::AvailableBackends()),
                         test::BackendParamName);

// The connection factory against the real PostgreSQL: the raw user first, then the deciphered.
class TdmZaroPostgresTest : public ::testing::Test {
  protected:
    void SetUp() override {
        bool postgres = false;
        for (const test::Backend b : test::AvailableBackends()) {
            postgres = postgres || b == test::Backend::Postgres;
        }
        // Skipping in SetUp also keeps the test body from running, so no test meets an empty db_.
        if (!postgres) GTEST_SKIP() << "no PostgreSQL configured";
        db_ = std::make_unique<test::TestDatabase>(test::Backend::Postgres);
    }
    std::unique_ptr<test::TestDatabase> db_;
};

TEST_F(TdmZaroPostgresTest, RetriesUnderTheDecipheredUser) {
    test::LogVanger log(9);
    TWebService service = db_->Service();
    // Only the raw user is replaced. The user in service.User still works, so the first attempt is
    // refused and the second succeeds, without an error line or the refused name in the log.
    service.UserRaw = "4B4F4C54";
    TdmZaro dm;
    EXPECT_TRUE(dm.InitDatamodule(service));
    EXPECT_FALSE(log.Bevat("fout met het maken van een connectie")) << log.Tekst();
    EXPECT_FALSE(log.Bevat("4B4F4C54")) << log.Tekst();
}

TEST_F(TdmZaroPostgresTest, BothUsersRefusedMeansNoDatabase) {
    test::LogVanger log(9);
    TWebService service = db_->Service();
    service.UserRaw = "4B4F4C54";
    service.User = "Decryption-Error";
    service.Password = "Heel'Geheim";
    TdmZaro dm;
    EXPECT_FALSE(dm.InitDatamodule(service));
    EXPECT_FALSE(dm.Connected());
    EXPECT_EQ(dm.DatamodelVersie(), "");
    const std::string tekst = log.Tekst();
    EXPECT_NE(tekst.find("UConnectionAlgemeen - fout met het maken van een connectie\r\n"),
              std::string::npos)
        << tekst;
    // "Heel" is the password up to its quote. Searching for that part finds it even if the quote
    // was escaped or the text was cut off there.
    for (const char* geheim : {"Heel", "4B4F4C54", "Decryption-Error"}) {
        EXPECT_EQ(tekst.find(geheim), std::string::npos) << geheim << " in\n" << tekst;
    }
}

TEST_F(TdmZaroPostgresTest, RefusedLoginMessageHoldsNoCredentials) {
    const test::TestDatabase odbc(test::Backend::Odbc);
    // Tries both the native and the ODBC form of the connect string, opening the connection
    // directly so that the message is seen before the data module handles it.
    for (const TWebService* service : {&db_->Service(), &odbc.Service()}) {
        ConnectieParameters parameters;
        ASSERT_TRUE(
            ZetConnectieParameters(*service, BepaalConnectionKind(service->Driver), parameters));
        try {
            // The password holds a blank, a quote, a semicolon and a closing brace, characters
            // with a meaning of their own in connect strings.
            db::Connection::Open(parameters.engine,
                                 ConnectString(parameters, "geen_rol_h5", "Ge heim'p;w}"));
            // Without this, a logon that succeeds would pass the test with none of the message
            // checks run.
            ADD_FAILURE() << "an unknown role was let in";
        } catch (const db::DbError& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.find("geen_rol_h5"), std::string::npos) << message;
            // Looks for the piece between the blank and the quote, which would remain if the
            // password was split or quoted differently.
            EXPECT_EQ(message.find("heim"), std::string::npos) << message;
        }
    }
}

TEST_F(TdmZaroPostgresTest, SslRequiredKindUsesTheSamePostgres) {
    TWebService service = db_->Service();
    // Only the driver differs from settings that otherwise connect, so a refusal comes from the
    // SSL demand and not from a wrong server or user.
    service.Driver = "PGR";
    TdmZaro dm;
    // The dev server has no SSL: the required SSL must make the connection fail, not downgrade.
    EXPECT_FALSE(dm.InitDatamodule(service));
}

}  // namespace
}  // namespace zr
