/*
 * Checks how a TObjBouwverg fills its fields from one case row plus lookups in other tables. The
 * fixture inserts the lookup rows; its Lees helper connects a new object with Koppel, opens the
 * row with Rij and passes it to Lees with a module letter and a category. The module letter
 * selects the columns and lookup tables, and the category can change the permit type and the
 * establishment text. Several tests drop a lookup table first, so that a query which still runs
 * ends in a DbError. The phase rule is tested separately by calling BepaalFase on hand-set dates.
 */
#include "data/UObjBouwverg.h"

#include <gtest/gtest.h>

#include "data/UObjOpzoekCache.h"
#include "support/ZaakDbTest.h"

namespace zr {
namespace {

// The result of EncodeDate is dereferenced without a check, so pass a date that exists, such as
// 2009, 2, 10.
DateTime Datum(int jaar, int maand, int dag) {
    return *EncodeDate(jaar, maand, dag);
}

class BouwvergTest : public test::ZaakDbTest {
  protected:
    void SetUp() override {
        test::ZaakDbTest::SetUp();
        // A fatal assertion in the base set-up leaves just that function, so this stops here
        // before Exec is used on a database that may not be ready.
        if (HasFatalFailure()) return;
        // Kind 1 has a type text, kind 2 a NULL and kind 3 an empty string; the last two must both
        // lead to "overig".
        Exec(
            "INSERT INTO TBSOORTPLAN (DNKEY, DVIPMOMS) VALUES "
            "(1, 'bouwvergunning'), (2, NULL), (3, '')");
        // The stored code is K'1, with the quote doubled for SQL. It makes the kind lookup fail if
        // the code ever ends up unescaped in the query text.
        Exec(
            "INSERT INTO TBSOORTOVVERG (DVCODE, DVIPMOMS) VALUES "
            "('K''1', 'kapvergunning')");
        Exec("INSERT INTO TBBOUWWERKZ (DNKEY, DVOMSCHRIJVING) VALUES (5, 'Bouwen')");
        Exec("INSERT INTO TBOVWERKZ (DNKEY, DVOMSCHRIJVING) VALUES (6, 'Kappen')");
        // The lower-case 't' of code K is deliberate: the granted flag is compared exactly, so K
        // counts as refused, whereas the objection flag in the next insert ignores case.
        Exec(
            "INSERT INTO TBAARDBESLUIT (DVCODE, DLVERLEEND) VALUES "
            "('V', 'T'), ('G', 'F'), ('K', 't')");
        // Both rows have key 1 and differ in module letter, so a lookup that matched on the key
        // alone could return the other case's texts.
        Exec(
            "INSERT INTO VWFRMALLEAANVRAGEN (DNKEYMODULE, DVMODULE, DVOLONUMMER, DVDMSZAAKCODE, "
            "DVSTATUS, DVINRICHTINGNAAM, DLBEZWAARBEROEP) VALUES "
            "(1, 'B', 'OLO-1', 'DMS-1', 'In behandeling', 'Bakkerij', 't'), "
            "(1, 'O', 'OLO-O', 'DMS-O', 'Besloten', 'Kwekerij', 'F')");
    }

    // The argument is pasted into the SQL as it stands: twelve values in column order, with text
    // and dates in their own quotes and NULL written out.
    void BouwRij(const std::string& waarden) {
        Exec(
            "INSERT INTO VWBOUWVERGOBJSTRSP (DNKEY, DVBOUWNR, DNSOORTPLAN, DVSOORTPLANOMS, "
            "DNKEYBOUWWERKZ, DVPUBLBOUWWERK, DDONTVANGSTDATUM, DDBESLUITDATUM, DVAARDBESLUIT, "
            "DVCODEAARDBESLUIT, DDPUBLPROC, DDINGETROKKEN) VALUES (" +
            waarden + ")");
    }

    // With the default null cache, lookups go to the database. The cache is set before Koppel so
    // that it is in place for whatever is read from then on.
    TObjBouwverg Lees(const std::string& view, long long key, std::string_view module,
                      std::string_view categorie, TOpzoekCache* cache = nullptr) {
        TObjBouwverg zaak;
        zaak.ZetCache(cache);
        zaak.Koppel(Dm());
        zaak.Lees(Rij(view, key), module, categorie);
        return zaak;
    }
};

TEST_P(BouwvergTest, ReadsBuildingCase) {
    BouwRij(
        "1, 'B-2009-1', 1, 'Regulier', 5, 'van een garage', '2009-01-05', '2009-02-10', "
        "'Verleend', 'V', '2009-01-20', NULL");
    const TObjBouwverg zaak = Lees("VWBOUWVERGOBJSTRSP", 1, "B", "Aanvragen");
    EXPECT_EQ(zaak.FSleutel, 1);
    EXPECT_EQ(zaak.FZaakcode, "B-2009-1");
    EXPECT_EQ(zaak.FCategorie, "Aanvragen");
    // The row holds works key 5; the text comes from TBBOUWWERKZ.
    EXPECT_EQ(zaak.FWerkzaamheid, "Bouwen");
    EXPECT_EQ(zaak.FPublBouwwerk, "van een garage");
    EXPECT_EQ(zaak.FOntvangstdatum, Datum(2009, 1, 5));
    EXPECT_EQ(zaak.FBesluitdatum, Datum(2009, 2, 10));
    EXPECT_EQ(zaak.FAardBesluit, "Verleend");
    EXPECT_EQ(zaak.FSoortVergunning, "Regulier");
    EXPECT_EQ(zaak.FModule, "B");
    // Stays empty in category "Aanvragen" although FInrichtingnaam below is filled; the tests with
    // "Details" show the name being copied.
    EXPECT_EQ(zaak.FInrichting, "");
    EXPECT_TRUE(zaak.FVerzenddatum.IsZero());
    // For a building case this is the DDPUBLPROC value of the row.
    EXPECT_EQ(zaak.FOntwerpbesluitdatum, Datum(2009, 1, 20));
    EXPECT_EQ(zaak.FIpmType, "bouwvergunning");
    // No value at all means that this module has no activities, which differs from the empty list
    // that an environmental planning case can have.
    EXPECT_FALSE(zaak.FIpmActiviteiten.has_value());
    // The decision date is set, nothing was withdrawn, and code V has 'T' in TBAARDBESLUIT, which
    // gives the granted phase.
    EXPECT_EQ(zaak.FFase, "vergunning verleend");
    EXPECT_EQ(zaak.FStatus, "In behandeling");
    EXPECT_EQ(zaak.FOloNummer, "OLO-1");
    EXPECT_EQ(zaak.FDmsZaakcode, "DMS-1");
    EXPECT_EQ(zaak.FInrichtingnaam, "Bakkerij");
    EXPECT_TRUE(zaak.FHeeftBezwaarBeroep);  // "t" counts, ignoring case
}

TEST_P(BouwvergTest, ReadsOtherPermitCaseWithQuotedKindCode) {
    Exec(
        "INSERT INTO VWOVVERGSTRAAT (DNKEY, DVVERGUNNINGSNR, DVCODESOORTOVVERG, DVSOORTVERGOMS, "
        "DNKEYOVWERKZ, DVPUBLBOUWWERK, DDONTVANGSTDATUM) VALUES "
        "(1, 'O-7', 'K''1', 'Kapvergunning', 6, 'een eik', '2009-03-01')");
    const TObjBouwverg zaak = Lees("VWOVVERGSTRAAT", 1, "O", "Details");
    EXPECT_EQ(zaak.FZaakcode, "O-7");
    EXPECT_EQ(zaak.FSoortVergunning, "Kapvergunning");
    EXPECT_EQ(zaak.FIpmType, "kapvergunning");
    EXPECT_EQ(zaak.FWerkzaamheid, "Kappen");
    // The insert leaves the decision date out, so the column is NULL and the field becomes a zero
    // date; with no decision the phase stays at "aanvraag ontvangen".
    EXPECT_TRUE(zaak.FBesluitdatum.IsZero());
    EXPECT_TRUE(zaak.FOntwerpbesluitdatum.IsZero());
    EXPECT_EQ(zaak.FFase, "aanvraag ontvangen");
    EXPECT_EQ(zaak.FStatus, "Besloten");
    EXPECT_FALSE(zaak.FHeeftBezwaarBeroep);
    // The detail shows the establishment name of the all-applications view.
    EXPECT_EQ(zaak.FInrichting, "Kwekerij");
}

TEST_P(BouwvergTest, CaseWithoutStatusRowHasEmptyStatus) {
    BouwRij("2, 'B-2', 1, 'Regulier', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL");
    TObjBouwverg zaak;
    // Old values go in first, because a new object would be empty anyway and could not show that
    // Lees clears them when the status row is absent.
    zaak.FStatus = "oud";
    zaak.FHeeftBezwaarBeroep = true;
    zaak.Koppel(Dm());
    zaak.Lees(Rij("VWBOUWVERGOBJSTRSP", 2), "B", "Details");
    EXPECT_EQ(zaak.FStatus, "");
    EXPECT_EQ(zaak.FOloNummer, "");
    EXPECT_EQ(zaak.FDmsZaakcode, "");
    EXPECT_EQ(zaak.FInrichtingnaam, "");
    EXPECT_EQ(zaak.FInrichting, "");
    EXPECT_FALSE(zaak.FHeeftBezwaarBeroep);
    EXPECT_EQ(zaak.FPublBouwwerk, "");
    EXPECT_TRUE(zaak.FOntvangstdatum.IsZero());
}

// The fixed text belongs to a pair of module and category: B with "Procedures bouw" and O with
// "Procedures overig". Another pair, such as O with "Procedures bouw", goes through the type
// table.
TEST_P(BouwvergTest, ProcedureCategoryNeedsNoTypeLookup) {
    BouwRij("1, 'B-1', 1, 'Regulier', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL");
    Exec("INSERT INTO VWOVVERGSTRAAT (DNKEY, DVCODESOORTOVVERG) VALUES (1, 'K''1')");
    // The O object with the building procedure category still asks the type table.
    EXPECT_EQ(Lees("VWOVVERGSTRAAT", 1, "O", "Procedures bouw").FIpmType, "kapvergunning");
    EXPECT_EQ(Lees("VWOVVERGSTRAAT", 1, "O", "Procedures overig").FIpmType,
              "vrijstelling bestemmingsplan");
    Exec("DROP TABLE TBSOORTPLAN");  // a type query would fail now
    EXPECT_EQ(Lees("VWBOUWVERGOBJSTRSP", 1, "B", "Procedures bouw").FIpmType,
              "vrijstelling bestemmingsplan");
}

// Covers three ways to have no type: kind 2 has NULL, kind 3 an empty string, and kind 99 has no
// row in TBSOORTPLAN.
TEST_P(BouwvergTest, KindWithoutIpmDescriptionIsOverig) {
    BouwRij("1, 'B-1', 2, 'Zonder type', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL");
    BouwRij("2, 'B-2', 3, 'Leeg', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL");
    BouwRij("3, 'B-3', 99, 'Onbekend', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL");
    for (long long key : {1, 2, 3}) {
        EXPECT_EQ(Lees("VWBOUWVERGOBJSTRSP", key, "B", "Aanvragen").FIpmType, "overig") << key;
    }
}

// Row 1 has works key 0 and row 2 has NULL. With the table gone, an attempted lookup would throw
// instead of giving the expected empty text.
TEST_P(BouwvergTest, WorksKeyZeroOrNullRunsNoLookup) {
    BouwRij("1, 'B-1', 1, 'Regulier', 0, 'garage', NULL, NULL, NULL, NULL, NULL, NULL");
    BouwRij("2, 'B-2', 1, 'Regulier', NULL, 'garage', NULL, NULL, NULL, NULL, NULL, NULL");
    Exec("DROP TABLE TBBOUWWERKZ");
    EXPECT_EQ(Lees("VWBOUWVERGOBJSTRSP", 1, "B", "Aanvragen").FWerkzaamheid, "");
    EXPECT_EQ(Lees("VWBOUWVERGOBJSTRSP", 2, "B", "Aanvragen").FWerkzaamheid, "");
}

// The two cases share kind 1, works key 5 and decision code V but differ in key and decision date.
// The first read fills the cache, and the second must get its type, works text and granted flag
// from it after the tables are dropped.
TEST_P(BouwvergTest, CacheAsksEachCodeOnce) {
    BouwRij("1, 'B-1', 1, 'Regulier', 5, NULL, NULL, '2009-02-10', NULL, 'V', NULL, NULL");
    BouwRij("2, 'B-2', 1, 'Regulier', 5, NULL, NULL, '2009-02-11', NULL, 'V', NULL, NULL");
    TOpzoekCache cache;
    const TObjBouwverg eerste = Lees("VWBOUWVERGOBJSTRSP", 1, "B", "Aanvragen", &cache);
    Exec("DROP TABLE TBSOORTPLAN");
    Exec("DROP TABLE TBBOUWWERKZ");
    Exec("DROP TABLE TBAARDBESLUIT");
    const TObjBouwverg tweede = Lees("VWBOUWVERGOBJSTRSP", 2, "B", "Aanvragen", &cache);
    EXPECT_EQ(tweede.FIpmType, eerste.FIpmType);
    EXPECT_EQ(tweede.FWerkzaamheid, "Bouwen");
    EXPECT_EQ(tweede.FFase, "vergunning verleend");
    // Without the cache the dropped tables are a database error that reaches the caller.
    EXPECT_THROW(Lees("VWBOUWVERGOBJSTRSP", 2, "B", "Aanvragen"), db::DbError);
}

TEST_P(BouwvergTest, FailedLookupLeavesItsDatasetClosed) {
    BouwRij("1, 'B-1', 1, 'Regulier', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL");
    Exec("DROP TABLE TBSOORTPLAN");
    EXPECT_THROW(Lees("VWBOUWVERGOBJSTRSP", 1, "B", "Aanvragen"), db::DbError);
    // The error must not leave a work dataset open, since these datasets belong to the shared data
    // module and later lookups use them again.
    EXPECT_FALSE(Dm().TblTemp.Active());
    EXPECT_FALSE(Dm().TblWorker.Active());
}

// The phase rule, tried in order; columns of later rules are read only when reached.
TEST_P(BouwvergTest, BepaalFase) {
    // The text members are SQL literals, quotes included, that go into the row. The two DateTime
    // members are set on the object instead, because BepaalFase takes them from its fields.
    struct Geval {
        const char* module;
        const char* onherroepelijk;
        const char* vernietigd;
        const char* ingetrokken;
        const char* code;
        DateTime besluit;
        DateTime ontwerp;
        const char* fase;
    };
    const DateTime d = Datum(2009, 5, 1);
    const DateTime nul{};
    // The irrevocable and annulled dates count for W and are skipped for B, so the third case
    // falls through to its decision. A withdrawal ends the procedure for B and W, even with a
    // decision date, but is ignored for H. Without a decision date the code does not matter, and a
    // draft date counts for M and W but not for B and O.
    const Geval gevallen[] = {
        {"W", "'2009-06-01'", "'2009-06-02'", "'2009-06-03'", "'V'", d, d,
         "vergunning onherroepelijk"},
        {"W", "NULL", "'2009-06-02'", "'2009-06-03'", "'V'", d, d, "vergunning vernietigd"},
        {"B", "'2009-06-01'", "'2009-06-02'", "NULL", "'V'", d, d, "vergunning verleend"},
        {"B", "NULL", "NULL", "'2009-06-03'", "'V'", d, d, "procedure afgebroken"},
        {"W", "NULL", "NULL", "'2009-06-03'", "'V'", d, d, "procedure afgebroken"},
        {"H", "NULL", "NULL", "'2009-06-03'", "'V'", d, d, "vergunning verleend"},
        {"H", "NULL", "NULL", "'2009-06-03'", "'G'", nul, nul, "aanvraag ontvangen"},
        {"B", "NULL", "NULL", "NULL", "'G'", d, nul, "vergunning geweigerd"},
        {"B", "NULL", "NULL", "NULL", "'K'", d, nul, "vergunning geweigerd"},  // "t" is not "T"
        {"B", "NULL", "NULL", "NULL", "'X'", d, nul, "vergunning geweigerd"},  // no row
        {"B", "NULL", "NULL", "NULL", "NULL", d, nul, "vergunning geweigerd"},
        {"B", "NULL", "NULL", "NULL", "NULL", nul, d, "aanvraag ontvangen"},
        {"O", "NULL", "NULL", "NULL", "NULL", nul, d, "aanvraag ontvangen"},
        {"M", "NULL", "NULL", "NULL", "NULL", nul, d, "ontwerpbesluit genomen"},
        {"W", "NULL", "NULL", "NULL", "NULL", nul, d, "ontwerpbesluit genomen"},
        {"W", "NULL", "NULL", "NULL", "NULL", nul, nul, "aanvraag ontvangen"},
    };
    long long key = 0;
    for (const Geval& geval : gevallen) {
        // Raised before the insert, so the first case gets key 1 and a failure message gives the
        // position in the table.
        ++key;
        Exec(
            "INSERT INTO VWOMGVERGOBJSTRAAT (DNKEY, DDONHERROEPELIJK, DDVERNIETIGD, "
            "DDINGETROKKEN, DVCODEAARDBESLUIT) VALUES (" +
            std::to_string(key) + ", " + geval.onherroepelijk + ", " + geval.vernietigd + ", " +
            geval.ingetrokken + ", " + geval.code + ")");
        TObjBouwverg zaak;
        zaak.Koppel(Dm());
        // Lees is not called here, so the dates it would have stored are set by hand; the row's
        // own decision and draft columns stay NULL.
        zaak.FBesluitdatum = geval.besluit;
        zaak.FOntwerpbesluitdatum = geval.ontwerp;
        EXPECT_EQ(zaak.BepaalFase(geval.module, Rij("VWOMGVERGOBJSTRAAT", key)), geval.fase)
            << "case " << key;
    }
}

// The module letter, not the view, decides which columns are read. A wrong pair must therefore end
// in an error that reaches the caller rather than in fields left empty.
TEST_P(BouwvergTest, MissingColumnPropagates) {
    BouwRij("1, 'B-1', 1, 'Regulier', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL");
    // The O columns do not exist in the building view.
    EXPECT_THROW(Lees("VWBOUWVERGOBJSTRSP", 1, "O", "Aanvragen"), db::DbError);
}

// GoogleTest runs TEST_P cases through an instantiation with parameters, so this line has to stay
// with the fixture.
ZR_DB_TEST_SUITE(BouwvergTest);

}  // namespace
}  // namespace zr
