/*
 * Checks how TObjPerceeladres builds an address from a case row plus two lookups by parcel key:
 * coordinates with outline, and municipality. The texts come from the case row itself, the
 * postcode passing through NormaliseerPostcode. The module given to the constructor decides which
 * column holds the parcel key. The two lookups do not depend on each other, and a missing row or a
 * NULL key leaves their texts empty instead of failing the read.
 */
#include "data/UObjPerceeladres.h"

#include <gtest/gtest.h>

#include "data/UModule.h"
#include "support/ZaakDbTest.h"

namespace zr {
namespace {

// The result is in upper case, with a space after the fourth character and at most two characters
// after it. The text is not checked for being a real postcode: digits and letters may stand
// anywhere, and a hyphen counts as a character. Four characters or fewer get no space.
TEST(TObjPerceeladres, NormaliseerPostcode) {
    struct Geval {
        const char* invoer;
        const char* uitvoer;
    };
    // "1234abc" becomes "1234", a space and "AB", and the "c" is dropped. A space already in that
    // place is not doubled. In "12é4ab" the first four characters are "12é4"; counting bytes would
    // split it after the "é".
    const Geval gevallen[] = {
        {"1234ab", "1234 AB"},
        {"1234 ab", "1234 AB"},
        {"1234abc", "1234 AB"},
        {"1234", "1234"},
        {"", ""},
        {"12345678", "1234 56"},
        {"1234-ab", "1234 -A"},
        {"12ab", "12AB"},
        {"1234 AB", "1234 AB"},
        {"1234a", "1234 A"},
        {"abcd ef", "ABCD EF"},
        // Characters, not bytes: a two-byte letter is one character and stays whole.
        {"1234éb", "1234 éB"},
        {"12é4ab", "12é4 AB"},
    };
    for (const Geval& geval : gevallen) {
        EXPECT_EQ(TObjPerceeladres::NormaliseerPostcode(geval.invoer), geval.uitvoer)
            << geval.invoer;
    }
}

class PerceeladresTest : public test::ZaakDbTest {
  protected:
    void SetUp() override {
        test::ZaakDbTest::SetUp();
        if (HasFatalFailure()) return;
        // The tests rely on parcels 10 and 11 and on the municipality row for 12 that this puts in
        // place.
        VulPercelen();
    }

    // A B case row at parcel key `perceel` (SQL text: a number or NULL).
    void BouwRij(long long key, const std::string& perceel) {
        // The texts are the same for each row, so tests differ only in the parcel key. The
        // postcode is stored as '3512jc', without a space, to show that reading normalises it.
        Exec(
            "INSERT INTO VWBOUWVERGOBJSTRSP (DNKEY, DVOBJSTRAAT, DVOBJHUISNUMMER, "
            "DVOBJHUISLETTER, DVOBJHUISNRTOEVOEG, DVOBJHUISNRINFO, DVOBJPOSTCODE, DVOBJPLAATS, "
            "DVSECTIE, DVPERCEELNUMMER, DVIDENTIFICATIECODE, DVDEFKADGEM, DNPERCEELKEY) VALUES (" +
            std::to_string(key) +
            ", 'Domplein', '9', 'a', 'bis', 'achterom', '3512jc', 'Utrecht', 'K', '1234', "
            "'0344010000012345', 'Utrecht-C', " +
            perceel + ")");
    }

    // Built without a module, the address takes its parcel key from DNPERCEELKEY, the column that
    // both views read through this helper have.
    TObjPerceeladres Lees(const std::string& view, long long key) {
        TObjPerceeladres adres;
        adres.Koppel(Dm());
        adres.Lees(Rij(view, key));
        return adres;
    }
};

TEST_P(PerceeladresTest, ReadsAddressCoordinatesAndMunicipality) {
    BouwRij(1, "10");
    const TObjPerceeladres adres = Lees("VWBOUWVERGOBJSTRSP", 1);
    EXPECT_EQ(adres.FStraat, "Domplein");
    EXPECT_EQ(adres.FHuisnummer, "9");
    EXPECT_EQ(adres.FHuisletter, "a");
    EXPECT_EQ(adres.FHuisnrToevoeging, "bis");
    EXPECT_EQ(adres.FHuisnrInfo, "achterom");
    EXPECT_EQ(adres.FPostcode, "3512 JC");
    EXPECT_EQ(adres.FPlaats, "Utrecht");
    EXPECT_EQ(adres.FSectie, "K");
    EXPECT_EQ(adres.FPerceelnummer, "1234");
    EXPECT_EQ(adres.FIdentificatiecode, "0344010000012345");
    EXPECT_EQ(adres.FKadGemeente, "Utrecht-C");
    EXPECT_EQ(adres.FXCoordinaat, "155000");
    EXPECT_EQ(adres.FYCoordinaat, "463000");
    EXPECT_EQ(adres.FPolygoon, "<gml:Polygon/>");
    EXPECT_EQ(adres.FGemeenteId, "0344");
    EXPECT_EQ(adres.FGemeenteNaam, "Utrecht");
}

TEST_P(PerceeladresTest, StoredFractionKeepsPointAndMissingRowsGiveEmptyTexts) {
    BouwRij(1, "11");  // coordinates with fractions, no municipality row
    BouwRij(2, "12");  // no parcel row, a municipality row
    const TObjPerceeladres fractie = Lees("VWBOUWVERGOBJSTRSP", 1);
    // Coordinates are handed on as text with a point as decimal sign; the whole number of parcel
    // 10 comes out as "155000", without decimals.
    EXPECT_EQ(fractie.FXCoordinaat, "155000.5");
    EXPECT_EQ(fractie.FYCoordinaat, "463000.25");
    EXPECT_EQ(fractie.FPolygoon, "");
    EXPECT_EQ(fractie.FGemeenteId, "");
    EXPECT_EQ(fractie.FGemeenteNaam, "");

    // The coordinate lookup for key 12 finds nothing, yet the municipality lookup for the same key
    // still runs and succeeds.
    const TObjPerceeladres zonderPerceel = Lees("VWBOUWVERGOBJSTRSP", 2);
    EXPECT_EQ(zonderPerceel.FXCoordinaat, "");
    EXPECT_EQ(zonderPerceel.FYCoordinaat, "");
    EXPECT_EQ(zonderPerceel.FPolygoon, "");
    EXPECT_EQ(zonderPerceel.FGemeenteId, "0363");
    EXPECT_EQ(zonderPerceel.FGemeenteNaam, "Amsterdam");
}

// One case without a parcel key must not fail the whole answer: it is read without location.
TEST_P(PerceeladresTest, NullParcelKeyGivesEmptyLocation) {
    // These rows sit under key 0 on purpose. If a NULL key were read as 0, the address would pick
    // up 'nul' and 'Nul' instead of staying empty.
    Exec(
        "INSERT INTO TBPERCEELADRESSEN (DNKEY, DNXCOORDINAAT, DNYCOORDINAAT, DVGMLPOLYGOON) "
        "VALUES (0, 1, 2, 'nul')");
    Exec(
        "INSERT INTO VWFRMLOKATIES (DNKEYPERCEELADRESSEN, DVGEMEENTEID, DVGEMEENTENAAM) "
        "VALUES (0, '0000', 'Nul')");
    BouwRij(1, "NULL");
    const TObjPerceeladres adres = Lees("VWBOUWVERGOBJSTRSP", 1);
    EXPECT_EQ(adres.FStraat, "Domplein");
    EXPECT_EQ(adres.FPostcode, "3512 JC");
    EXPECT_EQ(adres.FKadGemeente, "Utrecht-C");
    EXPECT_EQ(adres.FXCoordinaat, "");
    EXPECT_EQ(adres.FYCoordinaat, "");
    EXPECT_EQ(adres.FPolygoon, "");
    EXPECT_EQ(adres.FGemeenteId, "");
    EXPECT_EQ(adres.FGemeenteNaam, "");
}

TEST_P(PerceeladresTest, NullTextColumnsReadEmpty) {
    // Only the keys are filled in, so the address texts are NULL. They read as empty, the postcode
    // included, while the parcel lookup goes on as usual.
    Exec("INSERT INTO VWOVVERGSTRAAT (DNKEY, DNPERCEELKEY) VALUES (1, 10)");
    const TObjPerceeladres adres = Lees("VWOVVERGSTRAAT", 1);
    EXPECT_EQ(adres.FStraat, "");
    EXPECT_EQ(adres.FPostcode, "");
    EXPECT_EQ(adres.FHuisnummer, "");
    EXPECT_EQ(adres.FXCoordinaat, "155000");
}

// A NULL value is tolerated, but a column that the query does not deliver is an error and must
// reach the caller.
TEST_P(PerceeladresTest, MissingColumnPropagates) {
    db::Dataset& ds = Dm().TblPublAanvrVergunningen;
    // The table has parcel rows, so the dataset stands on a real row and the exception comes from
    // the absent columns, not from an empty result.
    ds.Open("select 1 as DNKEY from TBPERCEELADRESSEN");
    TObjPerceeladres adres;
    adres.Koppel(Dm());
    EXPECT_THROW(adres.Lees(ds), db::DbError);
}

// The H, M and W readers take the key from DNKEYPERCEELADRESSEN; an empty key finds nothing.
TEST_P(PerceeladresTest, ModuleReadersUseTheirKeyColumn) {
    const struct {
        const char* view;
        char module;
    } modules[] = {
        {"VWHORECAVERGSTRAAT", 'H'}, {"VWMILVERGOBJSTRAAT", 'M'}, {"VWOMGVERGOBJSTRAAT", 'W'}};
    for (const auto& module : modules) {
        SCOPED_TRACE(module.view);
        // The three views share these column names, so one column list serves them all and only
        // the view name changes.
        const std::string kolommen =
            std::string("INSERT INTO ") + module.view +
            " (DNKEY, DVOBJSTRAAT, DVOBJHUISNUMMER, DVOBJHUISLETTER, DVOBJHUISNRTOEVOEG, "
            "DVOBJHUISNRINFO, DVOBJPOSTCODE, DVOBJPLAATS, DVSECTIE, DVPERCEELNUMMER, "
            "DVIDENTIFICATIECODE, DVDEFKADGEM, DNKEYPERCEELADRESSEN) VALUES ";
        Exec(kolommen +
             "(1, 'Markt', '1', 'b', '2', 'info', '1234 ab', 'Zeist', 'A', '77', 'id1', 'Zeist', "
             "10)");
        Exec(kolommen +
             "(2, 'Markt', '1', 'b', '2', 'info', '1234ab', 'Zeist', 'A', '77', 'id1', 'Zeist', "
             "NULL)");

        auto adres = std::make_unique<TObjPerceeladres>(Module(module.module));
        adres->Koppel(Dm());
        adres->Lees(Rij(module.view, 1));
        EXPECT_EQ(adres->FStraat, "Markt");
        EXPECT_EQ(adres->FHuisnummer, "1");
        EXPECT_EQ(adres->FHuisletter, "b");
        EXPECT_EQ(adres->FHuisnrToevoeging, "2");
        EXPECT_EQ(adres->FHuisnrInfo, "info");
        EXPECT_EQ(adres->FPostcode, "1234 AB");
        EXPECT_EQ(adres->FPlaats, "Zeist");
        EXPECT_EQ(adres->FSectie, "A");
        EXPECT_EQ(adres->FPerceelnummer, "77");
        EXPECT_EQ(adres->FIdentificatiecode, "id1");
        EXPECT_EQ(adres->FKadGemeente, "Zeist");
        EXPECT_EQ(adres->FXCoordinaat, "155000");
        EXPECT_EQ(adres->FYCoordinaat, "463000");
        EXPECT_EQ(adres->FPolygoon, "<gml:Polygon/>");
        // The town in the case row is Zeist. "Utrecht" shows that the municipality comes from the
        // lookup on parcel 10 and not from the address texts.
        EXPECT_EQ(adres->FGemeenteNaam, "Utrecht");

        auto leeg = std::make_unique<TObjPerceeladres>(Module(module.module));
        leeg->Koppel(Dm());
        leeg->Lees(Rij(module.view, 2));
        // Case 2 stores '1234ab' and case 1 '1234 ab'; both give the same postcode. The NULL
        // parcel key affects only the location fields.
        EXPECT_EQ(leeg->FPostcode, "1234 AB");
        EXPECT_EQ(leeg->FXCoordinaat, "");
        EXPECT_EQ(leeg->FYCoordinaat, "");
        EXPECT_EQ(leeg->FPolygoon, "");
        EXPECT_EQ(leeg->FGemeenteId, "");
        EXPECT_EQ(leeg->FGemeenteNaam, "");
    }
}

ZR_DB_TEST_SUITE(PerceeladresTest);

}  // namespace
}  // namespace zr
