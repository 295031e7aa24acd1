/*
 * Runs the complete list operation against a test database and compares the Meta element of the
 * resulting XML with exact text. A test first writes rows to the settings table through the
 * fixture, then calls Lijst and usually cuts one element out of the answer with Element. Settings
 * must be in place before Lijst runs, because it makes a fresh worker and performs the whole
 * operation in that one call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "publication/list/LijstTestDb.h"
#include "publication/list/UPublicatieLijst.h"

namespace zr::test {
namespace {

// SetUp leaves one setting behind, Modules = B. It is the "B" in the expected defaults and the row
// that the settings loop spares when it clears the table.
class LijstMetaTest : public ZaakDbTest {
  protected:
    // The base set-up has to come first, since Instelling writes to the database that it prepares.
    void SetUp() override {
        ZaakDbTest::SetUp();
        Instelling("Modules", "B");
    }
    std::string Lijst(const std::string& vanaf = "2024-03-01",
                      const std::string& totmet = "2024-03-31") {
        Home();
        const auto worker = MaakWorker();
        return TLijstOperatie(*worker).Voer(vanaf, totmet);
    }
};

// No setting but Modules exists here, so the other values in the expected block, such as the
// categories AVPM, are the built-in defaults.
TEST_P(LijstMetaTest, EmptySectionGivesEveryDefault) {
    EXPECT_EQ(Element(Lijst(), "Meta"), Meta("R", "B", "AVPM"));
}

TEST_P(LijstMetaTest, SettingsReplaceTheDefaults) {
    struct Geval {
        std::string item;
        char soort;  // S text, L logical, N number
        std::string waarde;
        std::string element;
        std::string verwacht;
    };
    // The rows pair accepted values with values that fall back. For example "google" ends as bgt,
    // "hybrid" as road, a small "t" as false and zoom 0 as 10, while a blank Template gives an
    // empty element. The last row expects empty text because a single municipality code produces
    // no map_zoom_gemeente element.
    const std::vector<Geval> gevallen{
        {"Map_version", 'S', "OSM", "map_version", "<map_version>OSM</map_version>"},
        {"Map_version", 'S', "gmap3", "map_version", "<map_version>gmap3</map_version>"},
        {"Map_version", 'S', "google", "map_version", "<map_version>bgt</map_version>"},
        {"Map_index_type", 'S', "Satellite", "map_index_type",
         "<map_index_type>Satellite</map_index_type>"},
        {"Map_index_type", 'S', "hybrid", "map_index_type",
         "<map_index_type>road</map_index_type>"},
        {"show_index_title", 'L', "T", "show_index_title",
         "<show_index_title>true</show_index_title>"},
        {"show_index_title", 'L', "t", "show_index_title",
         "<show_index_title>false</show_index_title>"},
        {"Map_index_zoom", 'N', "0", "map_index_zoom", "<map_index_zoom>10</map_index_zoom>"},
        {"Map_index_zoom", 'N', "14", "map_index_zoom", "<map_index_zoom>14</map_index_zoom>"},
        {"Map_def_lat", 'N', "52.25", "map_def_lat", "<map_def_lat>52.25</map_def_lat>"},
        {"Map_def_lon", 'N', "NULL", "map_def_lon", "<map_def_lon>124439</map_def_lon>"},
        {"Categorieen", 'S', "mapv", "categorie_legenda",
         "<categorie_legenda>mapv</categorie_legenda>"},
        {"Template", 'S', "   ", "template", "<template/>"},
        {"Module_B_title", 'S', "Bouwen & slopen", "module_B_title",
         "<module_B_title>Bouwen &amp; slopen</module_B_title>"},
        {"Back_to_index", 'S', "Terug", "back_to_index", "<back_to_index>Terug</back_to_index>"},
        {"PublicatieGemeentes", 'S', "0363", "map_zoom_gemeente", ""},
    };
    for (const Geval& geval : gevallen) {
        // Clears what the previous row stored. Without it a second row for the same item, such as
        // gmap3 after OSM, would meet the older setting as well.
        Exec("delete from TBINITIALISATIE where DVITEM <> 'Modules'");
        if (geval.soort == 'S') Instelling(geval.item, geval.waarde);
        if (geval.soort == 'L') Logisch(geval.item, geval.waarde);
        if (geval.soort == 'N') Getal(geval.item, geval.waarde);
        EXPECT_EQ(Element(Lijst(), geval.element), geval.verwacht)
            << geval.item << " = " << geval.waarde;
    }
}

// Variable 1 occurs twice and is filled in at both places. Variable 3 has no setting, so its
// placeholder disappears. The ampersand of variable 2 stays as it is, because the text stands
// inside CDATA.
TEST_P(LijstMetaTest, MoreInfoIsACdataSectionWithItsVariablesFilledIn) {
    Instelling("info_htm_basis",
               "Zie <a href=\"%info_htm_var1%\">%info_htm_var2%</a>%info_htm_var3%"
               " of %info_htm_var1%");
    Instelling("info_htm_var1", "pagina.html");
    Instelling("info_htm_var2", "hier & daar");
    EXPECT_EQ(Element(Lijst(), "more_info"),
              "<more_info><![CDATA[Zie <a href=\"pagina.html\">hier & daar</a> of "
              "pagina.html]]></more_info>");
}

TEST_P(LijstMetaTest, SeveralMunicipalitiesGetAZoomCentreEach) {
    // The blanks at both ends of the whole text are dropped, so the first and last codes come out
    // as 0363 and 0518. Only the middle code still carries a blank.
    Instelling("PublicatieGemeentes", " 0363,0344 ,0518 ");
    Insert("TB33GEMEENTE", {{"DVGEMEENTECODE", Q("0363")}, {"DVOMSCHRIJVING", Q("Amsterdam")}});
    Insert("TB33GEMEENTE", {{"DVGEMEENTECODE", Q("0344")}, {"DVOMSCHRIJVING", Q("Utrecht")}});
    Insert("TB33GEMEENTE", {{"DVGEMEENTECODE", Q("0518")}, {"DVOMSCHRIJVING", Q("Den Haag")}});
    Getal("Map_index_zoom_0363", "14");
    Getal("Map_def_lat_0363", "52.37");
    Getal("Map_def_lon_0363", "4.89");
    // This 15 must not show up in the answer: the code looked up is "0344 " with its blank, so the
    // default 12 stands.
    Getal("Map_index_zoom_0344", "15");
    const std::string xml = Lijst();
    // The code before a comma keeps its blank, so its name and settings are not found.
    EXPECT_EQ(Element(xml, "map_zoom_gemeente"),
              "<map_zoom_gemeente>"
              "<gemeente><gemeentecode>0363</gemeentecode><gemeentenaam>Amsterdam</gemeentenaam>"
              "<gemeentezoom>14</gemeentezoom><gemeente_def_lat>52.37</gemeente_def_lat>"
              "<gemeente_def_lon>4.89</gemeente_def_lon></gemeente>"
              "<gemeente><gemeentecode>0344 </gemeentecode><gemeentenaam/>"
              "<gemeentezoom>12</gemeentezoom><gemeente_def_lat>486826</gemeente_def_lat>"
              "<gemeente_def_lon>124439</gemeente_def_lon></gemeente>"
              "<gemeente><gemeentecode>0518</gemeentecode><gemeentenaam>Den Haag</gemeentenaam>"
              "<gemeentezoom>12</gemeentezoom><gemeente_def_lat>486826</gemeente_def_lat>"
              "<gemeente_def_lon>124439</gemeente_def_lon></gemeente>"
              "</map_zoom_gemeente>");
    // The block ends with it.
    EXPECT_NE(xml.find("</map_zoom_gemeente></Meta>"), std::string::npos);
}

// Setting and table differ in case in both directions. The name comes from the table, but the code
// is written as the setting spells it, so gm01 stays gm01 although the table has GM01.
TEST_P(LijstMetaTest, MunicipalityNameLookupIgnoresCase) {
    Instelling("PublicatieGemeentes", "gm01,GM02");
    Insert("TB33GEMEENTE", {{"DVGEMEENTECODE", Q("GM01")}, {"DVOMSCHRIJVING", Q("Eerste")}});
    Insert("TB33GEMEENTE", {{"DVGEMEENTECODE", Q("gm02")}, {"DVOMSCHRIJVING", Q("Tweede")}});
    const std::string xml = Lijst();
    EXPECT_NE(xml.find("<gemeentecode>gm01</gemeentecode><gemeentenaam>Eerste</gemeentenaam>"),
              std::string::npos);
    EXPECT_NE(xml.find("<gemeentecode>GM02</gemeentecode><gemeentenaam>Tweede</gemeentenaam>"),
              std::string::npos);
}

TEST_P(LijstMetaTest, ADatabaseErrorInTheMunicipalityLookupLeavesTheOperation) {
    // Two codes are needed to get the municipality block at all. With the table gone its name
    // lookup fails, and the error must come out of Lijst instead of turning into an empty name.
    Instelling("PublicatieGemeentes", "0363,0344");
    Exec("drop table TB33GEMEENTE");
    EXPECT_THROW(Lijst(), db::DbError);
}

ZR_DB_TEST_SUITE(LijstMetaTest);

}  // namespace
}  // namespace zr::test
