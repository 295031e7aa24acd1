/*
 * Checks how a TObjMilieuverg is read, above all its draft decision date, which is not in the case
 * row. Koppel reads the name of the draft-decision step from TBINITIALISATIE, and
 * LeesOntwerpbesluitdatum then looks up the completion date of that step for a case. The setting
 * must therefore be stored before Koppel runs. The last two tests change the tables between reads
 * to show what a shared cache remembers.
 */
#include "data/UObjMilieuverg.h"

#include <gtest/gtest.h>

#include "data/UObjOpzoekCache.h"
#include "support/ZaakDbTest.h"

namespace zr {
namespace {

class MilieuvergTest : public test::ZaakDbTest {
  protected:
    void SetUp() override {
        test::ZaakDbTest::SetUp();
        if (HasFatalFailure()) return;
        Exec(
            "INSERT INTO TBSOORTMILVERG (DNKEY, DVOMSCHRIJVING, DVIPMOMS) VALUES "
            "(1, 'Oprichting', 'milieuvergunning'), (2, 'Zonder', NULL)");
        // Stored under 'E', although the object is read as module "M"; the expected OLO-M shows
        // that the lookup uses the other letter.
        Exec(
            "INSERT INTO VWFRMALLEAANVRAGEN (DNKEYMODULE, DVMODULE, DVOLONUMMER, DVDMSZAAKCODE, "
            "DVSTATUS, DVINRICHTINGNAAM, DLBEZWAARBEROEP) VALUES "
            "(1, 'E', 'OLO-M', 'DMS-M', 'Ontwerp', 'Garage Jansen BV', 'T')");
        Exec(
            "INSERT INTO VWMILVERGOBJSTRAAT (DNKEY, DVVERGNUMMER, DNKEYSOORTMILVERG, "
            "DVSOORTVERGOMS, DVWERKZAAMHEID, DVPUBLBOUWWERK, DVINRICHTINGNAAM, DDONTVANGSTDATUM, "
            "DDBESLUITDATUM, DVAARDBESLUIT, DVCODEAARDBESLUIT, DDINGETROKKEN) VALUES "
            "(1, 'M-1', 1, 'Oprichting', 'Het oprichten van', 'een garage', 'Garage Jansen', "
            "'2009-01-02', NULL, NULL, NULL, NULL), "
            "(2, 'M-2', 2, 'Zonder', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
        // Case 1 has two completed steps with different dates, so the date tells which step was
        // matched: 1 April for the draft, 1 May for the decision. Case 2 has the draft step
        // without a date.
        Exec(
            "INSERT INTO TBTERMIJNBEWSTAPPEN (DNKEYMILVERGUNNINGEN, DVTERMIJNOMSCHRIJVING, "
            "DDAFGEHANDELD) VALUES (1, 'Ontwerp Besluit', '2009-04-01'), "
            "(1, 'Besluit', '2009-05-01'), (2, 'Ontwerp Besluit', NULL)");
    }

    // The argument is an SQL literal, so a text needs its own quotes and NULL is written bare.
    // Call this before Koppel, which reads the setting.
    void Stap(const std::string& waarde) {
        Exec(
            "INSERT INTO TBINITIALISATIE (DVSECTIE, DVITEM, DVSTRING) VALUES "
            "('RuVo-Publicatielijst', 'Stap Milieu Ontwerpbesluit', " +
            waarde + ")");
    }

    // A new object without a cache is connected on each call, so a setting changed between two
    // calls is picked up.
    TObjMilieuverg Lees(long long key) {
        TObjMilieuverg zaak;
        zaak.Koppel(Dm());
        zaak.Lees(Rij("VWMILVERGOBJSTRAAT", key), "M", "Aanvragen");
        return zaak;
    }
};

TEST_P(MilieuvergTest, ReadsEnvironmentCaseWithDraftDecisionStep) {
    Stap("'ontwerp besluit'");  // the setting's letter case does not matter
    const TObjMilieuverg zaak = Lees(1);
    // Koppel stores the name in upper case, and it still finds the step stored as 'Ontwerp
    // Besluit', so the match on the step ignores case.
    EXPECT_EQ(zaak.FStapOntwerpbesluit, "ONTWERP BESLUIT");
    EXPECT_EQ(zaak.FSleutel, 1);
    EXPECT_EQ(zaak.FZaakcode, "M-1");
    EXPECT_EQ(zaak.FWerkzaamheid, "Het oprichten van");
    EXPECT_EQ(zaak.FPublBouwwerk, "een garage");
    EXPECT_EQ(zaak.FOntvangstdatum, *EncodeDate(2009, 1, 2));
    EXPECT_EQ(zaak.FModule, "M");
    EXPECT_EQ(zaak.FSoortVergunning, "Oprichting");
    EXPECT_TRUE(zaak.FBesluitdatum.IsZero());
    EXPECT_EQ(zaak.FAardBesluit, "");
    // The name in the case row, without the "BV" that the all-applications view adds in
    // FInrichtingnaam.
    EXPECT_EQ(zaak.FInrichting, "Garage Jansen");
    EXPECT_TRUE(zaak.FVerzenddatum.IsZero());
    EXPECT_EQ(zaak.FOntwerpbesluitdatum, *EncodeDate(2009, 4, 1));
    EXPECT_EQ(zaak.FIpmType, "milieuvergunning");
    // There is no decision date, so the draft date of 1 April decides the phase for module M.
    EXPECT_EQ(zaak.FFase, "ontwerpbesluit genomen");
    EXPECT_EQ(zaak.FOloNummer, "OLO-M");
    EXPECT_EQ(zaak.FStatus, "Ontwerp");
    EXPECT_EQ(zaak.FInrichtingnaam, "Garage Jansen BV");
    EXPECT_TRUE(zaak.FHeeftBezwaarBeroep);
    // Lees was given "Aanvragen", but this module leaves the field alone.
    EXPECT_EQ(zaak.FCategorie, "");
}

TEST_P(MilieuvergTest, DraftDecisionDateIsZeroWithoutSettingOrStep) {
    struct Geval {
        const char* instelling;  // SQL value, or nullptr for no row
        long long sleutel;
    };
    const Geval gevallen[] = {
        {nullptr, 1},              // no setting row
        {"'  '", 1},               // blank setting
        {"NULL", 1},               // NULL setting
        {"'Afgerond'", 1},         // no step of that name
        {"'Ontwerp Besluit'", 2},  // the step exists but was not completed
    };
    for (const Geval& geval : gevallen) {
        SCOPED_TRACE(geval.instelling ? geval.instelling : "(no row)");
        // Removes the setting of the previous round; otherwise its row would remain next to the
        // new one and the "no row" case could not be tested in another order.
        Exec("DELETE FROM TBINITIALISATIE WHERE DVITEM = 'Stap Milieu Ontwerpbesluit'");
        if (geval.instelling != nullptr) Stap(geval.instelling);
        const TObjMilieuverg zaak = Lees(geval.sleutel);
        EXPECT_TRUE(zaak.FOntwerpbesluitdatum.IsZero());
        EXPECT_EQ(zaak.FFase, "aanvraag ontvangen");
    }
}

TEST_P(MilieuvergTest, KindWithoutIpmDescriptionIsOverig) {
    EXPECT_EQ(Lees(2).FIpmType, "overig");
}

TEST_P(MilieuvergTest, CachedSettingIsReadOncePerCall) {
    Stap("'Ontwerp Besluit'");
    TOpzoekCache cache;
    TObjMilieuverg eerste;
    eerste.ZetCache(&cache);
    eerste.Koppel(Dm());
    // A second read of the table would now give "BESLUIT", so the old name below can come only
    // from the cache.
    Exec("UPDATE TBINITIALISATIE SET DVSTRING = 'Besluit'");
    TObjMilieuverg tweede;
    tweede.ZetCache(&cache);
    tweede.Koppel(Dm());
    EXPECT_EQ(tweede.FStapOntwerpbesluit, "ONTWERP BESLUIT");
}

// A case listed in several categories asks for its draft-decision step once per call; another
// step name is another question.
TEST_P(MilieuvergTest, CachedDraftDecisionDateIsPerCaseAndStep) {
    Stap("'Ontwerp Besluit'");
    TOpzoekCache cache;
    TObjMilieuverg zaak;
    zaak.ZetCache(&cache);
    zaak.Koppel(Dm());
    EXPECT_EQ(zaak.LeesOntwerpbesluitdatum(1), *EncodeDate(2009, 4, 1));
    EXPECT_TRUE(zaak.LeesOntwerpbesluitdatum(2).IsZero());
    // There is no WHERE, so all three steps get 1 June, including the step of case 2 that had no
    // date.
    Exec("UPDATE TBTERMIJNBEWSTAPPEN SET DDAFGEHANDELD = '2009-06-01'");
    EXPECT_EQ(zaak.LeesOntwerpbesluitdatum(1), *EncodeDate(2009, 4, 1));
    // A zero date is remembered as well: the table now has 1 June for this case, yet the earlier
    // answer is returned.
    EXPECT_TRUE(zaak.LeesOntwerpbesluitdatum(2).IsZero());
    // Written in upper case, the form in which Koppel stores it. The new name misses the cached
    // answer for case 1, so the table is read and gives 1 June instead of 1 April.
    zaak.FStapOntwerpbesluit = "BESLUIT";
    EXPECT_EQ(zaak.LeesOntwerpbesluitdatum(1), *EncodeDate(2009, 6, 1));
    // Without a cache the step table is asked every time.
    TObjMilieuverg zonder;
    zonder.Koppel(Dm());
    EXPECT_EQ(zonder.LeesOntwerpbesluitdatum(2), *EncodeDate(2009, 6, 1));
}

ZR_DB_TEST_SUITE(MilieuvergTest);

}  // namespace
}  // namespace zr
