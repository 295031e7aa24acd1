/*
 * Holds the table of connection kinds, kConnectieSoorten, to its own rules and to the texts that
 * are made with it. The first two tests walk its rows and check the columns against each other and
 * against the lookups SoortVan and BepaalConnectionKind. The third builds the connection strings
 * of four entries for each kind, first without and then with credentials, and compares them with
 * texts written out in full; it sets the programme folder of Configuratie for this and sets the
 * former one back once its loop has run through. The last gives the same driver errors to each
 * kind and compares the keys SleutelsVoorFout names.
 */
#include "data/ConnectieSoorten.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "data/ConnectieOorzaak.h"
#include "data/UConnectionAlgemeen.h"
#include "infrastructure/UBexLib.h"

namespace zr {
namespace {

// The numeric value of a kind is the index of its row, so a kind added to the enum in the middle
// needs its row at the same place. ckOnbekend has no row, and SoortVan answers null for it.
TEST(ConnectieSoorten, EveryKindHasACompleteRowAtItsOwnIndex) {
    // The driver texts of all rows together, in upper case: two texts that differ only in case
    // count as the same one, which would leave the choice of kind to the order of the rows.
    std::set<std::string> teksten;
    for (std::size_t i = 0; i < kConnectieSoorten.size(); ++i) {
        const TConnectieSoort& soort = kConnectieSoorten[i];
        const std::string naam(soort.naam);
        EXPECT_EQ(static_cast<std::size_t>(soort.kind), i) << naam;
        // Compares addresses: SoortVan must answer the row in the table itself, not a copy.
        EXPECT_EQ(SoortVan(soort.kind), &soort) << naam;
        EXPECT_TRUE(naam.starts_with("ck")) << naam;
        // The first text must be filled; later places may be empty and are skipped below.
        EXPECT_FALSE(soort.driverTeksten[0].empty()) << naam;
        for (const std::string_view tekst : soort.driverTeksten) {
            if (tekst.empty()) continue;
            EXPECT_TRUE(teksten.insert(UpperCase(tekst)).second) << tekst << " selects two kinds";
            EXPECT_EQ(BepaalConnectionKind(tekst), soort.kind) << tekst;
        }
        EXPECT_NE(soort.adres, nullptr) << naam;
        EXPECT_FALSE(soort.serverSleutels.empty()) << naam;
        // A row with "dual" in its dual column must probe with "select 1 from dual", a row without
        // one with "select 1".
        EXPECT_EQ(soort.probe,
                  soort.dual.empty() ? "select 1" : "select 1 from " + std::string(soort.dual))
            << naam;
        // The engine decides which columns a row fills. The equalities below work both ways: an
        // ODBC row without a driver fails, and so does a PostgreSQL or SQLite row that has one.
        const bool odbc = soort.engine == db::Engine::Odbc;
        const bool postgres = soort.engine == db::Engine::Postgres;
        EXPECT_EQ(!soort.odbcDriver.empty(), odbc) << naam;
        EXPECT_EQ(soort.odbcAttributen, odbc) << naam;
        EXPECT_EQ(!soort.sslModes.empty(), postgres) << naam;
        EXPECT_EQ(soort.tabelnamenKlein, postgres) << naam;
        // A default mode must be among the modes the row accepts. A row may also have no default,
        // as PGS, whose string then carries no sslmode at all.
        if (!soort.sslMode.empty()) {
            bool bekend = false;
            for (const std::string_view mode : soort.sslModes)
                bekend = bekend || mode == soort.sslMode;
            EXPECT_TRUE(bekend) << naam << " defaults to a mode it refuses";
        }
        // SQLite opens a file, so there is no port to write.
        if (soort.engine == db::Engine::Sqlite) {
            EXPECT_EQ(soort.poort, TPoortRegel::Geen) << naam;
        }
    }
    EXPECT_EQ(SoortVan(TConnectionKind::ckOnbekend), nullptr);
    // Fixes the spelling and order of the list: eight texts for six kinds, since a kind may answer
    // to more than one.
    EXPECT_EQ(DriverTeksten(), "Ora, Ora TNS, Ora NET, sql, MSS, PGS, PGR, SQLite");
}

// dual is Oracle's built-in table of one row, so selecting from it gives a single row, as a select
// without a table does on the other databases.
TEST(ConnectieSoorten, OnlyOracleNeedsATableToSelectFrom) {
    for (const TConnectieSoort& soort : kConnectieSoorten) {
        const bool oracle =
            soort.kind == TConnectionKind::ckOraTns || soort.kind == TConnectionKind::ckOraNet;
        EXPECT_EQ(soort.dual, oracle ? "dual" : "") << soort.naam;
    }
}

// Every kind's connection string for a set of entries, as the service built it before its kinds
// were a table: addresses, quoting, ports with and without Port in the file, ODBC drivers and
// attributes, TLS settings and a file in the home folder.
TEST(ConnectieSoorten, ConnectStringsOfEveryKindStayAsTheyWere) {
    // Each entry has its own purpose: 0 is plain, 1 needs quoting almost everywhere, 2 has no port
    // in the file and a relative path as database, 3 has a leading space, a backslash and a mode
    // that PGR refuses.
    std::vector<TWebService> entries(4);
    entries[0].Host = "db.example";
    entries[0].Port = 1522;
    entries[0].Database = "ZARO";
    entries[1].Host = "h;x";
    entries[1].Port = 5433;
    // SQL Server writes the instance after the host, as h;x\INST, and no port: neither 5433 here
    // nor 1522 of entry 0 appears in its strings.
    entries[1].Instance = "INST";
    // ODBC puts such a value in braces and doubles each } in it, giving {o'neil {db}}}. PostgreSQL
    // puts each value in single quotes with a backslash before a quote, giving 'o\'neil {db}'.
    entries[1].Database = "o'neil {db}";
    entries[1].OdbcDriver = "My }Driver";
    // Goes into the ODBC strings unchanged, after the address and before UID; its own braces are
    // not quoted again.
    entries[1].OdbcAttributes = "Encrypt=yes;X={a;b}";
    // A relative certificate path is taken from the programme folder and becomes /srv/kolt/ca.pem;
    // the absolute one of entry 2 stays as it is.
    entries[1].SslRootCert = "ca.pem";
    entries[2].Host = "pg";
    entries[2].Port = 1521;
    // The PostgreSQL strings then leave port out, so libpq chooses it, while Oracle NET still
    // writes the 1521 from Port.
    entries[2].PortGegeven = false;
    entries[2].Database = "data/z.db";
    entries[2].SslMode = "verify-full";
    entries[2].SslRootCert = "/etc/ca.pem";
    // The leading space makes SQL Server's value need braces. In Oracle NET the value begins with
    // //, so the same host stays bare there.
    entries[3].Host = " lead";
    entries[3].Port = 1;
    // One backslash in the entry. ODBC and SQLite keep it single and without braces; PostgreSQL
    // doubles it, as it is the escape character there.
    entries[3].Database = "back\\slash";
    entries[3].SslMode = "disable";
    // The time limits must not show up in the strings: no expected text of this entry contains
    // them.
    entries[3].ConnectTimeout = "5";
    entries[3].StatementTimeout = "9";
    const struct {
        std::size_t entry;
        TConnectionKind kind;
        bool ok;
        db::Engine engine;
        std::string connectString;
        // The string once ConnectString has added the credentials: UID and PWD for ODBC, user and
        // password for PostgreSQL, nothing for SQLite. The password p'w;} tests both quotings, as
        // {p'w;}}} and as 'p\'w;}'.
        std::string metGebruiker;
    } cases[] = {
        {0, TConnectionKind::ckOraTns, true, db::Engine::Odbc, "DRIVER={Oracle};DBQ=ZARO",
         "DRIVER={Oracle};DBQ=ZARO;UID=u ser;PWD={p'w;}}}"},
        {0, TConnectionKind::ckOraNet, true, db::Engine::Odbc,
         "DRIVER={Oracle};DBQ=//db.example:1522/ZARO",
         "DRIVER={Oracle};DBQ=//db.example:1522/ZARO;UID=u ser;PWD={p'w;}}}"},
        {0, TConnectionKind::ckSqlServer, true, db::Engine::Odbc,
         "DRIVER={ODBC Driver 18 for SQL Server};SERVER=db.example;DATABASE=ZARO",
         "DRIVER={ODBC Driver 18 for SQL Server};SERVER=db.example;DATABASE=ZARO;UID=u "
         "ser;PWD={p'w;}}}"},
        {0, TConnectionKind::ckPgs, true, db::Engine::Postgres,
         "host='db.example' port='1522' dbname='ZARO'",
         "host='db.example' port='1522' dbname='ZARO' user='u ser' password='p\\'w;}'"},
        {0, TConnectionKind::ckPgr, true, db::Engine::Postgres,
         "host='db.example' port='1522' dbname='ZARO' sslmode='require'",
         "host='db.example' port='1522' dbname='ZARO' sslmode='require' user='u ser' "
         "password='p\\'w;}'"},
        {0, TConnectionKind::ckSqlite, true, db::Engine::Sqlite, "db=\"/srv/kolt/ZARO\"",
         "db=\"/srv/kolt/ZARO\""},
        {1, TConnectionKind::ckOraTns, true, db::Engine::Odbc,
         "DRIVER={My }}Driver};DBQ={o'neil {db}}};Encrypt=yes;X={a;b}",
         "DRIVER={My }}Driver};DBQ={o'neil {db}}};Encrypt=yes;X={a;b};UID=u ser;PWD={p'w;}}}"},
        {1, TConnectionKind::ckOraNet, true, db::Engine::Odbc,
         "DRIVER={My }}Driver};DBQ={//h;x:5433/o'neil {db}}};Encrypt=yes;X={a;b}",
         "DRIVER={My }}Driver};DBQ={//h;x:5433/o'neil {db}}};Encrypt=yes;X={a;b};UID=u "
         "ser;PWD={p'w;}}}"},
        {1, TConnectionKind::ckSqlServer, true, db::Engine::Odbc,
         "DRIVER={My }}Driver};SERVER={h;x\\INST};DATABASE={o'neil {db}}};Encrypt=yes;X={a;b}",
         "DRIVER={My }}Driver};SERVER={h;x\\INST};DATABASE={o'neil "
         "{db}}};Encrypt=yes;X={a;b};UID=u ser;PWD={p'w;}}}"},
        {1, TConnectionKind::ckPgs, true, db::Engine::Postgres,
         "host='h;x' port='5433' dbname='o\\'neil {db}' sslrootcert='/srv/kolt/ca.pem'",
         "host='h;x' port='5433' dbname='o\\'neil {db}' sslrootcert='/srv/kolt/ca.pem' user='u "
         "ser' password='p\\'w;}'"},
        {1, TConnectionKind::ckPgr, true, db::Engine::Postgres,
         "host='h;x' port='5433' dbname='o\\'neil {db}' sslmode='require' "
         "sslrootcert='/srv/kolt/ca.pem'",
         "host='h;x' port='5433' dbname='o\\'neil {db}' sslmode='require' "
         "sslrootcert='/srv/kolt/ca.pem' user='u ser' password='p\\'w;}'"},
        {1, TConnectionKind::ckSqlite, true, db::Engine::Sqlite, "db=\"/srv/kolt/o'neil {db}\"",
         "db=\"/srv/kolt/o'neil {db}\""},
        {2, TConnectionKind::ckOraTns, true, db::Engine::Odbc, "DRIVER={Oracle};DBQ=data/z.db",
         "DRIVER={Oracle};DBQ=data/z.db;UID=u ser;PWD={p'w;}}}"},
        {2, TConnectionKind::ckOraNet, true, db::Engine::Odbc,
         "DRIVER={Oracle};DBQ=//pg:1521/data/z.db",
         "DRIVER={Oracle};DBQ=//pg:1521/data/z.db;UID=u ser;PWD={p'w;}}}"},
        {2, TConnectionKind::ckSqlServer, true, db::Engine::Odbc,
         "DRIVER={ODBC Driver 18 for SQL Server};SERVER=pg;DATABASE=data/z.db",
         "DRIVER={ODBC Driver 18 for SQL Server};SERVER=pg;DATABASE=data/z.db;UID=u "
         "ser;PWD={p'w;}}}"},
        {2, TConnectionKind::ckPgs, true, db::Engine::Postgres,
         "host='pg' dbname='data/z.db' sslmode='verify-full' sslrootcert='/etc/ca.pem'",
         "host='pg' dbname='data/z.db' sslmode='verify-full' sslrootcert='/etc/ca.pem' user='u "
         "ser' password='p\\'w;}'"},
        {2, TConnectionKind::ckPgr, true, db::Engine::Postgres,
         "host='pg' dbname='data/z.db' sslmode='verify-full' sslrootcert='/etc/ca.pem'",
         "host='pg' dbname='data/z.db' sslmode='verify-full' sslrootcert='/etc/ca.pem' user='u "
         "ser' password='p\\'w;}'"},
        {2, TConnectionKind::ckSqlite, true, db::Engine::Sqlite, "db=\"/srv/kolt/data/z.db\"",
         "db=\"/srv/kolt/data/z.db\""},
        {3, TConnectionKind::ckOraTns, true, db::Engine::Odbc, "DRIVER={Oracle};DBQ=back\\slash",
         "DRIVER={Oracle};DBQ=back\\slash;UID=u ser;PWD={p'w;}}}"},
        {3, TConnectionKind::ckOraNet, true, db::Engine::Odbc,
         "DRIVER={Oracle};DBQ=// lead:1/back\\slash",
         "DRIVER={Oracle};DBQ=// lead:1/back\\slash;UID=u ser;PWD={p'w;}}}"},
        {3, TConnectionKind::ckSqlServer, true, db::Engine::Odbc,
         "DRIVER={ODBC Driver 18 for SQL Server};SERVER={ lead};DATABASE=back\\slash",
         "DRIVER={ODBC Driver 18 for SQL Server};SERVER={ lead};DATABASE=back\\slash;UID=u "
         "ser;PWD={p'w;}}}"},
        {3, TConnectionKind::ckPgs, true, db::Engine::Postgres,
         "host=' lead' port='1' dbname='back\\\\slash' sslmode='disable'",
         "host=' lead' port='1' dbname='back\\\\slash' sslmode='disable' user='u ser' "
         "password='p\\'w;}'"},
        {3, TConnectionKind::ckPgr, false, db::Engine::Sqlite, "", ""},
        {3, TConnectionKind::ckSqlite, true, db::Engine::Sqlite, "db=\"/srv/kolt/back\\slash\"",
         "db=\"/srv/kolt/back\\slash\""},
    };
    const std::filesystem::path vorige = Configuratie::ProgrammaMap();
    // Relative SQLite files and certificate paths are resolved against this folder, so the
    // expected texts do not depend on where the test runs.
    Configuratie::SetProgrammaMap("/srv/kolt");
    std::set<std::pair<std::size_t, TConnectionKind>> gezien;
    for (const auto& c : cases) {
        gezien.emplace(c.entry, c.kind);
        ConnectieParameters p;
        const bool ok = ZetConnectieParameters(entries[c.entry], c.kind, p);
        ASSERT_EQ(ok, c.ok) << c.entry << " " << SoortVan(c.kind)->naam;
        // A refused row has nothing to compare; its engine and empty texts in the table are
        // filler.
        if (!ok) continue;
        EXPECT_EQ(p.engine, c.engine) << c.connectString;
        EXPECT_EQ(p.connectString, c.connectString);
        EXPECT_EQ(ConnectString(p, "u ser", "p'w;}"), c.metGebruiker);
    }
    Configuratie::SetProgrammaMap(vorige);
    // Four entries times six kinds makes 24 pairs. As a set, gezien does not count a doubled row
    // twice, so such a row cannot hide a pair left out, and a new kind fails here until it has its
    // rows.
    EXPECT_EQ(gezien.size(), entries.size() * kConnectieSoorten.size());
}

// The keys a cause line names per kind, for the errors drivers report.
TEST(ConnectieSoorten, CauseKeysOfEveryKindStayAsTheyWere) {
    // The first argument is the message and the last the SQLSTATE. The errors with the message "x"
    // can only be recognised by their state, 28000 for a refused logon and 08001 for a failed
    // connection; the others only by their text.
    const std::vector<db::DbError> fouten = {
        db::DbError("password authentication failed for user", "", "", ""),
        db::DbError("x", "", "", "28000"),
        db::DbError("Can't open lib 'Oracle'", "", "", ""),
        db::DbError("SSL error: certificate verify failed", "", "", ""),
        db::DbError("database \"zz\" does not exist", "", "", ""),
        db::DbError("ORA-12514: listener", "", "", ""),
        db::DbError("could not connect to server", "", "", ""),
        db::DbError("x", "", "", "08001"),
    };
    const struct {
        TConnectionKind kind;
        // The key at place i belongs to error i above. The same error leads to the entries the
        // kind builds its address from: a server that cannot be reached gives "Host, Port" for
        // Oracle NET, but "Database" for Oracle TNS, whose string holds only DBQ.
        std::vector<std::string> sleutels;
    } cases[] = {
        {TConnectionKind::ckOraTns,
         {"User, Password", "User, Password", "OdbcDriver", "OdbcAttributes", "Database",
          "Database", "Database", "Database"}},
        {TConnectionKind::ckOraNet,
         {"User, Password", "User, Password", "OdbcDriver", "OdbcAttributes", "Database",
          "Database", "Host, Port", "Host, Port"}},
        {TConnectionKind::ckSqlServer,
         {"User, Password", "User, Password", "OdbcDriver", "OdbcAttributes", "Database",
          "Database", "Host, Instance", "Host, Instance"}},
        {TConnectionKind::ckPgs,
         {"User, Password", "User, Password", "OdbcDriver", "Driver, SslMode, SslRootCert",
          "Database", "Database", "Host, Port", "Host, Port"}},
        {TConnectionKind::ckPgr,
         {"User, Password", "User, Password", "OdbcDriver", "Driver, SslMode, SslRootCert",
          "Database", "Database", "Host, Port", "Host, Port"}},
        {TConnectionKind::ckSqlite,
         {"User, Password", "User, Password", "Database", "Database", "Database", "Database",
          "Database", "Database"}},
    };
    // A kind added to the table must get a row of keys here too.
    ASSERT_EQ(std::size(cases), kConnectieSoorten.size());
    for (const auto& c : cases) {
        // An ASSERT, because the loop below indexes sleutels by the places of fouten and would
        // read past the end of a shorter row.
        ASSERT_EQ(c.sleutels.size(), fouten.size());
        for (std::size_t i = 0; i < fouten.size(); ++i) {
            EXPECT_EQ(SleutelsVoorFout(c.kind, fouten[i]), c.sleutels[i])
                << SoortVan(c.kind)->naam << ": " << fouten[i].what();
        }
    }
}

}  // namespace
}  // namespace zr
