/*
 * Checks how an address becomes the Perceeladresgegevens element: which elements it holds, in what
 * order, and how house number and postcode are filtered on the way. Schrijf runs the real writer
 * in a worker and cuts the element from the response, so the tests compare literal XML.
 * PostcodeTekst is also tested by itself, without a database.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/UObjPerceeladres.h"
#include "publication/UPerceeladresgegevens.h"
#include "publication/list/LijstTestDb.h"

namespace zr::test {
namespace {

class PerceeladresgegevensTest : public ZaakDbTest {
  protected:
    std::string Schrijf(const TObjPerceeladres& adres, bool lijst, bool geen0 = false,
                        bool geen9999 = false) {
        Home();
        SchrijfWorker worker;
        worker.Init();
        const THuisnummerRegel huisnummers{geen0, geen9999};
        // `lijst` only selects the cadastral elements; the house number rule is passed separately
        // and applies to either form.
        const TLokatieInhoud inhoud =
            lijst ? TLokatieInhoud::MetKadaster : TLokatieInhoud::ZonderKadaster;
        return Element(worker.Schrijf([&](TXMLItem& ouder) {
            SchrijfPerceeladresgegevens(*worker.Parser(), ouder, adres, huisnummers, inhoud);
        }),
                       "Perceeladresgegevens");
    }
};

TObjPerceeladres Adres() {
    // The postcode has a blank that the output must lose: 1234 AB is expected as 1234AB. The other
    // values are expected unchanged, the coordinates included, since they are already text by this
    // point.
    TObjPerceeladres adres;
    adres.FStraat = "Kerkstraat";
    adres.FHuisnummer = "12";
    adres.FHuisletter = "b";
    adres.FHuisnrToevoeging = "2hg";
    adres.FHuisnrInfo = "naast de kerk";
    adres.FPostcode = "1234 AB";
    adres.FPlaats = "Utrecht";
    adres.FXCoordinaat = "136000";
    adres.FYCoordinaat = "455000";
    adres.FSectie = "A";
    adres.FPerceelnummer = "987";
    adres.FIdentificatiecode = "0344010000000001";
    adres.FKadGemeente = "UTR00";
    adres.FPolygoon = "P";
    adres.FGemeenteNaam = "Utrecht";
    adres.FGemeenteId = "0344";
    return adres;
}

// The expected element is split in three because the cadastral elements come in the middle,
// between the coordinates and the polygon. Leaving out kKadaster gives the form without them.
constexpr const char* kAdresBegin =
    "<Perceeladresgegevens><LokatieStraat>Kerkstraat</LokatieStraat>"
    "<LokatieHuisnummer>12</LokatieHuisnummer><LokatieHuisletter>b</LokatieHuisletter>"
    "<LokatieHuisnummertoevoeging>2hg</LokatieHuisnummertoevoeging>"
    "<LokatieHuisnrinfo>naast de kerk</LokatieHuisnrinfo>"
    "<LokatiePostcode>1234AB</LokatiePostcode><LokatiePlaats>Utrecht</LokatiePlaats>"
    "<X_coordinaat>136000</X_coordinaat><Y_coordinaat>455000</Y_coordinaat>";
constexpr const char* kKadaster =
    "<Identificatienr>0344010000000001</Identificatienr><KadGemeente>UTR00</KadGemeente>"
    "<KadSectie>A</KadSectie><KadPerceelnr>987</KadPerceelnr>";
constexpr const char* kAdresEinde =
    "<Polygoon>P</Polygoon><GemeenteCode>0344</GemeenteCode>"
    "<GemeenteNaam>Utrecht</GemeenteNaam></Perceeladresgegevens>";

TEST_P(PerceeladresgegevensTest, OnlyTheListCarriesTheCadastralElements) {
    EXPECT_EQ(Schrijf(Adres(), true), std::string(kAdresBegin) + kKadaster + kAdresEinde);
    EXPECT_EQ(Schrijf(Adres(), false), std::string(kAdresBegin) + kAdresEinde);
}

TEST_P(PerceeladresgegevensTest, HouseNumberAndPostcodeFilters) {
    struct Geval {
        std::string huisnummer;
        std::string postcode;
        bool geen0;
        bool geen9999;
        std::string nummer;
        std::string code;
    };
    // The house number is compared as text: 0 is blanked under geen0, but 00 stays even with both
    // flags set. Each flag works for its own value only, so 9999 passes under geen0 and is blanked
    // under geen9999. A blanked number keeps its empty element, whereas a postcode without content
    // becomes a question mark.
    const std::vector<Geval> gevallen{
        {"0", "1234 AB", false, false, "<LokatieHuisnummer>0</LokatieHuisnummer>",
         "<LokatiePostcode>1234AB</LokatiePostcode>"},
        {"0", "", true, false, "<LokatieHuisnummer/>", "<LokatiePostcode>?</LokatiePostcode>"},
        {"00", "   ", true, true, "<LokatieHuisnummer>00</LokatieHuisnummer>",
         "<LokatiePostcode>?</LokatiePostcode>"},
        {"9999", "1234", true, false, "<LokatieHuisnummer>9999</LokatieHuisnummer>",
         "<LokatiePostcode>1234</LokatiePostcode>"},
        {"9999", "1234", false, true, "<LokatieHuisnummer/>",
         "<LokatiePostcode>1234</LokatiePostcode>"},
    };
    for (const Geval& geval : gevallen) {
        TObjPerceeladres adres = Adres();
        adres.FHuisnummer = geval.huisnummer;
        adres.FPostcode = geval.postcode;
        // A fresh address per case is written in the list form, and the two elements are compared
        // separately so that a failure names the one that differs.
        const std::string xml = Schrijf(adres, true, geval.geen0, geval.geen9999);
        EXPECT_EQ(Element(xml, "LokatieHuisnummer"), geval.nummer) << geval.huisnummer;
        EXPECT_EQ(Element(xml, "LokatiePostcode"), geval.code) << geval.postcode;
    }
}

ZR_DB_TEST_SUITE(PerceeladresgegevensTest);

TEST(PostcodeTekst, BlanksDroppedEmptyIsQuestionMark) {
    // Only the space character is dropped, at the ends and in between; a tab stays. Text that
    // consists of spaces is treated as empty.
    const struct {
        const char* postcode;
        const char* tekst;
    } cases[] = {{"1234 AB", "1234AB"},
                 {"", "?"},
                 {"   ", "?"},
                 {" 12 34 ", "1234"},
                 {"1234\tAB", "1234\tAB"}};
    for (const auto& c : cases) {
        TObjPerceeladres adres;
        adres.FPostcode = c.postcode;
        EXPECT_EQ(PostcodeTekst(adres), c.tekst) << c.postcode;
    }
}

}  // namespace
}  // namespace zr::test
