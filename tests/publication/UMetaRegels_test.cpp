/*
 * Checks the rules that turn settings into elements of the meta block, above all when a rule uses
 * the stored value and when its default. Each test stores rows, then calls Meta, which loads the
 * named items into one TInstellingenSectie and lets the rules write from it under a scratch parent
 * element. The expected text therefore also fixes the order and the empty-element form.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "publication/UMetaRegels.h"
#include "publication/list/LijstTestDb.h"
#include "publication/model/UInstellingenSectie.h"

namespace zr::test {
namespace {

class PublicatieMetaTest : public ZaakDbTest {
  protected:
    // The elements `schrijf` adds by the rules, the settings `items` read at once.
    template <typename Schrijf>
    std::string Meta(const std::vector<std::string_view>& items, Schrijf&& schrijf) {
        Home();
        SchrijfWorker worker;
        worker.Init();
        TInstellingenSectie bron;
        // The rules read from `bron`, so `items` has to name each setting they ask for, and the
        // rows must be stored before this call.
        bron.Laden(worker.Datamodule()->TblInstel, kPublicatieSectie, items);
        const std::string xml = worker.Schrijf([&](TXMLItem& ouder) {
            TMetaSchrijver regels(*worker.Parser(), ouder, bron);
            schrijf(regels);
        });
        return Element(xml, "Ouder");
    }
};

TEST_P(PublicatieMetaTest, TextRuleFallsBackOnlyForTheEmptyText) {
    // Two spaces count as a filled text, so the default stays out, yet the element comes out
    // empty. A NULL text and a missing row both give the default.
    Instelling("Gevuld", "Waarde");
    Instelling("Spaties", "  ");
    Insert("TBINITIALISATIE", {{"DVSECTIE", Q("RUVO-PUBLICATIELIJST")}, {"DVITEM", Q("NULL")}});
    EXPECT_EQ(Meta({"gevuld", "Spaties", "Null", "Ontbreekt"},
                   [](TMetaSchrijver& w) {
                       w.Tekst("gevuld", "std", "a");
                       w.Tekst("Spaties", "std", "b");
                       w.Tekst("Null", "std", "c");
                       w.Tekst("Ontbreekt", "std", "d");
                   }),
              "<Ouder><a>Waarde</a><b/><c>std</c><d>std</d></Ouder>");
}

TEST_P(PublicatieMetaTest, NumberRuleUsesAStoredNumberOtherThanZero) {
    // A stored 0 counts as not set, just like NULL and a missing row, so e, f and g show their
    // defaults. 0.30000000000000004 is written as 0.3, and whole numbers get no decimals.
    Getal("Heel", "14");
    Getal("Breuk", "17.5");
    Getal("Negatief", "-3.25");
    Getal("Som", "0.30000000000000004");
    Getal("Nul", "0");
    Getal("Leeg", "NULL");
    EXPECT_EQ(Meta({"Heel", "Breuk", "Negatief", "Som", "Nul", "Leeg", "Ontbreekt"},
                   [](TMetaSchrijver& w) {
                       w.Getal("Heel", 19, "a");
                       w.Getal("Breuk", 19, "b");
                       w.Getal("Negatief", 19, "c");
                       w.Getal("Som", 19, "d");
                       w.Getal("Nul", 19, "e");
                       w.Getal("Leeg", 486826, "f");
                       w.Getal("Ontbreekt", 52.25, "g");
                   }),
              "<Ouder><a>14</a><b>17.5</b><c>-3.25</c><d>0.3</d><e>19</e><f>486826</f>"
              "<g>52.25</g></Ouder>");
}

TEST_P(PublicatieMetaTest, ChoiceAndFlagRules) {
    // A choice is compared ignoring case but written as stored, hence GMap3; leaflet is not in the
    // list and gives the default. A flag is stricter: only the capital T is true.
    Instelling("Versie", "GMap3");
    Instelling("Anders", "leaflet");
    Logisch("Groot", "T");
    Logisch("Klein", "t");
    EXPECT_EQ(Meta({"Versie", "Anders", "Ontbreekt", "Groot", "Klein"},
                   [](TMetaSchrijver& w) {
                       w.Keuze("Versie", {"bgt", "osm", "gmap3"}, "bgt", "a");
                       w.Keuze("Anders", {"bgt", "osm", "gmap3"}, "bgt", "b");
                       w.Keuze("Ontbreekt", {"road", "satellite"}, "road", "c");
                       w.Vlag("Groot", "d");
                       w.Vlag("Klein", "e");
                       w.Vlag("Ontbreekt", "f");
                   }),
              "<Ouder><a>GMap3</a><b>bgt</b><c>road</c><d>true</d><e>false</e><f>false</f>"
              "</Ouder>");
}

TEST_P(PublicatieMetaTest, MoreInfo) {
    struct Geval {
        std::vector<std::pair<std::string, std::string>> instellingen;
        std::string verwacht;
    };
    // Without info_htm_basis the element stays empty, whatever the variables hold. Placeholders
    // are matched by exact case: in the last case the missing var2 becomes empty text, the capital
    // form stays as it is, and only the lower-case one becomes drie.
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
        // The cases share one database, so variables of an earlier case would otherwise be filled
        // in here.
        Exec("delete from TBINITIALISATIE where DVITEM like 'info%'");
        for (const auto& [item, tekst] : geval.instellingen) Instelling(item, tekst);
        const std::vector<std::string_view> items(std::begin(TMetaSchrijver::kMeerInfoItems),
                                                  std::end(TMetaSchrijver::kMeerInfoItems));
        EXPECT_EQ(Meta(items, [](TMetaSchrijver& w) { w.MeerInfo(); }),
                  "<Ouder>" + geval.verwacht + "</Ouder>");
    }
}

ZR_DB_TEST_SUITE(PublicatieMetaTest);

}  // namespace
}  // namespace zr::test
