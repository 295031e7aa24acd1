#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/FZaroDatamodule.h"
#include "support/TestDatabase.h"

namespace zr::test {

// A fresh fixture database on one backend with a connected data module, for the case-object
// tests. Rows are inserted with Exec; Rij opens one case row on the list's case dataset.
class ObjDbTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        database_ = std::make_unique<TestDatabase>(GetParam());
        dm_ = std::make_unique<TdmZaro>();
        ASSERT_TRUE(dm_->InitDatamodule(database_->Service()));
    }
    void TearDown() override {
        dm_.reset();
        database_.reset();
    }

    void Exec(const std::string& sql) const { database_->Exec(sql); }
    TdmZaro& Dm() { return *dm_; }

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
};

#define ZR_OBJ_DB_TEST_SUITE(suite)                                                \
    INSTANTIATE_TEST_SUITE_P(Backends, suite,                                      \
                             ::testing::ValuesIn(::zr::test::AvailableBackends()), \
                             ::zr::test::BackendParamName)

}  // namespace zr::test
