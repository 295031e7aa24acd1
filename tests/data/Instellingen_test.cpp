#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/FZaroDatamodule.h"
#include "infrastructure/UBexLib.h"
#include "support/TestDatabase.h"

namespace zr {
namespace {

// Rows of the settings table the cases below read.
constexpr const char* kInstellingen =
    "insert into TBINITIALISATIE (DVSECTIE, DVITEM, DVSTRING, D1LOGIC, DFNUMBER1, DFNUMBER2, "
    "DDDATUM, DVINFO) values ('RuVo-Publicatielijst', 'DatumOndergrens', 'tekst', 'T', 42, 2.5, "
    "'2009-03-04 00:00:00', 'info');"
    "insert into TBINITIALISATIE (DVSECTIE, DVITEM) values ('RuVo-Publicatielijst', 'Leeg');"
    "insert into TBINITIALISATIE (DVSECTIE, DVITEM, DFNUMBER2) values ('Programma', 'Nul', 0)";

class InstellingenTest : public ::testing::TestWithParam<test::Backend> {
  protected:
    void SetUp() override {
        db_ = std::make_unique<test::TestDatabase>(GetParam());
        db_->Exec(kInstellingen);
        ASSERT_TRUE(dm_.InitDatamodule(db_->Service()));
    }

    std::unique_ptr<test::TestDatabase> db_;
    TdmZaro dm_;
};

TEST_P(InstellingenTest, KindsAndDefaults) {
    const db::Value ongewijzigd = std::string("ongewijzigd");
    const struct {
        const char* sectie;
        const char* item;
        const char* soort;
        db::Value verwacht;
        bool gevonden;
    } cases[] = {
        // A stored row, its section and item spelled in other cases.
        {"ruvo-publicatielijst", "DATUMONDERGRENS", "S", std::string("tekst"), true},
        {"Ruvo-Publicatielijst", "datumondergrens", "s", std::string("tekst"), true},
        {"RuVo-Publicatielijst", "DatumOndergrens", "L", std::string("T"), true},
        {"RuVo-Publicatielijst", "DatumOndergrens", "N1", 42LL, true},
        {"RuVo-Publicatielijst", "DatumOndergrens", "n2", 2.5, true},
        {"RuVo-Publicatielijst", "DatumOndergrens", "D", *EncodeDate(2009, 3, 4), true},
        {"RuVo-Publicatielijst", "DatumOndergrens", "X", ongewijzigd, true},
        {"RuVo-Publicatielijst", "DatumOndergrens", "", ongewijzigd, true},
        // A row whose value columns are all NULL.
        {"RuVo-Publicatielijst", "Leeg", "S", std::string(), true},
        {"RuVo-Publicatielijst", "Leeg", "L", std::string(), true},
        {"RuVo-Publicatielijst", "Leeg", "N1", 0LL, true},
        {"RuVo-Publicatielijst", "Leeg", "N2", 0.0, true},
        {"RuVo-Publicatielijst", "Leeg", "D", DateTime{0.0}, true},
        {"Programma", "Nul", "N2", 0.0, true},
        // Another section's item is not this section's.
        {"Programma", "DatumOndergrens", "S", std::string(), false},
        {"RuVo-Publicatielijst", "Nul", "N2", 1.5E-45, false},
        // No row at all: the documented defaults.
        {"RuVo-Publicatielijst", "Ontbreekt", "S", std::string(), false},
        {"RuVo-Publicatielijst", "Ontbreekt", "L", std::string(), false},
        {"RuVo-Publicatielijst", "Ontbreekt", "N1", 0LL, false},
        {"RuVo-Publicatielijst", "Ontbreekt", "N2", 1.5E-45, false},
        {"RuVo-Publicatielijst", "Ontbreekt", "D", *EncodeDate(1900, 1, 1), false},
        {"RuVo-Publicatielijst", "Ontbreekt", "X", ongewijzigd, false},
        // Quotes in a name are data, not SQL.
        {"RuVo-Publicatielijst", "x' or '1'='1", "S", std::string(), false},
        {"x' or DVITEM = 'DatumOndergrens' or 'a'='", "DatumOndergrens", "S", std::string(), false},
    };
    // Read an item at a time, and from the sections a call keeps, read one query for all or
    // one for each: the same answers.
    TdmZaro bewaard;
    ASSERT_TRUE(bewaard.InitDatamodule(db_->Service()));
    bewaard.BewaarVoorDeAanroep();
    TdmZaro samen;
    ASSERT_TRUE(samen.InitDatamodule(db_->Service()));
    samen.BewaarVoorDeAanroep();
    samen.LeesSamen({"Programma", "RUVO-PUBLICATIELIJST", "Ander"});
    for (TdmZaro* dm : {&dm_, &bewaard, &samen}) {
        for (const auto& c : cases) {
            dm->Gevonden = !c.gevonden;
            EXPECT_EQ(dm->LeesInitialisatie(c.sectie, c.item, ongewijzigd, c.soort), c.verwacht)
                << c.sectie << " / " << c.item << " / " << c.soort;
            EXPECT_EQ(dm->Gevonden, c.gevonden) << c.sectie << " / " << c.item << " / " << c.soort;
            EXPECT_FALSE(dm->TblInstel.Active());
        }
    }
}

// A section that cannot be read whole is looked up an item at a time: a row that does not read
// spoils only its own item, and a missing table reports the single lookup's own error.
TEST_P(InstellingenTest, KeptSectionsFallBackToSingleLookups) {
    TdmZaro dm;
    ASSERT_TRUE(dm.InitDatamodule(db_->Service()));
    dm.BewaarVoorDeAanroep();
    if (GetParam() == test::Backend::Postgres) {
        db_->Exec(
            "insert into TBINITIALISATIE (DVSECTIE, DVITEM, DDDATUM) values "
            "('RuVo-Publicatielijst', 'Verre datum', '10000-01-01')");
        EXPECT_EQ(dm.LeesTekst("RuVo-Publicatielijst", "DatumOndergrens"), "tekst");
        EXPECT_THROW(dm.LeesDatum("RuVo-Publicatielijst", "Verre datum"), db::DbError);
    }
    db_->Exec("drop table TBINITIALISATIE");
    std::string fout;
    try {
        dm.LeesTekst("Programma", "X");
    } catch (const db::DbError& e) {
        fout = UpperCase(e.what());
    }
    EXPECT_NE(fout.find("UPPER(DVITEM) = :ITEM"), std::string::npos) << fout;
}

TEST_P(InstellingenTest, TypedShortcuts) {
    EXPECT_EQ(dm_.LeesTekst("RUVO-PUBLICATIELIJST", "DatumOndergrens"), "tekst");
    EXPECT_EQ(dm_.LeesLogic("RuVo-Publicatielijst", "DatumOndergrens"), "T");
    EXPECT_EQ(dm_.LeesGetal("RuVo-Publicatielijst", "DatumOndergrens"), 2.5);
    EXPECT_EQ(dm_.LeesGetal("RuVo-Publicatielijst", "Ontbreekt"), 1.5E-45);
    EXPECT_FALSE(dm_.Gevonden);
    EXPECT_EQ(dm_.LeesDatum("RuVo-Publicatielijst", "DatumOndergrens"), *EncodeDate(2009, 3, 4));
    EXPECT_EQ(dm_.LeesDatum("RuVo-Publicatielijst", "Leeg"), DateTime{});
}

TEST_P(InstellingenTest, PostgresReceivesTheTableNameInLowerCase) {
    dm_.LeesTekst("Programma", "X");
    const std::string tabel =
        GetParam() == test::Backend::Postgres ? "tbinitialisatie" : "TBINITIALISATIE";
    // Over ODBC (Oracle, SQL Server) every name goes in upper case, as those schemas have them.
    EXPECT_EQ(dm_.TblInstel.Sql(),
              GetParam() == test::Backend::Odbc
                  ? "SELECT * FROM TBINITIALISATIE WHERE UPPER(DVSECTIE) = :SECTIE AND "
                    "UPPER(DVITEM) = :ITEM"
                  : "select * from " + tabel +
                        " where upper(DVSECTIE) = :Sectie and upper(DVITEM) = :Item");
}

TEST_P(InstellingenTest, ColumnLookup) {
    const struct {
        const char* item;
        const char* kolom;
        const char* verwacht;
    } cases[] = {
        {"datumondergrens", "DVSTRING", "tekst"},
        {"DatumOndergrens", "DVINFO", "info"},
        {"DatumOndergrens", "DFNUMBER1", "42"},
        {"Leeg", "DVINFO", ""},
        {"Ontbreekt", "DVSTRING", ""},
        {"DatumOndergrens", "DVBESTAATNIET", ""},
        {"DatumOndergrens", "DVSTRING from TBPROCEDURES --", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dm_.LeesInitialisatieKolom("Ruvo-Publicatielijst", c.item, c.kolom), c.verwacht)
            << c.item << " / " << c.kolom;
        EXPECT_FALSE(dm_.TblInstel.Active());
        // The next lookup runs normally, also after a failed one.
        EXPECT_EQ(dm_.LeesTekst("RuVo-Publicatielijst", "DatumOndergrens"), "tekst");
    }
}

TEST_P(InstellingenTest, MissingTableIsAnError) {
    db_->Exec("drop table TBINITIALISATIE");
    EXPECT_THROW(dm_.LeesInitialisatie("Programma", "X", std::string(), "S"), db::DbError);
    EXPECT_FALSE(dm_.TblInstel.Active());
    EXPECT_EQ(dm_.LeesInitialisatieKolom("Programma", "X", "DVSTRING"), "");
}

INSTANTIATE_TEST_SUITE_P(Backends, InstellingenTest, ::testing::ValuesIn(test::AvailableBackends()),
                         test::BackendParamName);

}  // namespace
}  // namespace zr
