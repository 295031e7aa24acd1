// The map page's escaping: the tile settings reach the page only as attribute values, escaped as
// HtmlTekst does (& < > " and ' as references, CR LF TAB as character references, what XML
// cannot carry as U+FFFD), and the script hands the attribution to Leaflet as text.

#include <gtest/gtest.h>

#include <string>

#include "publication/open/UOpenDienst.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

namespace zr::open {
namespace {

std::string Attribuut(const std::string& pagina, const std::string& naam) {
    const std::string begin = naam + "=\"";
    const auto van = pagina.find(begin);
    if (van == std::string::npos) return "(no " + naam + ")";
    const auto tot = pagina.find('"', van + begin.size());
    return pagina.substr(van + begin.size(), tot - van - begin.size());
}

TEST(Kaart, TheTileSettingsStayTextsInsideTheirAttributes) {
    const struct Geval {
        const char* naam;
        std::string waarde;
        std::string attribuut;
    } gevallen[] = {
        {"plain", "Kaartgegevens \xC2\xA9 Kadaster", "Kaartgegevens \xC2\xA9 Kadaster"},
        {"an entity is shown as written", "&copy; OpenStreetMap", "&amp;copy; OpenStreetMap"},
        {"markup", "<a href=\"x\" onclick='y()'>OSM</a>",
         "&lt;a href=&quot;x&quot; onclick=&#39;y()&#39;&gt;OSM&lt;/a&gt;"},
        {"line breaks and tabs", "a\r\nb\tc", "a&#13;&#10;b&#9;c"},
        {"what XML cannot carry", "a\x01z\xFF", "a\xEF\xBF\xBDz\xEF\xBF\xBD"},
    };
    const test::TestDatabase db(test::Backend::Sqlite);
    const test::TestHome home(db);
    for (const Geval& geval : gevallen) {
        SCOPED_TRACE(geval.naam);
        db.Exec("delete from TBINITIALISATIE where DVITEM like 'OpenData_Tegels%'");
        test::ZetInstelling(db, "RuVo-Publicatielijst", "OpenData_Tegels", "S",
                            "https://t.example/{z}/{x}/{y}.png?a=1&b=" + geval.waarde);
        test::ZetInstelling(db, "RuVo-Publicatielijst", "OpenData_TegelsBron", "S", geval.waarde);
        TOpenDienst dienst(test::kTestDll);
        const TOpenAntwoord pagina = dienst.Behandel({"GET", "/kaart", "", "", "http://host"});
        ASSERT_EQ(pagina.status, 200) << pagina.body;
        EXPECT_EQ(Attribuut(pagina.body, "data-bron"), geval.attribuut);
        EXPECT_EQ(Attribuut(pagina.body, "data-tegels"),
                  "https://t.example/{z}/{x}/{y}.png?a=1&amp;b=" + geval.attribuut);
        // Nothing of the settings becomes markup: the page's only elements are its own.
        EXPECT_EQ(pagina.body.find("<a "), std::string::npos);
        EXPECT_EQ(pagina.body.find("<script>"), std::string::npos);
    }
}

TEST(Kaart, TheScriptShowsTheAttributionAsText) {
    TOpenDienst dienst(test::kTestDll);
    const TOpenAntwoord script = dienst.Behandel({"GET", "/kaart/kaart.js", "", "", "http://host"});
    ASSERT_EQ(script.status, 200);
    EXPECT_EQ(script.contentType, "text/javascript; charset=utf-8");
    // Leaflet writes an attribution as HTML, so the text goes through textContent first.
    EXPECT_NE(script.body.find("element.textContent = tekst;\n    return element.innerHTML;"),
              std::string::npos);
    EXPECT_NE(script.body.find("attribution: alsTekst(kaartElement.dataset.bron || '')"),
              std::string::npos);
    EXPECT_EQ(script.body.find("innerHTML ="), std::string::npos);
}

}  // namespace
}  // namespace zr::open
