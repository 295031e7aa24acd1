/*
 * Checks that values read in bulk through TVooraf equal what each object would look up by itself.
 * A test fills a TVooraf from a list of keys and asks for the same key twice, once with that
 * TVooraf linked to the object and once with nullptr, which forces the object's own query. Fixed
 * expected texts follow, so that two paths that are wrong in the same way still fail. A Zoek
 * method gives nullptr for a key that was not read, and a non-null result for a key that was read
 * but had no row.
 */
#include "data/UObjVooraf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/UObjBouwverg.h"
#include "data/UObjMilieuverg.h"
#include "data/UObjOmgevingsverg.h"
#include "data/UObjPerceeladres.h"
#include "support/ZaakDbTest.h"

namespace zr {
namespace {

class VoorafTest : public test::ZaakDbTest {
  protected:
    void SetUp() override {
        test::ZaakDbTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the inserts would run on a fixture that is not ready.
        if (HasFatalFailure()) return;
        VulPercelen();
        Exec(
            "INSERT INTO VWFRMALLEAANVRAGEN (DNKEYMODULE, DVMODULE, DVOLONUMMER, DVDMSZAAKCODE, "
            "DVSTATUS, DVINRICHTINGNAAM, DLBEZWAARBEROEP) "
            "VALUES (1, 'B', 'OLO-1', 'DMS-1', 'Lopend', 'Bakkerij', 't')");
        // Shares key 1 with the row above, so a lookup that ignored the module code could return
        // the wrong one. The NULL columns must come out as empty text.
        Exec(
            "INSERT INTO VWFRMALLEAANVRAGEN (DNKEYMODULE, DVMODULE, DVOLONUMMER, DVDMSZAAKCODE, "
            "DVSTATUS, DVINRICHTINGNAAM, DLBEZWAARBEROEP) "
            "VALUES (1, 'C', 'OLO-C', NULL, 'Horeca', NULL, 'F')");
    }

    // Coordinates, outline and municipality of `sleutel` as one text, read by a parcel address
    // with or without the prefetched lookups.
    std::string Lokatie(long long sleutel, const TVooraf* vooraf) {
        TObjPerceeladres adres;
        adres.Koppel(Dm());
        adres.ZetVooraf(vooraf);
        std::string x, y, polygoon;
        adres.LeesCoordinaten(sleutel, x, y, polygoon);
        adres.LeesGemeente(sleutel);
        // The separators keep empty fields visible: a key with only a municipality gives
        // "|||0363|Amsterdam".
        return x + "|" + y + "|" + polygoon + "|" + adres.FGemeenteId + "|" + adres.FGemeenteNaam;
    }
    std::string Info(std::string_view module, long long sleutel, const TVooraf* vooraf) {
        TObjBouwverg zaak;
        zaak.Koppel(Dm());
        zaak.ZetVooraf(vooraf);
        // What an earlier case left behind must not survive a lookup without a row.
        zaak.FStatus = "oud";
        zaak.FHeeftBezwaarBeroep = true;
        zaak.LeesAanvraagInfo(module, sleutel);
        return zaak.FOloNummer + "|" + zaak.FDmsZaakcode + "|" + zaak.FStatus + "|" +
               zaak.FInrichtingnaam + "|" + (zaak.FHeeftBezwaarBeroep ? "true" : "false");
    }
};

TEST_P(VoorafTest, LocationsReadBeforehandEqualTheirOwnLookups) {
    TVooraf vooraf;
    // Repeats, a key with coordinates only, one with a municipality only and one with neither.
    const std::vector<long long> sleutels{10, 11, 12, 13, 10, 0};
    vooraf.LeesLokaties(Dm().TblTemp, sleutels);
    for (const long long sleutel : sleutels) {
        // Without this check a missed key would go unnoticed: both calls below would then run the
        // object's own query and agree.
        ASSERT_NE(vooraf.ZoekCoordinaten(sleutel), nullptr) << sleutel;
        EXPECT_EQ(Lokatie(sleutel, &vooraf), Lokatie(sleutel, nullptr)) << sleutel;
    }
    EXPECT_EQ(Lokatie(10, &vooraf), "155000|463000|<gml:Polygon/>|0344|Utrecht");
    EXPECT_EQ(Lokatie(11, &vooraf), "155000.5|463000.25|||");
    EXPECT_EQ(Lokatie(13, &vooraf), "||||");
    EXPECT_FALSE(Dm().TblTemp.Active());
    // A key that was not read beforehand is looked up by the object itself.
    EXPECT_EQ(vooraf.ZoekCoordinaten(14), nullptr);
    vooraf.Leeg();
    EXPECT_EQ(vooraf.ZoekGemeente(10), nullptr);
}

TEST_P(VoorafTest, ManyKeysAreReadInSeveralStatements) {
    // With n keys per statement this makes 2n + 2 keys, which cannot fit in two statements. The
    // range starts at 100 so that it does not overlap 10 and 12.
    std::vector<long long> sleutels;
    for (long long k = 100; k < 100 + 2 * static_cast<long long>(TVooraf::kSleutelsPerStatement);
         ++k)
        sleutels.push_back(k);
    sleutels.push_back(12);
    sleutels.push_back(10);
    TVooraf vooraf;
    vooraf.LeesLokaties(Dm().TblTemp, sleutels);
    EXPECT_EQ(Lokatie(10, &vooraf), "155000|463000|<gml:Polygon/>|0344|Utrecht");
    EXPECT_EQ(Lokatie(12, &vooraf), "|||0363|Amsterdam");
    // The pointer says that 150 was read, the empty optional that it had no row. Key 150 is in the
    // list only while kSleutelsPerStatement is above 25.
    ASSERT_NE(vooraf.ZoekGemeente(150), nullptr);
    EXPECT_FALSE(vooraf.ZoekGemeente(150)->has_value());
}

TEST_P(VoorafTest, ApplicationInfoBelongsToOneModuleCode) {
    TVooraf vooraf;
    vooraf.LeesAanvraagInfo(Dm().TblTemp, "B", {1, 2, 1});
    for (const long long sleutel : {1, 2}) {
        EXPECT_EQ(Info("B", sleutel, &vooraf), Info("B", sleutel, nullptr)) << sleutel;
    }
    EXPECT_EQ(Info("B", 1, &vooraf), "OLO-1|DMS-1|Lopend|Bakkerij|true");
    // Key 2 has no row, so the "oud" and true that Info sets first must be cleared.
    EXPECT_EQ(Info("B", 2, &vooraf), "||||false");
    // Another module code is not what was read: the object asks the view itself.
    EXPECT_EQ(vooraf.ZoekAanvraagInfo("C", 1), nullptr);
    EXPECT_EQ(Info("C", 1, &vooraf), "OLO-C||Horeca||false");
    // Reading another module code replaces the earlier one.
    vooraf.LeesAanvraagInfo(Dm().TblTemp, "C", {1});
    EXPECT_EQ(vooraf.ZoekAanvraagInfo("B", 1), nullptr);
    EXPECT_EQ(Info("C", 1, &vooraf), "OLO-C||Horeca||false");
}

// The earliest completed step; one not completed comes after every completed one.
TEST_P(VoorafTest, StepDatesAndActivitiesReadBeforehandEqualTheirOwnLookups) {
    // Key 1 matches in two letter cases and must give 1 March, the earlier date. Key 2 must skip
    // its NULL date, and key 3 has only a step of another name.
    Exec(
        "INSERT INTO TBTERMIJNBEWSTAPPEN (DNKEYMILVERGUNNINGEN, DVTERMIJNOMSCHRIJVING, "
        "DDAFGEHANDELD) VALUES (1, 'Ontwerp', '2009-04-01'), (1, 'ontwerp', '2009-03-01'), "
        "(2, 'Ontwerp', NULL), (2, 'Ontwerp', '2009-05-01'), (3, 'Besluit', "
        "'2009-06-01')");
    Exec(
        "INSERT INTO TBSRTTOESTEMMING (DNKEY, DVIPMACTIVITEIT) VALUES "
        "(1, 'bouwen'), (2, 'kappen'), (3, NULL)");
    // Key 1 is linked to kappen before bouwen but expects bouwen first, so insertion order does
    // not decide. Key 2 is linked only to the activity without a name and expects an empty list.
    Exec(
        "INSERT INTO TBTOESTEMMINGEN (DNKEYOMGVERGUNNINGEN, DNKEYSRTTOESTEMMING) "
        "VALUES (1, 2), (1, 1), (2, 3), (3, 1)");
    const std::vector<long long> sleutels{1, 2, 3, 4, 1};
    TVooraf vooraf;
    vooraf.LeesStapDatums(Dm().TblTemp, Module('M'), "ONTWERP", sleutels);
    vooraf.LeesIpmActiviteiten(Dm().TblTemp, Module('W'), sleutels);
    EXPECT_FALSE(Dm().TblTemp.Active());
    const auto datum = [this](long long sleutel, const TVooraf* metVooraf) {
        TObjMilieuverg zaak;
        zaak.Koppel(Dm());
        zaak.ZetVooraf(metVooraf);
        // The object looks for the step named in this field, so it has to match the name given to
        // LeesStapDatums for the dates read beforehand to be used.
        zaak.FStapOntwerpbesluit = "ONTWERP";
        return zaak.LeesOntwerpbesluitdatum(sleutel);
    };
    const auto activiteiten = [this](long long sleutel, const TVooraf* metVooraf) {
        TObjOmgevingsverg zaak;
        zaak.Koppel(Dm());
        zaak.ZetVooraf(metVooraf);
        zaak.LeesIpmActiviteiten(sleutel);
        // Returned as a copy, since zaak is gone when the lambda ends.
        return *zaak.FIpmActiviteiten;
    };
    for (const long long sleutel : sleutels) {
        SCOPED_TRACE(sleutel);
        ASSERT_NE(vooraf.ZoekStapDatum("ONTWERP", sleutel), nullptr);
        ASSERT_NE(vooraf.ZoekIpmActiviteiten(sleutel), nullptr);
        EXPECT_EQ(datum(sleutel, &vooraf), datum(sleutel, nullptr));
        EXPECT_EQ(activiteiten(sleutel, &vooraf), activiteiten(sleutel, nullptr));
    }
    EXPECT_EQ(datum(1, &vooraf), *EncodeDate(2009, 3, 1));
    EXPECT_EQ(datum(2, &vooraf), *EncodeDate(2009, 5, 1));
    EXPECT_TRUE(datum(3, &vooraf).IsZero());
    EXPECT_EQ(activiteiten(1, &vooraf), (std::vector<std::string>{"bouwen", "kappen"}));
    EXPECT_TRUE(activiteiten(2, &vooraf).empty());
    EXPECT_EQ(activiteiten(3, &vooraf), (std::vector<std::string>{"bouwen"}));
    // Dates read for one step name say nothing about another.
    EXPECT_EQ(vooraf.ZoekStapDatum("BESLUIT", 3), nullptr);
    EXPECT_EQ(vooraf.ZoekIpmActiviteiten(5), nullptr);
}

ZR_DB_TEST_SUITE(VoorafTest);

}  // namespace
}  // namespace zr
