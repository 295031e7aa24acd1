/*
 * Checks how a TObjOmgevingsverg is read from VWOMGVERGOBJSTRAAT, with the list of activities as
 * its special part. LeesIpmActiviteiten goes from the case key through the consents in
 * TBTOESTEMMINGEN to the activity texts in TBSRTTOESTEMMING and adds them to FIpmActiviteiten.
 * Some tests reach it through Lees, others call it directly after Koppel to show that it appends
 * and how a cache answers it.
 */
#include "data/UObjOmgevingsverg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "data/UObjOpzoekCache.h"
#include "support/ZaakDbTest.h"

namespace zr {
namespace {

class OmgevingsvergTest : public test::ZaakDbTest {
  protected:
    void SetUp() override {
        test::ZaakDbTest::SetUp();
        if (HasFatalFailure()) return;
        Exec(
            "INSERT INTO TBSOORTOMGVERG (DNKEY, DVIPMOMS) VALUES "
            "(1, 'omgevingsvergunning')");
        Exec(
            "INSERT INTO TBAARDBESLUIT (DVCODE, DLVERLEEND) VALUES "
            "('V', 'T')");
        Exec(
            "INSERT INTO VWFRMALLEAANVRAGEN (DNKEYMODULE, DVMODULE, DVOLONUMMER, DVDMSZAAKCODE, "
            "DVSTATUS, DVINRICHTINGNAAM, DLBEZWAARBEROEP) VALUES "
            "(1, 'W', 'OLO-W', 'DMS-W', 'Onherroepelijk', 'Woning Dorpsstraat', 'F')");
        // Consent kind 3 has no activity text; case 1 uses it to show that such a consent adds
        // nothing to the list.
        Exec(
            "INSERT INTO TBSRTTOESTEMMING (DNKEY, DVIPMACTIVITEIT) VALUES "
            "(1, 'bouwen'), (2, 'kappen'), (3, NULL)");
        // For case 1 the kinds go in as 2, 1, 3, so the expected "bouwen", "kappen" can't come
        // from insertion order.
        Exec(
            "INSERT INTO TBTOESTEMMINGEN (DNKEYOMGVERGUNNINGEN, DNKEYSRTTOESTEMMING) "
            "VALUES (1, 2), (1, 1), (1, 3), (2, 2)");
        // Case 1 has both an irrevocable and an annulled date, to test which one wins. Key 2 has
        // consents but no row here, so it can be used with LeesIpmActiviteiten but not with the
        // Lees helper.
        Exec(
            "INSERT INTO VWOMGVERGOBJSTRAAT (DNKEY, DVZAAKCODE, DNKEYSOORTOMGVERG, "
            "DVSOORTAANVRAAG, DVAANVRAAGNAAM, DDAANVRAAG, DDBESLUITDATUM, DVAARDBESLUIT, "
            "DVCODEAARDBESLUIT, DDBESCHVERZONDEN, DDONTWERPBESL, DDONHERROEPELIJK, "
            "DDVERNIETIGD, DDINGETROKKEN) VALUES "
            "(1, 'W-1', 1, 'Omgevingsvergunning', 'Woning bouwen', '2009-01-02', '2009-03-01', "
            "'Verleend', 'V', '2009-03-02', '2009-02-01', '2009-05-01', '2009-05-02', NULL), "
            "(3, 'W-3', 1, 'Omgevingsvergunning', NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
            "NULL, NULL, NULL)");
    }

    TObjOmgevingsverg Lees(long long key) {
        TObjOmgevingsverg zaak;
        zaak.Koppel(Dm());
        zaak.Lees(Rij("VWOMGVERGOBJSTRAAT", key), "W", "Details");
        return zaak;
    }
};

TEST_P(OmgevingsvergTest, ReadsPlanningCase) {
    const TObjOmgevingsverg zaak = Lees(1);
    EXPECT_EQ(zaak.FSleutel, 1);
    EXPECT_EQ(zaak.FZaakcode, "W-1");
    // This module has no works text; the name of the application goes into FPublBouwwerk instead.
    EXPECT_EQ(zaak.FWerkzaamheid, "");
    EXPECT_EQ(zaak.FPublBouwwerk, "Woning bouwen");
    EXPECT_EQ(zaak.FOntvangstdatum, *EncodeDate(2009, 1, 2));
    EXPECT_EQ(zaak.FModule, "W");
    EXPECT_EQ(zaak.FSoortVergunning, "Omgevingsvergunning");
    EXPECT_EQ(zaak.FBesluitdatum, *EncodeDate(2009, 3, 1));
    EXPECT_EQ(zaak.FAardBesluit, "Verleend");
    EXPECT_EQ(zaak.FVerzenddatum, *EncodeDate(2009, 3, 2));
    EXPECT_EQ(zaak.FOntwerpbesluitdatum, *EncodeDate(2009, 2, 1));
    EXPECT_EQ(zaak.FIpmType, "omgevingsvergunning");
    // The irrevocable date of 1 May comes first in the phase rule, before the annulment of 2 May
    // and the granted decision of 1 March.
    EXPECT_EQ(zaak.FFase, "vergunning onherroepelijk");
    EXPECT_EQ(zaak.FStatus, "Onherroepelijk");
    EXPECT_EQ(zaak.FOloNummer, "OLO-W");
    EXPECT_EQ(zaak.FDmsZaakcode, "DMS-W");
    EXPECT_EQ(zaak.FInrichtingnaam, "Woning Dorpsstraat");
    // In category "Details" this takes the establishment name of the all-applications view, so it
    // equals FInrichtingnaam.
    EXPECT_EQ(zaak.FInrichting, "Woning Dorpsstraat");
    ASSERT_TRUE(zaak.FIpmActiviteiten.has_value());
    // In the order of the consents' keys, not of their insertion.
    EXPECT_EQ(*zaak.FIpmActiviteiten, (std::vector<std::string>{"bouwen", "kappen"}));
}

TEST_P(OmgevingsvergTest, CaseWithoutConsentsHasAnEmptyList) {
    // The list exists from construction on, before anything is read, so code that uses this type
    // can tell "no activities" from "not applicable".
    const TObjOmgevingsverg nieuw;
    ASSERT_TRUE(nieuw.FIpmActiviteiten.has_value());
    const TObjOmgevingsverg zaak = Lees(3);
    ASSERT_TRUE(zaak.FIpmActiviteiten.has_value());
    EXPECT_TRUE(zaak.FIpmActiviteiten->empty());
    EXPECT_EQ(zaak.FPublBouwwerk, "");
    EXPECT_EQ(zaak.FInrichting, "");
    EXPECT_EQ(zaak.FFase, "aanvraag ontvangen");
}

// The method does not clear the list, so reading the same case twice gives "kappen" twice. Use a
// new object for each case, as the Lees helper does.
TEST_P(OmgevingsvergTest, ActivitiesAreAppended) {
    TObjOmgevingsverg zaak;
    zaak.Koppel(Dm());
    zaak.LeesIpmActiviteiten(2);
    zaak.LeesIpmActiviteiten(2);
    EXPECT_EQ(*zaak.FIpmActiviteiten, (std::vector<std::string>{"kappen", "kappen"}));
}

TEST_P(OmgevingsvergTest, CachedActivitiesAreAppendedAsRead) {
    TOpzoekCache cache;
    TObjOmgevingsverg eerste;
    eerste.ZetCache(&cache);
    eerste.Koppel(Dm());
    eerste.LeesIpmActiviteiten(1);
    eerste.LeesIpmActiviteiten(3);
    // With the consents gone, the activities of the second object can come only from the cache
    // that the first one filled.
    Exec("DELETE FROM TBTOESTEMMINGEN");
    TObjOmgevingsverg tweede;
    tweede.ZetCache(&cache);
    tweede.Koppel(Dm());
    tweede.LeesIpmActiviteiten(1);
    tweede.LeesIpmActiviteiten(1);
    tweede.LeesIpmActiviteiten(3);
    EXPECT_EQ(*eerste.FIpmActiviteiten, (std::vector<std::string>{"bouwen", "kappen"}));
    // Case 1 is read twice and adds its two texts each time; case 3 has no consents and adds
    // nothing.
    EXPECT_EQ(*tweede.FIpmActiviteiten,
              (std::vector<std::string>{"bouwen", "kappen", "bouwen", "kappen"}));
    // An object without a cache asks the table again and finds nothing, which confirms that the
    // rows were really deleted.
    TObjOmgevingsverg zonder;
    zonder.Koppel(Dm());
    zonder.LeesIpmActiviteiten(1);
    EXPECT_TRUE(zonder.FIpmActiviteiten->empty());
}

ZR_DB_TEST_SUITE(OmgevingsvergTest);

}  // namespace
}  // namespace zr
