/*
 * Checks how the publication worker turns stored settings into response elements: a text, a
 * number, a choice, a flag and the more-info text. Each test stores its rows first, then hands
 * Meta a function that calls the rule methods on one parent element, and compares that element as
 * text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "publication/list/LijstTestDb.h"

namespace zr::test {
namespace {

class PublicatieMetaTest : public LijstDbTest {
  protected:
    // Makes and initialises a new worker at each call, so the setting rows must be in the database
    // before it.
    template <typename Schrijf>
    std::string Meta(Schrijf&& schrijf) {
        Home();
        SchrijfWorker worker;
        worker.Init();
        const std::string xml = worker.Schrijf([&](TXMLItem& ouder) { schrijf(worker, ouder); });
        return Element(xml, "Ouder");
    }
};

// Two spaces count as a stored text and give an empty b, while a row without a text and an absent
// row both give std. The name gevuld finds the row Gevuld.
TEST_P(PublicatieMetaTest, TextRuleFallsBackOnlyForTheEmptyText) {
    Instelling("Gevuld", "Waarde");
    Instelling("Spaties", "  ");
    Insert("TBINITIALISATIE", {{"DVSECTIE", Q("RUVO-PUBLICATIELIJST")}, {"DVITEM", Q("NULL")}});
    EXPECT_EQ(Meta([](TPublicatieZaroWorker& w, TXMLItem& o) {
                  w.MetaTekst(o, "gevuld", "std", "a");
                  w.MetaTekst(o, "Spaties", "std", "b");
                  w.MetaTekst(o, "Null", "std", "c");
                  w.MetaTekst(o, "Ontbreekt", "std", "d");
              }),
              "<Ouder><a>Waarde</a><b/><c>std</c><d>std</d></Ouder>");
}

TEST_P(PublicatieMetaTest, NumberRuleUsesAStoredNumberOtherThanZero) {
    Getal("Heel", "14");
    Getal("Breuk", "17.5");
    Getal("Negatief", "-3.25");
    // The sum of 0.1 and 0.2 in doubles; it has to come out as 0.3, without the rounding error.
    Getal("Som", "0.30000000000000004");
    Getal("Nul", "0");
    Getal("Leeg", "NULL");
    EXPECT_EQ(Meta([](TPublicatieZaroWorker& w, TXMLItem& o) {
                  w.MetaGetal(o, "Heel", 19, "a");
                  w.MetaGetal(o, "Breuk", 19, "b");
                  w.MetaGetal(o, "Negatief", 19, "c");
                  w.MetaGetal(o, "Som", 19, "d");
                  w.MetaGetal(o, "Nul", 19, "e");
                  w.MetaGetal(o, "Leeg", 486826, "f");
                  w.MetaGetal(o, "Ontbreekt", 52.25, "g");
              }),
              "<Ouder><a>14</a><b>17.5</b><c>-3.25</c><d>0.3</d><e>19</e><f>486826</f>"
              "<g>52.25</g></Ouder>");
}

// A choice is matched without regard to case but written as stored, so GMap3 stays GMap3; leaflet
// is not in the list and becomes bgt. For a flag a small t gives false.
TEST_P(PublicatieMetaTest, ChoiceAndFlagRules) {
    Instelling("Versie", "GMap3");
    Instelling("Anders", "leaflet");
    Logisch("Groot", "T");
    Logisch("Klein", "t");
    EXPECT_EQ(Meta([](TPublicatieZaroWorker& w, TXMLItem& o) {
                  w.MetaKeuze(o, "Versie", {"bgt", "osm", "gmap3"}, "bgt", "a");
                  w.MetaKeuze(o, "Anders", {"bgt", "osm", "gmap3"}, "bgt", "b");
                  w.MetaKeuze(o, "Ontbreekt", {"road", "satellite"}, "road", "c");
                  w.MetaVlag(o, "Groot", "d");
                  w.MetaVlag(o, "Klein", "e");
                  w.MetaVlag(o, "Ontbreekt", "f");
              }),
              "<Ouder><a>GMap3</a><b>bgt</b><c>road</c><d>true</d><e>false</e><f>false</f>"
              "</Ouder>");
}

// Without info_htm_basis the element stays empty even when a variable is stored. In the last case
// the unset var2 becomes nothing, var3 becomes drie, and the placeholder in capitals is left as it
// stands.
TEST_P(PublicatieMetaTest, MoreInfo) {
    struct Geval {
        std::vector<std::pair<std::string, std::string>> instellingen;
        std::string verwacht;
    };
    const std::vector<Geval> gevallen{
        {{}, "<more_info/>"},
        {{{"info_htm_var1", "x"}}, "<more_info/>"},
        {{{"info_htm_basis", "Zie %info_htm_var1%"}, {"info_htm_var1", "pagina.html"}},
         "<more_info><![CDATA[Zie pagina.html]]></more_info>"},
        {{{"info_htm_basis", "%info_htm_var2%-%INFO_HTM_VAR3%-%info_htm_var3%"},
          {"info_htm_var3", "drie"}},
         "<more_info><![CDATA[-%INFO_HTM_VAR3%-drie]]></more_info>"},
    };
    for (const Geval& geval : gevallen) {
        // The cases share one database, so info_htm_var1 of the second case would otherwise still
        // be there in the third.
        Exec("delete from TBINITIALISATIE where DVITEM like 'info%'");
        for (const auto& [item, tekst] : geval.instellingen) Instelling(item, tekst);
        EXPECT_EQ(Meta([](TPublicatieZaroWorker& w, TXMLItem& o) { w.MetaMeerInfo(o); }),
                  "<Ouder>" + geval.verwacht + "</Ouder>");
    }
}

ZR_LIJST_DB_TEST_SUITE(PublicatieMetaTest);

}  // namespace
}  // namespace zr::test
