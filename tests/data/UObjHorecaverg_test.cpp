/*
 * Checks how a TObjHorecaverg is filled from a row of VWHORECAVERGSTRAAT and its lookup tables.
 * The fixture stores two cases: case 1 finds a row in each lookup, case 2 refers to keys and codes
 * that have none. The object is read as module "H", but its status, numbers and establishment name
 * come from the all-applications row under letter 'C'.
 */
#include "data/UObjHorecaverg.h"

#include <gtest/gtest.h>

#include "support/ZaakDbTest.h"

namespace zr {
namespace {

class HorecavergTest : public test::ZaakDbTest {
  protected:
    void SetUp() override {
        test::ZaakDbTest::SetUp();
        if (HasFatalFailure()) return;
        Exec("INSERT INTO TBHORSRTONDERNEMING (DNKEY, DVOMSCHRIJVING) VALUES (1, 'café')");
        Exec("INSERT INTO TBHORAARDBESLUIT (DVCODE, DVOMSCHRIJVING) VALUES ('V', 'Verleend')");
        Exec(
            "INSERT INTO TBAARDBESLUIT (DVCODE, DLVERLEEND) VALUES "
            "('V', 'T')");
        Exec(
            "INSERT INTO TBSOORTHORVERG (DNKEY, DVIPMOMS) VALUES "
            "(3, 'exploitatievergunning')");
        // The 'H' row is a decoy with the same key: if the lookup used the object's own module
        // letter, "fout" would turn up in the expected texts.
        Exec(
            "INSERT INTO VWFRMALLEAANVRAGEN (DNKEYMODULE, DVMODULE, DVOLONUMMER, DVDMSZAAKCODE, "
            "DVSTATUS, DVINRICHTINGNAAM, DLBEZWAARBEROEP) VALUES "
            "(1, 'H', 'fout', 'fout', 'fout', 'fout', 'T'), "
            "(1, 'C', 'OLO-H', 'DMS-H', 'Verleend', 'Café de Zon', 'F')");
        // The service never reads a withdrawal of a hospitality case; a database may have one,
        // and the phase must not depend on it.
        Exec("ALTER TABLE VWHORECAVERGSTRAAT ADD COLUMN DDINGETROKKEN DATE");
        // Case 1 was decided on 4 March with code V and withdrawn a day later, so the phase shows
        // which of the two counts. Case 2 uses kind 4, business type 9 and code X, which have no
        // lookup rows.
        Exec(
            "INSERT INTO VWHORECAVERGSTRAAT (DNKEY, DVVERGNUMMER, DNKEYSOORTVERG, "
            "DVSOORTHORVERGOMS, DNKEYSOORTONDERNEMING, DVZAAKNAAM, DDAANVRAAGDATUM, "
            "DDDATUMBESLUIT, DVCODEAARDBESLUIT, DDINGETROKKEN) VALUES "
            "(1, 'H-1', 3, 'Exploitatie', 1, 'De Zon', '2009-01-02', '2009-03-04', 'V', "
            "'2009-03-05'), "
            "(2, 'H-2', 4, 'Terras', 9, NULL, NULL, NULL, 'X', NULL)");
    }

    TObjHorecaverg Lees(long long key) {
        TObjHorecaverg zaak;
        // Set before Lees so that the test can see whether the category argument "Details"
        // overwrites it.
        zaak.FCategorie = "A";
        zaak.Koppel(Dm());
        zaak.Lees(Rij("VWHORECAVERGSTRAAT", key), "H", "Details");
        return zaak;
    }
};

TEST_P(HorecavergTest, ReadsHospitalityCase) {
    const TObjHorecaverg zaak = Lees(1);
    EXPECT_EQ(zaak.FSleutel, 1);
    EXPECT_EQ(zaak.FZaakcode, "H-1");
    // A fixed text, the same for case 2; the business type that completes the phrase goes into
    // FPublBouwwerk.
    EXPECT_EQ(zaak.FWerkzaamheid, "het uitbaten van een");
    EXPECT_EQ(zaak.FPublBouwwerk, "café");
    EXPECT_EQ(zaak.FOntvangstdatum, *EncodeDate(2009, 1, 2));
    EXPECT_EQ(zaak.FModule, "H");
    EXPECT_EQ(zaak.FSoortVergunning, "Exploitatie");
    EXPECT_EQ(zaak.FBesluitdatum, *EncodeDate(2009, 3, 4));
    // The row is inserted with just the code V. This text comes from TBHORAARDBESLUIT, while the
    // phase takes its granted flag from TBAARDBESLUIT.
    EXPECT_EQ(zaak.FAardBesluit, "Verleend");
    // Taken from DVZAAKNAAM in the case row, unlike FInrichtingnaam below, which holds the name
    // from the all-applications view.
    EXPECT_EQ(zaak.FInrichting, "De Zon");
    EXPECT_TRUE(zaak.FVerzenddatum.IsZero());
    EXPECT_TRUE(zaak.FOntwerpbesluitdatum.IsZero());
    EXPECT_EQ(zaak.FIpmType, "exploitatievergunning");
    EXPECT_FALSE(zaak.FIpmActiviteiten.has_value());
    // A withdrawal does not count for hospitality cases; the decision does.
    EXPECT_EQ(zaak.FFase, "vergunning verleend");
    EXPECT_EQ(zaak.FOloNummer, "OLO-H");
    EXPECT_EQ(zaak.FDmsZaakcode, "DMS-H");
    EXPECT_EQ(zaak.FStatus, "Verleend");
    EXPECT_EQ(zaak.FInrichtingnaam, "Café de Zon");
    EXPECT_FALSE(zaak.FHeeftBezwaarBeroep);
    EXPECT_EQ(zaak.FCategorie, "A");  // the context text is not used by this module
}

TEST_P(HorecavergTest, LookupsWithoutRowsGiveEmptyTexts) {
    const TObjHorecaverg zaak = Lees(2);
    EXPECT_EQ(zaak.FWerkzaamheid, "het uitbaten van een");
    EXPECT_EQ(zaak.FPublBouwwerk, "");
    EXPECT_EQ(zaak.FAardBesluit, "");
    EXPECT_EQ(zaak.FInrichting, "");
    EXPECT_EQ(zaak.FIpmType, "overig");
    // Case 2 has no decision date, so its unknown code X does not make it a refused permit.
    EXPECT_EQ(zaak.FFase, "aanvraag ontvangen");
    // There is no all-applications row with key 2.
    EXPECT_EQ(zaak.FStatus, "");
}

ZR_DB_TEST_SUITE(HorecavergTest);

}  // namespace
}  // namespace zr
