#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "publication/model/UObjPublicatieVerzoek.h"
#include "support/TestWorker.h"
#include "support/ZaakDbTest.h"

namespace zr::test {

// A worker with a document to write into, for the writers.
class SchrijfWorker : public TPublicatieZaroWorker {
  public:
    SchrijfWorker() : TPublicatieZaroWorker(kTestDll) {}
    // Writes one element under a fresh document and returns the document's text.
    template <typename Writer>
    std::string Schrijf(Writer&& schrijf) {
        StartDocument();
        TXMLItem& ouder = Parser()->AddItem(nullptr, "Ouder");
        schrijf(ouder);
        return Parser()->GetXML();
    }
};

// The list Meta block without municipalities, with every default after categorie_legenda.
inline constexpr const char* kMetaRest =
    "<categorie_M_title>Meldingen</categorie_M_title>"
    "<categorie_A_title>Aangevraagde vergunningen</categorie_A_title>"
    "<categorie_P_title>Procedures en ontwerpbesluiten</categorie_P_title>"
    "<categorie_V_title>Beschikkingen en afgebroken aanvragen</categorie_V_title>"
    "<module_B_title>Bouw/Sloop gestart voor 2012</module_B_title>"
    "<module_H_title>Horeca</module_H_title><module_M_title>Milieu</module_M_title>"
    "<module_D_title>Diversen, apv</module_D_title><module_O_title>Omgeving</module_O_title>"
    "<template>default</template><show_index_title>false</show_index_title>"
    "<name_publicaties>Bekendmakingen</name_publicaties>"
    "<marker_def_title>Bekendmaking</marker_def_title><map_version>bgt</map_version>"
    "<map_index_type>road</map_index_type><map_index_zoom>10</map_index_zoom>"
    "<map_def_info>bex</map_def_info><map_def_lat>486826</map_def_lat>"
    "<map_def_lon>124439</map_def_lon><more_info/>"
    "<back_to_index>Naar het weekoverzicht</back_to_index></Meta>";

// The three texts are pasted in as they are, so characters such as & must be passed already
// escaped. The closing Meta tag comes from kMetaRest.
inline std::string Meta(const std::string& stelsel, const std::string& legenda,
                        const std::string& categorieen) {
    const auto element = [](const std::string& naam, const std::string& tekst) {
        return tekst.empty() ? "<" + naam + "/>" : "<" + naam + ">" + tekst + "</" + naam + ">";
    };
    return "<Meta>" + element("coordinaatstelsel", stelsel) + element("legenda", legenda) +
           element("categorie_legenda", categorieen) + kMetaRest;
}

// The first element of that name in a written document, as text ("<naam>..</naam>" or "<naam/>");
// empty when there is none.
inline std::string Element(const std::string& xml, const std::string& naam) {
    // Both forms are searched with their brackets, so a longer name that starts the same does not
    // match, and neither does a tag with attributes. Whichever form stands first in the document
    // wins.
    const std::string leeg = "<" + naam + "/>";
    const std::string open = "<" + naam + ">";
    const auto legePlek = xml.find(leeg);
    const auto openPlek = xml.find(open);
    if (openPlek == std::string::npos) return legePlek == std::string::npos ? "" : leeg;
    if (legePlek != std::string::npos && legePlek < openPlek) return leeg;
    const std::string sluit = "</" + naam + ">";
    const auto einde = xml.find(sluit, openPlek);
    // The text runs up to the first closing tag, so the element must not contain another of its
    // own name. Without a closing tag the result is empty, the same as for an element that is
    // absent.
    return einde == std::string::npos ? "" : xml.substr(openPlek, einde + sluit.size() - openPlek);
}

}  // namespace zr::test
