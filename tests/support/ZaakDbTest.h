#pragma once

// The one fixture of the database tests of the case objects, the list and the publication
// writers: a fresh fixture database on one backend with a connected data module, helpers to
// fill the case views, type tables and settings, and a home for tests that need a whole worker.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/FZaroDatamodule.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

namespace zr::test {

// Column name and SQL literal of one inserted value.
using Kolommen = std::vector<std::pair<std::string, std::string>>;

// A SQL text literal.
inline std::string Q(const std::string& tekst) {
    std::string uit = "'";
    for (const char c : tekst) {
        uit += c;
        if (c == '\'') uit += '\'';
    }
    return uit + "'";
}

// A date literal as every backend stores it: "yyyy-mm-dd hh:nn:ss".
inline std::string D(const std::string& datum, const std::string& tijd = "00:00:00") {
    return Q(datum + " " + tijd);
}

// A fresh fixture database on one backend with a connected data module. Rows are inserted with
// Exec or Insert; Rij opens one case row on the list's case dataset.
class ZaakDbTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        database_ = std::make_unique<TestDatabase>(GetParam());
        dm_ = std::make_unique<TdmZaro>();
        ASSERT_TRUE(dm_->InitDatamodule(database_->Service()));
    }
    void TearDown() override {
        home_.reset();
        dm_.reset();
        database_.reset();
    }

    void Exec(const std::string& sql) const { database_->Exec(sql); }
    TdmZaro& Dm() { return *dm_; }
    TestDatabase& Database() { return *database_; }

    void Insert(const std::string& tabel, const Kolommen& kolommen) const {
        std::string namen;
        std::string waarden;
        for (const auto& [naam, waarde] : kolommen) {
            if (!namen.empty()) {
                namen += ", ";
                waarden += ", ";
            }
            namen += naam;
            waarden += waarde;
        }
        Exec("insert into " + tabel + " (" + namen + ") values (" + waarden + ")");
    }

    // A text setting of the publication section.
    void Instelling(const std::string& item, const std::string& tekst) const {
        Insert(
            "TBINITIALISATIE",
            {{"DVSECTIE", Q("RuVo-Publicatielijst")}, {"DVITEM", Q(item)}, {"DVSTRING", Q(tekst)}});
    }
    void Getal(const std::string& item, const std::string& getal) const {
        Insert(
            "TBINITIALISATIE",
            {{"DVSECTIE", Q("RuVo-Publicatielijst")}, {"DVITEM", Q(item)}, {"DFNUMBER2", getal}});
    }
    void Logisch(const std::string& item, const std::string& letter) const {
        Insert(
            "TBINITIALISATIE",
            {{"DVSECTIE", Q("RuVo-Publicatielijst")}, {"DVITEM", Q(item)}, {"D1LOGIC", Q(letter)}});
    }
    void DatabaseVersie(const std::string& versie) const {
        Exec("update VWADM_DATABASE_INFO set DATABASEVERSIE = " + Q(versie));
    }
    // A home whose KOLT.INI connects to this database, for tests that need a whole worker.
    TestHome& Home() {
        if (!home_) home_ = std::make_unique<TestHome>(*database_, 3);
        return *home_;
    }

    // Parcel 10 with coordinates, outline and municipality; 11 with fractional coordinates and
    // no municipality; a municipality row for 12, which has no parcel.
    void VulPercelen() const {
        Exec(
            "INSERT INTO TBPERCEELADRESSEN (DNKEY, DNXCOORDINAAT, DNYCOORDINAAT, DVGMLPOLYGOON) "
            "VALUES (10, 155000, 463000, '<gml:Polygon/>')");
        Exec(
            "INSERT INTO TBPERCEELADRESSEN (DNKEY, DNXCOORDINAAT, DNYCOORDINAAT, DVGMLPOLYGOON) "
            "VALUES (11, 155000.5, 463000.25, NULL)");
        Exec(
            "INSERT INTO VWFRMLOKATIES (DNKEYPERCEELADRESSEN, DVGEMEENTEID, DVGEMEENTENAAM) "
            "VALUES (10, '0344', 'Utrecht')");
        Exec(
            "INSERT INTO VWFRMLOKATIES (DNKEYPERCEELADRESSEN, DVGEMEENTEID, DVGEMEENTENAAM) "
            "VALUES (12, '0363', 'Amsterdam')");
    }

    // The row of `view` with DNKEY = key, current on TblPublAanvrVergunningen.
    const db::Dataset& Rij(const std::string& view, long long key) {
        db::Dataset& ds = dm_->TblPublAanvrVergunningen;
        ds.Open("select * from " + view + " where DNKEY = :key", {{"key", key}});
        EXPECT_FALSE(ds.IsEmpty()) << view << " " << key;
        return ds;
    }

  private:
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<TdmZaro> dm_;
    std::unique_ptr<TestHome> home_;
};

#define ZR_DB_TEST_SUITE(suite)                                                    \
    INSTANTIATE_TEST_SUITE_P(Backends, suite,                                      \
                             ::testing::ValuesIn(::zr::test::AvailableBackends()), \
                             ::zr::test::BackendParamName)

}  // namespace zr::test
