/*
 * Tests the road from a service's settings to an open connection: the driver text becomes a
 * connection kind, the kind and the settings become an engine and a connect string, and user and
 * password are added with the quoting of that engine. MaakConnectie joins these steps and calls an
 * opener, which most tests replace by NepOpener to record the attempts and make them fail. The log
 * is captured to check which lines appear at which level and that credentials stay out of it. The
 * last tests work on real SQLite files in a temporary folder.
 */
#include "data/UConnectionAlgemeen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LogVanger.h"

namespace zr {
namespace {

// The text must match as a whole and is not trimmed: "ora tns" is known, while " PGS", "PGS " and
// "OraNET" without its blank are not. An unknown text gives ckOnbekend, not an error.
TEST(BepaalConnectionKind, MapsWholeDriverTextsIgnoringCase) {
    const struct {
        const char* driver;
        TConnectionKind kind;
    } cases[] = {
        {"Ora", TConnectionKind::ckOraTns},      {"ora tns", TConnectionKind::ckOraTns},
        {"ORA NET", TConnectionKind::ckOraNet},  {"sql", TConnectionKind::ckSqlServer},
        {"Sql", TConnectionKind::ckSqlServer},   {"MSS", TConnectionKind::ckSqlServer},
        {"PGS", TConnectionKind::ckPgs},         {"pgr", TConnectionKind::ckPgr},
        {"SQLite", TConnectionKind::ckSqlite},   {"sqlite", TConnectionKind::ckSqlite},
        {"Oracle", TConnectionKind::ckOnbekend}, {"", TConnectionKind::ckOnbekend},
        {" PGS", TConnectionKind::ckOnbekend},   {"PGS ", TConnectionKind::ckOnbekend},
        {"OraNET", TConnectionKind::ckOnbekend},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BepaalConnectionKind(c.driver), c.kind) << '"' << c.driver << '"';
    }
}

TEST(BepaalConnectionKind, LogsTheDriverTextAtLevelThree) {
    {
        test::LogVanger log(3);
        BepaalConnectionKind("Ora NET");
        EXPECT_TRUE(log.Bevat("UConnectionAlgemeen - Ora NET\r\n")) << log.Tekst();
    }
    test::LogVanger log(2);
    BepaalConnectionKind("Ora NET");
    EXPECT_FALSE(log.Bevat("Ora NET")) << log.Tekst();
}

// Takes the address first because nearly every case sets it; the optional settings default to
// empty. PortGegeven keeps the value TWebService gives it, and ZonderPort is there to clear it.
TWebService Service(std::string host, int port, std::string instance, std::string database,
                    std::string odbcDriver = "", std::string odbcAttributes = "",
                    std::string sslMode = "", std::string sslRootCert = "") {
    TWebService s;
    s.OdbcAttributes = std::move(odbcAttributes);
    s.SslMode = std::move(sslMode);
    s.SslRootCert = std::move(sslRootCert);
    s.Host = std::move(host);
    s.Port = port;
    s.Instance = std::move(instance);
    s.Database = std::move(database);
    s.OdbcDriver = std::move(odbcDriver);
    return s;
}

// Leaves the number in Port, so the cases show that the flag and not the number decides: with 1521
// still set, the PostgreSQL string has no port at all.
TWebService ZonderPort(TWebService s) {
    s.PortGegeven = false;
    return s;
}

TEST(ZetConnectieParameters, ComposesTheAddressPerKind) {
    // SQL Server strings carry no port, and an instance follows the host after a backslash;
    // PostgreSQL ignores the instance. In ODBC values a semicolon or brace calls for braces, with
    // a closing brace doubled: "a;b" becomes {a;b} and "My {Driver}" becomes {My {Driver}}}. Extra
    // attributes lose the blanks around name and value and the last semicolon, so " Encrypt = yes"
    // becomes "Encrypt=yes", while a value already in braces stays as it is.
    const struct {
        TConnectionKind kind;
        TWebService service;
        db::Engine engine;
        std::string connectString;
    } cases[] = {
        // TNS: only the alias counts, host and port are not used.
        {TConnectionKind::ckOraTns, Service("ignored", 1521, "", "PROD"), db::Engine::Odbc,
         "DRIVER={Oracle};DBQ=PROD"},
        {TConnectionKind::ckOraTns, Service("", 1521, "", "PROD", "Oracle 21 ODBC driver"),
         db::Engine::Odbc, "DRIVER={Oracle 21 ODBC driver};DBQ=PROD"},
        {TConnectionKind::ckOraNet, Service("db1", 1522, "", "ORCL"), db::Engine::Odbc,
         "DRIVER={Oracle};DBQ=//db1:1522/ORCL"},
        {TConnectionKind::ckSqlServer, Service("sqlhost", 1433, "", "zaro"), db::Engine::Odbc,
         "DRIVER={ODBC Driver 18 for SQL Server};SERVER=sqlhost;DATABASE=zaro"},
        {TConnectionKind::ckSqlServer, Service("sqlhost", 1433, "INST", "zaro"), db::Engine::Odbc,
         "DRIVER={ODBC Driver 18 for SQL Server};SERVER=sqlhost\\INST;DATABASE=zaro"},
        {TConnectionKind::ckSqlServer, Service("h", 1, "", "a;b", "My {Driver}"), db::Engine::Odbc,
         "DRIVER={My {Driver}}};SERVER=h;DATABASE={a;b}"},
        {TConnectionKind::ckPgs, Service("pg", 5432, "ignored", "zaro"), db::Engine::Postgres,
         "host='pg' port='5432' dbname='zaro'"},
        {TConnectionKind::ckPgr, Service("pg", 6432, "", "zaro"), db::Engine::Postgres,
         "host='pg' port='6432' dbname='zaro' sslmode='require'"},
        // Optional attributes follow the address, values braced where ODBC needs it.
        {TConnectionKind::ckSqlServer,
         Service("h", 1, "", "z", "",
                 " Encrypt = yes;TrustServerCertificate=no;"
                 "ApplicationIntent=ReadOnly;X={a;b}}c};"),
         db::Engine::Odbc,
         "DRIVER={ODBC Driver 18 for SQL Server};SERVER=h;DATABASE=z;Encrypt=yes;"
         "TrustServerCertificate=no;ApplicationIntent=ReadOnly;X={a;b}}c}"},
        {TConnectionKind::ckOraNet, Service("o", 1521, "", "S", "", "BTD=T"), db::Engine::Odbc,
         "DRIVER={Oracle};DBQ=//o:1521/S;BTD=T"},
        // TLS: PGR requires it by default and may verify; PGS keeps libpq's default unless set.
        {TConnectionKind::ckPgr, Service("pg", 1, "", "z", "", "", "verify-full", "/etc/ca.pem"),
         db::Engine::Postgres,
         "host='pg' port='1' dbname='z' sslmode='verify-full' sslrootcert='/etc/ca.pem'"},
        {TConnectionKind::ckPgs, Service("pg", 1, "", "z", "", "", "disable"), db::Engine::Postgres,
         "host='pg' port='1' dbname='z' sslmode='disable'"},
        {TConnectionKind::ckPgs, Service("pg", 5432, "", "o'neil db\\x"), db::Engine::Postgres,
         "host='pg' port='5432' dbname='o\\'neil db\\\\x'"},
        // Without a Port in the file PostgreSQL takes libpq's default; Oracle NET keeps 1521.
        {TConnectionKind::ckPgs, ZonderPort(Service("pg", 1521, "", "z")), db::Engine::Postgres,
         "host='pg' dbname='z'"},
        {TConnectionKind::ckPgr, ZonderPort(Service("pg", 1521, "", "z")), db::Engine::Postgres,
         "host='pg' dbname='z' sslmode='require'"},
        {TConnectionKind::ckOraNet, ZonderPort(Service("o", 1521, "", "S")), db::Engine::Odbc,
         "DRIVER={Oracle};DBQ=//o:1521/S"},
        {TConnectionKind::ckSqlite, Service("", 0, "", "/data/zaro db.sqlite"), db::Engine::Sqlite,
         "db=\"/data/zaro db.sqlite\""},
    };
    for (const auto& c : cases) {
        // A fresh result for each case, so that nothing from the previous kind can make a
        // comparison succeed.
        ConnectieParameters out;
        // Stops at the first case that is refused, since its output would have no meaning.
        ASSERT_TRUE(ZetConnectieParameters(c.service, c.kind, out)) << c.connectString;
        EXPECT_EQ(out.engine, c.engine) << c.connectString;
        EXPECT_EQ(out.connectString, c.connectString);
    }
}

TEST(ZetConnectieParameters, UnknownKindFailsWithTheSetupMessage) {
    // Level 1 is enough for this line, so a faulty setup shows up even with sparse logging.
    test::LogVanger log(1);
    ConnectieParameters out;
    EXPECT_FALSE(
        ZetConnectieParameters(Service("h", 1, "", "d"), TConnectionKind::ckOnbekend, out));
    EXPECT_TRUE(log.Bevat("UConnectionAlgemeen - Inifile niet goed gedefinieerd\r\n"))
        << log.Tekst();
}

TEST(ZetConnectieParameters, RelativeSqliteFileLiesInTheHomeFolder) {
    // The program folder is shared by the whole process, so it is kept here and put back.
    const std::filesystem::path vorige = Configuratie::ProgrammaMap();
    Configuratie::SetProgrammaMap("/srv/kolt");
    ConnectieParameters out;
    const bool ok =
        ZetConnectieParameters(Service("", 0, "", "data/zaro.db"), TConnectionKind::ckSqlite, out);
    // Put back before the assertion, because a failing ASSERT_TRUE leaves the test at once and
    // later tests would then run with the wrong folder.
    Configuratie::SetProgrammaMap(vorige);
    ASSERT_TRUE(ok);
    EXPECT_EQ(out.databaseFile, "/srv/kolt/data/zaro.db");
    EXPECT_EQ(out.connectString, "db=\"/srv/kolt/data/zaro.db\"");
}

// The password p'w\;{ holds characters special to either syntax. For libpq the quote and the
// backslash get a backslash; for ODBC the semicolon and the brace put the value in braces, while
// the user with only a blank inside stays bare. SQLite takes no user or password, so its string is
// unchanged.
TEST(ConnectString, AddsUserAndPasswordQuotedForTheEngine) {
    const struct {
        db::Engine engine;
        std::string basis;
        std::string verwacht;
    } cases[] = {
        {db::Engine::Postgres, "host='h'", "host='h' user='gebr ik' password='p\\'w\\\\;{'"},
        {db::Engine::Odbc, "DRIVER={X};SERVER=h", "DRIVER={X};SERVER=h;UID=gebr ik;PWD={p'w\\;{}"},
        {db::Engine::Sqlite, "db=\"/x.db\"", "db=\"/x.db\""},
    };
    for (const auto& c : cases) {
        ConnectieParameters p;
        p.engine = c.engine;
        p.connectString = c.basis;
        EXPECT_EQ(ConnectString(p, "gebr ik", "p'w\\;{"), c.verwacht);
    }
}

// Unescaped, the quote in x' sslmode='disable would end the value and libpq would read sslmode as
// a setting of its own. In ODBC a semicolon would do the same, hence {pw;DATABASE=other}. A
// leading blank also needs braces there, but a blank inside does not, and an empty value stays
// empty instead of becoming a pair of braces.
TEST(ConnectString, QuotesValuesSoTheyCannotAddKeywords) {
    const struct {
        const char* waarde;
        const char* libpq;
        const char* odbc;
    } cases[] = {
        {"", "''", ""},
        {"plain", "'plain'", "plain"},
        {"a b", "'a b'", "a b"},
        {"x' sslmode='disable", "'x\\' sslmode=\\'disable'", "x' sslmode='disable"},
        {"pw;DATABASE=other", "'pw;DATABASE=other'", "{pw;DATABASE=other}"},
        {"a}b", "'a}b'", "{a}}b}"},
        {"{a", "'{a'", "{{a}"},
        {" lead", "' lead'", "{ lead}"},
        {"back\\slash", "'back\\\\slash'", "back\\slash"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LibpqWaarde(c.waarde), c.libpq) << c.waarde;
        EXPECT_EQ(OdbcWaarde(c.waarde), c.odbc) << c.waarde;
    }
}

// Records every attempt and fails the first `mislukt` of them.
struct NepOpener {
    std::vector<std::pair<db::Engine, std::string>> pogingen;
    // High enough that by default every attempt of a test fails.
    int mislukt = 1000;
    // Needed only when an attempt is to succeed.
    std::filesystem::path sqliteBestand;

    // The returned function refers to this object, so the object must live for as long as the
    // opener is called.
    ConnectieOpener Opener() {
        return [this](db::Engine engine, const std::string& connectString, const db::TimeLimits&) {
            // Recorded before the decision, so the size is the number of the current attempt. With
            // mislukt = 1 the first attempt has size 1 and throws; the second has size 2 and
            // opens.
            pogingen.emplace_back(engine, connectString);
            if (static_cast<int>(pogingen.size()) <= mislukt) {
                // The message repeats the whole connect string, password included, so the log
                // tests have something that must be masked.
                throw db::DbError("login failed for " + connectString);
            }
            // A successful attempt opens the SQLite file whatever engine was asked for, so no
            // server is needed.
            return db::Connection::Open(db::Engine::Sqlite,
                                        "db=\"" + sqliteBestand.string() + "\"");
        };
    }
};

// UserRaw and User differ, so the connect string shows which of the two an attempt used. The quote
// in the password makes escaping visible, and Section returns in the hint of the error line.
TWebService PgService() {
    TWebService s = Service("pg.example", 5432, "", "zaro");
    s.Driver = "PGS";
    s.UserRaw = "4A3B2C";
    s.User = "ontcijferd";
    s.Password = "Zeer'Geheim";
    s.Section = "Zaro";
    return s;
}

TEST(MaakConnectie, RetriesOnceUnderTheDecipheredUser) {
    test::LogVanger log(9);
    NepOpener nep;
    TConnectionKind kind = TConnectionKind::ckOnbekend;
    EXPECT_EQ(MaakConnectie(PgService(), kind, nep.Opener()), nullptr);
    // The kind is filled in even though no connection came about.
    EXPECT_EQ(kind, TConnectionKind::ckPgs);
    ASSERT_EQ(nep.pogingen.size(), 2u);
    EXPECT_EQ(nep.pogingen[0].first, db::Engine::Postgres);
    EXPECT_EQ(nep.pogingen[0].second,
              "host='pg.example' port='5432' dbname='zaro' user='4A3B2C' password='Zeer\\'Geheim'");
    EXPECT_EQ(nep.pogingen[1].second,
              "host='pg.example' port='5432' dbname='zaro' user='ontcijferd' "
              "password='Zeer\\'Geheim'");

    const std::string tekst = log.Tekst();
    // The last line is the opener's error with user and password masked, followed by the section
    // and the keys to look at in the settings file.
    const std::vector<std::string> regels = {
        "UConnectionAlgemeen - PGS\r\n", "UConnectionAlgemeen - maak connectie\r\n",
        "UConnectionAlgemeen - open connectie\r\n",
        "UConnectionAlgemeen - fout met het maken van een connectie\r\n",
        "UConnectionAlgemeen - login failed for host='pg.example' port='5432' dbname='zaro' "
        "user=*** password=***; KOLT.INI [Zaro] Host, Port\r\n"};
    std::size_t vanaf = 0;
    for (const std::string& regel : regels) {
        const std::size_t pos = tekst.find(regel, vanaf);
        ASSERT_NE(pos, std::string::npos) << regel << " in\n" << tekst;
        // Searching on from the end of the line just found proves the order; other lines may stand
        // in between.
        vanaf = pos + regel.size();
    }
    // Only the part after the quote is searched for, so the password is found whether it was
    // logged plain or escaped.
    for (const char* geheim : {"Geheim", "4A3B2C", "ontcijferd"}) {
        EXPECT_EQ(tekst.find(geheim), std::string::npos) << geheim << " in\n" << tekst;
    }
}

TEST(MaakConnectie, ALogonThatRunsOutOfTimeIsNotRetriedAndItsCauseNamesTheTimeout) {
    test::LogVanger log(1);
    std::vector<db::TimeLimits> grenzen;
    TWebService s = PgService();
    s.ConnectTimeout = "3";
    s.StatementTimeout = "7";
    TConnectionKind kind = TConnectionKind::ckOnbekend;
    // The lambda only throws, so its return type must be written out: deduced, it would be void
    // and not fit an opener.
    EXPECT_EQ(MaakConnectie(s, kind,
                            [&](db::Engine, const std::string&,
                                const db::TimeLimits& g) -> std::unique_ptr<db::Connection> {
                                grenzen.push_back(g);
                                throw db::TimeoutError(
                                    "timeout expired (no logon within the connect timeout of 3 s)");
                            }),
              nullptr);
    // A timeout says nothing about the user name, and a second attempt could wait just as long. An
    // ordinary DbError does lead to a second attempt.
    ASSERT_EQ(grenzen.size(), 1u) << "the deciphered user was tried after a timeout";
    // The settings hold the limits as text; "3" and "7" reach the opener as seconds.
    EXPECT_EQ(grenzen[0].connect, std::chrono::seconds(3));
    EXPECT_EQ(grenzen[0].statement, std::chrono::seconds(7));
    EXPECT_TRUE(log.Bevat("UConnectionAlgemeen - fout met het maken van een connectie\r\n"))
        << log.Tekst();
    // After a timeout the hint lists ConnectTimeout beside Host and Port, which an ordinary login
    // error does not get.
    EXPECT_TRUE(
        log.Bevat("UConnectionAlgemeen - timeout expired (no logon within the connect "
                  "timeout of 3 s); KOLT.INI [Zaro] Host, Port, ConnectTimeout\r\n"))
        << log.Tekst();
}

TEST(MaakConnectie, SetupLinesAtLevelOneProgressAtThree) {
    // Both levels below 3 must give the same picture: the opening and the failure are logged, the
    // driver text and "maak connectie" are not.
    for (const int level : {1, 2}) {
        test::LogVanger log(level);
        NepOpener nep;
        TConnectionKind kind = TConnectionKind::ckOnbekend;
        MaakConnectie(PgService(), kind, nep.Opener());
        EXPECT_TRUE(log.Bevat("UConnectionAlgemeen - open connectie\r\n")) << log.Tekst();
        EXPECT_TRUE(log.Bevat("UConnectionAlgemeen - fout met het maken van een connectie\r\n"))
            << log.Tekst();
        EXPECT_FALSE(log.Bevat("maak connectie")) << log.Tekst();
        EXPECT_FALSE(log.Bevat("UConnectionAlgemeen - PGS")) << log.Tekst();
    }
}

TEST(MaakConnectie, UnknownDriverMakesNoAttempt) {
    test::LogVanger log(1);
    NepOpener nep;
    TWebService s = PgService();
    s.Driver = "Oracle";
    // Starts at a valid kind on purpose, to show that MaakConnectie overwrites it with ckOnbekend.
    TConnectionKind kind = TConnectionKind::ckPgs;
    EXPECT_EQ(MaakConnectie(s, kind, nep.Opener()), nullptr);
    EXPECT_EQ(kind, TConnectionKind::ckOnbekend);
    EXPECT_TRUE(nep.pogingen.empty());
    EXPECT_TRUE(log.Bevat("Inifile niet goed gedefinieerd")) << log.Tekst();
    EXPECT_FALSE(log.Bevat("open connectie")) << log.Tekst();
}

class MaakConnectieSqlite : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        folder_ =
            std::filesystem::temp_directory_path() / ("zr-h5-conn-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        bestand_ = folder_ / "zaro.db";
        // Opening creates the database file; the connection is not kept, so it closes again at
        // once.
        db::Connection::Open(db::Engine::Sqlite, "db=\"" + bestand_.string() + "\"");
    }
    // Removes the copies that tests put beside the database as well.
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Keeps both user names of PgService. They do not show in a SQLite connect string, but the
    // second attempt is still made.
    TWebService SqliteService(const std::filesystem::path& bestand) const {
        TWebService s = PgService();
        s.Driver = "SQLite";
        s.Database = bestand.string();
        return s;
    }

    std::filesystem::path folder_;
    std::filesystem::path bestand_;
};

TEST_F(MaakConnectieSqlite, SecondAttemptSucceedsWithoutAnErrorLine) {
    test::LogVanger log(9);
    NepOpener nep;
    // The first attempt fails and the second opens the file.
    nep.mislukt = 1;
    nep.sqliteBestand = bestand_;
    TConnectionKind kind = TConnectionKind::ckOnbekend;
    EXPECT_NE(MaakConnectie(SqliteService(bestand_), kind, nep.Opener()), nullptr);
    EXPECT_EQ(kind, TConnectionKind::ckSqlite);
    EXPECT_EQ(nep.pogingen.size(), 2u);
    EXPECT_TRUE(log.Bevat("open connectie")) << log.Tekst();
    // The failure of the first attempt leaves no error line when the second one succeeds; a user
    // would otherwise see a fault that did no harm.
    EXPECT_FALSE(log.Bevat("fout met het maken van een connectie")) << log.Tekst();
}

TEST_F(MaakConnectieSqlite, FirstAttemptThatSucceedsIsTheOnlyOne) {
    NepOpener nep;
    nep.mislukt = 0;
    nep.sqliteBestand = bestand_;
    TConnectionKind kind = TConnectionKind::ckOnbekend;
    EXPECT_NE(MaakConnectie(SqliteService(bestand_), kind, nep.Opener()), nullptr);
    EXPECT_EQ(nep.pogingen.size(), 1u);
}

// Opening a SQLite file directly, as SetUp does, creates it. MaakConnectie must not, or a mistyped
// path would give an empty database instead of an error.
TEST_F(MaakConnectieSqlite, MissingDatabaseFileIsNotCreated) {
    const std::filesystem::path ontbreekt = folder_ / "typo.db";
    TConnectionKind kind = TConnectionKind::ckOnbekend;
    EXPECT_EQ(MaakConnectie(SqliteService(ontbreekt), kind), nullptr);
    EXPECT_FALSE(std::filesystem::exists(ontbreekt));
}

TEST_F(MaakConnectieSqlite, FileNamesWithBlanksOpenAndQuotesAreRefused) {
    const std::filesystem::path metBlank = folder_ / "met blank.db";
    std::filesystem::copy_file(bestand_, metBlank);
    TConnectionKind kind = TConnectionKind::ckOnbekend;
    EXPECT_NE(MaakConnectie(SqliteService(metBlank), kind), nullptr);
    // Placed between the quotes of db="...", this name would end the value early and add a timeout
    // setting. The file really exists, so the refusal is due to its name and not to a missing
    // file.
    const std::filesystem::path metQuote = folder_ / "x\" timeout=\"1.db";
    std::filesystem::copy_file(bestand_, metQuote);
    EXPECT_EQ(MaakConnectie(SqliteService(metQuote), kind), nullptr);
}

// Uses the default opener on an existing file, the counterpart of the missing file above: there
// the null result comes from the file and not from the setup.
TEST_F(MaakConnectieSqlite, OpensTheRealFile) {
    TConnectionKind kind = TConnectionKind::ckOnbekend;
    EXPECT_NE(MaakConnectie(SqliteService(bestand_), kind), nullptr);
}

}  // namespace
}  // namespace zr
