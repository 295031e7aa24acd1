// Settings and data that shape single sections of the detail response: the history modes, the
// objection/appeal data, the parties, the activity text and the meta block.

#include <gtest/gtest.h>

#include <optional>

#include "DetailTest.h"
#include "DetailTestData.h"
#include "publication/detail/UDetailOperatie.h"
#include "support/TestDatabase.h"
#include "support/TestWorker.h"
#include "worker/UPublicatieZaroWorker.h"

namespace zr {
namespace {

using namespace test::detail;
using test::Backend;
using test::TestDatabase;
using test::TestHome;
using test::ZetInstelling;

TEST_P(DetailTest, ProcedurestappenModes) {
    // Mode 2.5 shows the rounding: half to even gives 2 and so all completed steps, while rounding
    // up would give 3 and drop the steps that are not fatal. Values outside 1 to 3, and NULL,
    // leave the section out instead of raising an error.
    Db().Exec(BouwZaak());
    const struct {
        // No value stands for a NULL in the settings row, which is a different case from the
        // missing row tested after the loop.
        std::optional<std::string> modus;
        std::string toetsing;
    } gevallen[] = {
        // The step completed last, whatever its sequence number.
        {"1", "<Toetsing>" + Stap("Regulier", "Besluit", "2009-03-02") + "</Toetsing>"},
        {"2", "<Toetsing>" + BouwStappen() + "</Toetsing>"},
        // Only fatal steps, in step order.
        {"3", "<Toetsing>" + Stap("Regulier", "Ontvangst", "2009-01-05") +
                  Stap("Regulier", "Besluit", "2009-03-02") + "</Toetsing>"},
        // A fraction is rounded half to even.
        {"2.5", "<Toetsing>" + BouwStappen() + "</Toetsing>"},
        {"4", ""},
        {"0", ""},
        {"-1", ""},
        {std::nullopt, ""},
    };
    for (const auto& geval : gevallen) {
        SCOPED_TRACE(geval.modus.value_or("NULL"));
        Instelling("RUVO-STATUSINFO", "Procedurestappen", "N2", geval.modus);
        // An empty expected text means that the section is absent, not that it is there without
        // steps.
        EXPECT_EQ(Element(Detail(), "Toetsing"), geval.toetsing);
    }
    // No settings row at all.
    Db().Exec("DELETE FROM TBINITIALISATIE WHERE DVITEM = 'Procedurestappen'");
    EXPECT_EQ(Element(Detail(), "Toetsing"), "");

    // The last step is also the only one.
    Instelling("RUVO-STATUSINFO", "Procedurestappen", "N2", "1");
    // Leaves the Ontvangst step alone in the view. Mode 1 showed Besluit before, so the result now
    // has to move to the step that remains.
    Db().Exec("DELETE FROM VWFRMTERMIJNBEWSTAPPEN WHERE DVTRMOMSCHRIJVING <> 'Ontvangst'");
    EXPECT_EQ(Element(Detail(), "Toetsing"),
              "<Toetsing>" + Stap("Regulier", "Ontvangst", "2009-01-05") + "</Toetsing>");
}

TEST_P(DetailTest, AdviezenModes) {
    // Mode 1 drops the Brandweer advice and mode 2 lists both. Unlike the procedure steps, advices
    // have no mode 3, so that value switches the section off.
    Db().Exec(BouwZaak());
    const struct {
        std::optional<std::string> modus;
        std::string adviezen;
    } gevallen[] = {
        {"1", "<Adviezen>" + WelstandAdvies() + "</Adviezen>"},
        {"2", "<Adviezen>" + WelstandAdvies() + BrandweerAdvies() + "</Adviezen>"},
        {"3", ""},
        {std::nullopt, ""},
    };
    for (const auto& geval : gevallen) {
        SCOPED_TRACE(geval.modus.value_or("NULL"));
        Instelling("RUVO-STATUSINFO", "Adviezen", "N2", geval.modus);
        EXPECT_EQ(Element(Detail(), "Adviezen"), geval.adviezen);
    }
}

// Only completed steps appear: a case whose steps are all open has no Toetsing.
TEST_P(DetailTest, NoCompletedStepsNoSection) {
    Db().Exec(BouwZaak());
    Db().Exec("UPDATE VWFRMTERMIJNBEWSTAPPEN SET DDTRMAFGEHANDELD = NULL");
    AlleHistorie(Db());
    const std::string xml = Detail();
    EXPECT_EQ(Element(xml, "Toetsing"), "");
    // The advices are still there, which proves that the history settings are in force and that
    // Toetsing is missing for lack of completed steps.
    EXPECT_NE(Element(xml, "Adviezen"), "");
}

// Objection and appeal data exist only for environmental-planning cases, and only when published.
TEST_P(DetailTest, BezwaarBeroep) {
    // Case 401 starts with the two higher-appeal dates alone. The updates below copy their dates
    // from these two columns, so they can be plain text without date expressions.
    Db().Exec(
        "INSERT INTO VWOMGVERGOBJSTRAAT (DNKEY, DVZAAKCODE, DDINDIENINGBEZWAAR, DDBEZWBESLUIT,"
        " DVBEZWAARDBESL, DDRBINDIENINGBEROEP, DDRBUITSPRAAK, DVRBAARDBESL, DDRVSINDIENINGBEROEP,"
        " DDRVSUITSPRAAK) VALUES (401, 'W-1', NULL, NULL, NULL, NULL, NULL, NULL, " +
        D("2011-01-01") + ", " + D("2011-02-01") + ")");
    Db().Exec(BouwZaak());
    const struct {
        const char* naam;
        // The updates build on each other, so the order of the rows matters. The first and last
        // set DVZAAKCODE to the value it already has, which changes nothing: the last row
        // therefore still holds the appeal data of the third, and its empty result comes from the
        // setting F alone.
        const char* update;  // applied to case 401
        const char* publiceren;
        std::string bezwaarBeroep;
    } gevallen[] = {
        // A higher appeal alone is no objection/appeal data.
        {"alleen RvS", "DVZAAKCODE = 'W-1'", "T", ""},
        {"bezwaar niet ontvankelijk",
         "DDINDIENINGBEZWAAR = DDRVSINDIENINGBEROEP, DVBEZWAARDBESL = 'n'", "T",
         "<BezwaarBeroep><BezwaarIngediendDatum>2011-01-01</BezwaarIngediendDatum>"
         "<BezwaarUitspraakDatum/><BezwaarUitspraak>Niet ontvankelijk</BezwaarUitspraak>"
         "<BeroepRbIngediendDatum/><BeroepRbUitspraakDatum/><BeroepRbUitspraak/>"
         "<BeroepRvSIngediendDatum>2011-01-01</BeroepRvSIngediendDatum>"
         "<BeroepRvSUitspraakDatum>2011-02-01</BeroepRvSUitspraakDatum></BezwaarBeroep>"},
        {"alleen beroep gegrond",
         "DDINDIENINGBEZWAAR = NULL, DVBEZWAARDBESL = NULL, DDRBINDIENINGBEROEP ="
         " DDRVSUITSPRAAK, DDRBUITSPRAAK = DDRVSUITSPRAAK, DVRBAARDBESL = 'X'",
         "t",
         "<BezwaarBeroep><BezwaarIngediendDatum/><BezwaarUitspraakDatum/><BezwaarUitspraak/>"
         "<BeroepRbIngediendDatum>2011-02-01</BeroepRbIngediendDatum>"
         "<BeroepRbUitspraakDatum>2011-02-01</BeroepRbUitspraakDatum>"
         "<BeroepRbUitspraak>Gegrond</BeroepRbUitspraak>"
         "<BeroepRvSIngediendDatum>2011-01-01</BeroepRvSIngediendDatum>"
         "<BeroepRvSUitspraakDatum>2011-02-01</BeroepRvSUitspraakDatum></BezwaarBeroep>"},
        {"niet gepubliceerd", "DVZAAKCODE = 'W-1'", "F", ""},
    };
    for (const auto& geval : gevallen) {
        SCOPED_TRACE(geval.naam);
        Db().Exec(std::string("UPDATE VWOMGVERGOBJSTRAAT SET ") + geval.update +
                  " WHERE DNKEY = 401");
        Instelling(kPublicatieSectie, "BezwaarBeroepPubliceren", "L", geval.publiceren);
        const std::string xml = Detail("401", "W");
        // Code 0 shows that the case was found, so an empty section is not the result of a refused
        // or unknown request.
        EXPECT_EQ(Element(xml, "Verwerkingscode"), "<Verwerkingscode>0</Verwerkingscode>");
        EXPECT_EQ(Element(xml, "BezwaarBeroep"), geval.bezwaarBeroep);
    }

    // The setting does nothing for other modules, nor do consents stored under the same key.
    Db().Exec("INSERT INTO VWTOESTEMMINGEN VALUES (123, 'Bouwen', 'x', NULL, NULL)");
    // Switched on again, because the loop ended with F; otherwise the building case would lack the
    // section for the wrong reason.
    Instelling(kPublicatieSectie, "BezwaarBeroepPubliceren", "L", "T");
    const std::string bouw = Detail();
    EXPECT_EQ(Element(bouw, "BezwaarBeroep"), "");
    EXPECT_EQ(Element(bouw, "Toestemmingen"), "");
}

TEST_P(DetailTest, AanvragerPubliceren) {
    // Only a capital F hides the applicant. A small f, an empty text and NULL all count as
    // publish, so a mistyped setting shows the block and does not hide it.
    Db().Exec(BouwZaak());
    const struct {
        std::optional<std::string> waarde;
        bool gepubliceerd;
    } gevallen[] = {
        {"F", false}, {"f", true}, {"T", true}, {std::nullopt, true}, {"", true},
    };
    for (const auto& geval : gevallen) {
        SCOPED_TRACE(geval.waarde.value_or("NULL"));
        Instelling(kPublicatieSectie, "AanvragerPubliceren", "L", geval.waarde);
        EXPECT_EQ(Element(Detail(), "Aanvrager"), geval.gepubliceerd ? BouwAanvrager() : "");
    }
}

// The first architect link counts; other kinds of address are no architect.
TEST_P(DetailTest, Architect) {
    Db().Exec(BouwZaak());
    // Removes the ARC links and leaves links of other kinds in place; none of those may be taken
    // for the architect.
    Db().Exec("DELETE FROM TBBOUWCONTACTENNN WHERE DVCODEADRESSOORT = 'ARC'");
    EXPECT_EQ(Element(Detail(), "Architect"), "");

    // A link can exist without a contact key. It has to give no block, rather than a block of
    // empty elements.
    Db().Exec("INSERT INTO TBBOUWCONTACTENNN VALUES (123, NULL, 'ARC')");
    EXPECT_EQ(Element(Detail(), "Architect"), "");

    // Of two architect links only the first is shown.
    Db().Exec("DELETE FROM TBBOUWCONTACTENNN WHERE DVCODEADRESSOORT = 'ARC'");
    // Contact 900 is linked first and is the one that BouwArchitect describes.
    Db().Exec("INSERT INTO TBBOUWCONTACTENNN VALUES (123, 900, 'ARC')");
    Db().Exec("INSERT INTO TBBOUWCONTACTENNN VALUES (123, 901, 'ARC')");
    EXPECT_EQ(Element(Detail(), "Architect"), BouwArchitect());
}

// A hospitality case whose kind of business and decision code have no description: the fixed
// activity keeps its trailing blank, the decision stays empty.
TEST_P(DetailTest, HorecaWithoutDescriptions) {
    Db().Exec(
        "INSERT INTO VWHORECAVERGSTRAAT (DNKEY, DVVERGNUMMER, DNKEYSOORTONDERNEMING,"
        " DVCODEAARDBESLUIT) VALUES (210, 'H-1', 99, 'ZZ')");
    const std::string xml = Detail("210", "H");
    // The fixed text ends in a blank that normally separates it from the kind of business. Key 99
    // finds none, and the blank is not trimmed away.
    EXPECT_EQ(Element(xml, "Bouwwerkzaamheid"),
              "<Bouwwerkzaamheid>het uitbaten van een </Bouwwerkzaamheid>");
    EXPECT_EQ(Element(xml, "AardBesluit"), "<AardBesluit/>");
    // This case has no type at all, and gets the same fallback as a type whose IPM text is NULL.
    EXPECT_EQ(Element(xml, "IPMType"), "<IPMType>overig</IPMType>");
}

// The activity text is cut to 100 characters, never inside a character.
TEST_P(DetailTest, BouwwerkzaamheidCutInCharacters) {
    Db().Exec(BouwZaak());
    // Kept in a string of its own: written directly before abc, the hex escape would swallow those
    // letters as further digits.
    const std::string e = "\xC3\xA9";  // two bytes, one character
    // With the 7 characters of the prefix this makes 99, so the next character is the last that
    // fits. In the first case that is the accented letter: 100 characters but 101 bytes, where a
    // cut by bytes would keep half of it. In the second case it would be number 101 and is dropped
    // whole. In the third, 7 + 46 + 1 + 46 makes 100, so 46 of the 80 letters b remain.
    const std::string x92(92, 'x');
    const struct {
        std::string publ;
        std::string verwacht;
    } gevallen[] = {
        // "Bouwen " is 7 characters.
        {x92 + e + "abc", "Bouwen " + x92 + e},
        {x92 + "x" + e, "Bouwen " + x92 + "x"},
        {std::string(46, 'a') + e + std::string(80, 'b'),
         "Bouwen " + std::string(46, 'a') + e + std::string(46, 'b')},
        {e + e + e, "Bouwen " + e + e + e},
    };
    for (const auto& geval : gevallen) {
        // The value goes through QuotedStr because it becomes part of the SQL text.
        Db().Exec("UPDATE VWBOUWVERGOBJSTRSP SET DVPUBLBOUWWERK = " + db::QuotedStr(geval.publ));
        EXPECT_EQ(Element(Detail(), "Bouwwerkzaamheid"),
                  "<Bouwwerkzaamheid>" + geval.verwacht + "</Bouwwerkzaamheid>");
    }
    // Without works there is no leading blank.
    Db().Exec("UPDATE VWBOUWVERGOBJSTRSP SET DNKEYBOUWWERKZ = NULL, DVPUBLBOUWWERK = 'garage'");
    EXPECT_EQ(Element(Detail(), "Bouwwerkzaamheid"), "<Bouwwerkzaamheid>garage</Bouwwerkzaamheid>");
}

TEST_P(DetailTest, EmptyDatesAreEmptyElements) {
    Db().Exec(BouwZaak());
    // A NULL date must give an empty element; the elements themselves stay in the document.
    Db().Exec("UPDATE VWBOUWVERGOBJSTRSP SET DDONTVANGSTDATUM = NULL, DDPUBLPROC = NULL");
    const std::string xml = Detail();
    EXPECT_EQ(Element(xml, "Ontvangstdatum"), "<Ontvangstdatum/>");
    EXPECT_EQ(Element(xml, "Ontwerpbesluitdatum"), "<Ontwerpbesluitdatum/>");
}

TEST_P(DetailTest, MetaFromSettings) {
    // Template holds blanks and has to come out as an empty element. The two info_htm_var settings
    // fill the placeholders of the same name in info_htm_basis, and the result sits in CDATA, so
    // its link markup is not escaped, while the ampersand in Back_to_index is.
    const struct {
        const char* item;
        const char* soort;
        const char* waarde;
    } instellingen[] = {
        {"Documents_searchpath", "S", "docs/"},
        {"Template", "S", "   "},
        {"Back_to_index", "S", "Terug & verder"},
        {"Show_detail_title", "L", "T"},
        {"Map_version", "S", "OSM"},
        {"Map_detail_type", "S", "Satellite"},
        {"Map_detail_zoom", "N2", "17.5"},
        {"aanvrager_title", "S", "Aanvraag door"},
        {"Bezwaarberoep_title", "S", "Rechtsmiddelen"},
        {"info_htm_basis", "S", "Zie <a href='%info_htm_var1%'>%info_htm_var2%</a>"},
        {"info_htm_var1", "S", "info.html"},
        {"info_htm_var2", "S", "hier"},
    };
    for (const auto& instelling : instellingen) {
        ZetInstelling(Db(), kPublicatieSectie, instelling.item, instelling.soort,
                      instelling.waarde);
    }
    // One row gives both the switch (its logical column) and the caption (its text, empty).
    const std::string meta =
        "<Meta><coordinaatstelsel>R</coordinaatstelsel>"
        "<documents_searchpath>docs/</documents_searchpath><template/>"
        "<back_to_index>Terug &amp; verder</back_to_index>"
        "<show_detail_title>true</show_detail_title>"
        "<name_detail_title>Zaakgegevens</name_detail_title><map_version>OSM</map_version>"
        "<map_detail_type>Satellite</map_detail_type><map_detail_zoom>17.5</map_detail_zoom>"
        "<aanvrager_title>Aanvraag door</aanvrager_title>"
        "<architect_title>Architect</architect_title><locatie_title>Locatie</locatie_title>"
        "<vergunning_title>Zaak</vergunning_title><toetsing_title>Toetsing</toetsing_title>"
        "<adviezen_title>Adviezen</adviezen_title>"
        "<toestemmingen_title>Onderdelen</toestemmingen_title>"
        "<bezwaarberoep_title>Rechtsmiddelen</bezwaarberoep_title>"
        "<more_info><![CDATA[Zie <a href='info.html'>hier</a>]]></more_info></Meta>";
    // No case is stored in this test: the meta block comes from the settings and does not need the
    // key to exist.
    EXPECT_EQ(Element(Detail("1", "B"), "Meta"), meta);

    const struct {
        const char* item;
        const char* soort;
        const char* waarde;
        // Holds the full expected element; the loop derives the name to look up from it.
        const char* element;
    } afwijkend[] = {
        {"Show_detail_title", "L", "t", "<show_detail_title>false</show_detail_title>"},
        {"Map_version", "S", "leaflet", "<map_version>bgt</map_version>"},
        {"Map_version", "S", "", "<map_version>bgt</map_version>"},
        {"Map_version", "S", "Gmap3", "<map_version>Gmap3</map_version>"},
        {"Map_detail_type", "S", "hybrid", "<map_detail_type>road</map_detail_type>"},
        {"Map_detail_zoom", "N2", "0", "<map_detail_zoom>19</map_detail_zoom>"},
        {"Map_detail_zoom", "N2", "17", "<map_detail_zoom>17</map_detail_zoom>"},
    };
    // Values that are not recognised fall back to a fixed one: bgt for the map version, road for
    // the map type, 19 for a zoom of 0. The switch Show_detail_title needs a capital T, so t gives
    // false.
    for (const auto& geval : afwijkend) {
        SCOPED_TRACE(geval.element);
        Instelling(kPublicatieSectie, geval.item, geval.soort, geval.waarde);
        const std::string xml = Detail("1", "B");
        // Takes the text between the first angle brackets. For map_version the closing bracket is
        // at position 12, so 11 characters are taken from position 1.
        const std::string naam(std::string_view(geval.element)
                                   .substr(1, std::string_view(geval.element).find('>') - 1));
        EXPECT_EQ(Element(xml, naam), geval.element);
    }
    Instelling(kPublicatieSectie, "Map_detail_zoom", "N2", std::nullopt);
    EXPECT_EQ(Element(Detail("1", "B"), "map_detail_zoom"),
              "<map_detail_zoom>19</map_detail_zoom>");
}

// Section and item are matched ignoring case; the same item in another section is no setting.
TEST_P(DetailTest, MetaSettingsMatchIgnoringCase) {
    ZetInstelling(Db(), "ruvo-PUBLICATIELIJST", "TEMPLATE", "S", "groen");
    // A match on the item name alone would show verkeerd here instead of the default caption.
    ZetInstelling(Db(), "Programma", "Locatie_title", "S", "verkeerd");
    ZetInstelling(Db(), kPublicatieSectie, "map_DETAIL_zoom", "N2", "12");
    const std::string xml = Detail("1", "B");
    EXPECT_EQ(Element(xml, "template"), "<template>groen</template>");
    EXPECT_EQ(Element(xml, "locatie_title"), "<locatie_title>Locatie</locatie_title>");
    EXPECT_EQ(Element(xml, "map_detail_zoom"), "<map_detail_zoom>12</map_detail_zoom>");
}

// A check that fails with a database error refuses the request with the code as it stood.
TEST_P(DetailTest, ErrorInsideTheCheckKeeps999) {
    Db().Exec(BouwZaak());
    // This table holds the database version that the check reads. Its loss is caught and answered
    // with code 999, unlike an error while loading the case, which leaves the operation as an
    // exception. The settings can still be read, so the meta block stays.
    Db().Exec("DROP TABLE VWADM_DATABASE_INFO");
    EXPECT_EQ(Detail(), Kop("999", "123", "B") + MetaStandaard() + std::string(kLeegSlot));
}

}  // namespace
}  // namespace zr
