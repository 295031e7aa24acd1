// The map page: the items of a chosen period as markers on a Leaflet map, with filters and
// paging through the items API. The page is assets/kaart.html filled in; Leaflet and the page's
// script (assets/kaart.js) are served from here.

#include <algorithm>
#include <exception>
#include <string>

#include "data/UCategorie.h"
#include "data/UModule.h"
#include "platform/text/PageTemplate.h"
#include "publication/open/UOpenAanroep.h"
#include "publication/open/UOpenBestanden.h"
#include "publication/open/UOpenDienst.h"
#include "publication/open/UOpenParameters.h"
#include "publication/open/UOpenTekst.h"

namespace zr::open {

namespace {

std::string Vakjes(const char* naam, const std::vector<std::pair<char, std::string_view>>& keuzes) {
    std::string uit;
    for (const auto& [letter, titel] : keuzes) {
        uit += "<label><input type=\"checkbox\" name=\"" + std::string(naam) + "\" value=\"" +
               std::string(1, letter) + "\" checked> " + std::string(titel) + "</label> ";
    }
    return uit;
}

// The filters' letters and captions, in the order the list walks them.
std::vector<std::pair<char, std::string_view>> ModuleKeuzes() {
    std::vector<std::pair<char, std::string_view>> keuzes;
    for (const TModule& module : Modules()) keuzes.emplace_back(module.letter, module.kortNaam);
    return keuzes;
}

std::vector<std::pair<char, std::string_view>> CategorieKeuzes() {
    std::vector<std::pair<char, std::string_view>> keuzes;
    for (const TCategorie& categorie : Categorieen())
        keuzes.emplace_back(categorie.letter, categorie.kortNaam);
    return keuzes;
}

// The page from its template. The settings go into attributes escaped as HtmlTekst does, so the
// attribution stays a text: the script shows it as text too. The style sheet keeps a rule a line
// in its file and stands on one line in the page.
std::string KaartPagina(std::string_view eigen, std::string_view api, std::string_view tegels,
                        std::string_view bron) {
    std::string stijl(RequiredFile(SjabloonBestand("kaart.css"), "kaart.css"));
    std::erase(stijl, '\n');
    return FillTemplate(RequiredFile(SjabloonBestand("kaart.html"), "kaart.html"),
                        {{"eigen", eigen},
                         {"stijl", stijl},
                         {"modules", Vakjes("module", ModuleKeuzes())},
                         {"categorieen", Vakjes("categorie", CategorieKeuzes())},
                         {"api", api},
                         {"tegels", HtmlTekst(tegels)},
                         {"bron", HtmlTekst(bron)}});
}

}  // namespace

TOpenAntwoord TOpenDienst::Kaart(const TOpenVerzoek& verzoek, std::string_view rest) {
    if (!rest.empty() && rest != "/") {
        const auto bestand = KaartBestand(rest.substr(1));
        if (!bestand) return Probleem(404, "no such file");
        return TOpenAntwoord{200, std::string(bestand->contentType), std::string(bestand->content)};
    }
    WeigerOnbekend(LeesQuery(verzoek.query), {"van", "tot", "module", "categorie"});
    // Without its settings the page still works: markers on a plain background.
    std::string tegels;
    std::string bron;
    try {
        TOpenAanroep aanroep(dllNaam_, verzoek.Database());
        if (aanroep.Model().ControleerDienst().Gelukt()) {
            tegels = aanroep.Tegels();
            bron = aanroep.TegelsBron();
            verzoek.MeldMaxAge(aanroep.MaxAge());
        }
    } catch (const std::exception&) {
        tegels.clear();
    }
    // Relative to the page itself, so that it works under every prefix a proxy or the library's
    // name puts in front: "kaart/leaflet.js" from ".../kaart", "leaflet.js" from ".../kaart/".
    const std::string eigen = rest.empty() ? "kaart/" : "";
    const std::string api = rest.empty() ? "" : "../";
    return TOpenAntwoord{200, "text/html; charset=utf-8", KaartPagina(eigen, api, tegels, bron)};
}

}  // namespace zr::open
