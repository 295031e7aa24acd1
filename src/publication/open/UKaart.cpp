// The map page: the items of a chosen period as markers on a Leaflet map, with filters and
// paging through the items API. The page is assets/kaart.html filled in; Leaflet and the page's
// script (assets/kaart.js) are served from here.

#include <algorithm>
#include <exception>
#include <string>

#include "platform/text/PageTemplate.h"
#include "publication/open/UOpenBestanden.h"
#include "publication/open/UOpenDienst.h"
#include "publication/open/UOpenParameters.h"
#include "publication/open/UOpenTekst.h"
#include "publication/open/UOpenWorker.h"

namespace zr::open {

namespace {

std::string Vakjes(const char* naam, std::initializer_list<std::pair<char, const char*>> keuzes) {
    std::string uit;
    for (const auto& [letter, titel] : keuzes) {
        uit += "<label><input type=\"checkbox\" name=\"" + std::string(naam) + "\" value=\"" +
               std::string(1, letter) + "\" checked> " + titel + "</label> ";
    }
    return uit;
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
                         {"modules", Vakjes("module", {{'B', "Bouw/sloop"},
                                                       {'O', "Overig"},
                                                       {'M', "Milieu"},
                                                       {'H', "Horeca"},
                                                       {'W', "Omgeving"}})},
                         {"categorieen", Vakjes("categorie", {{'A', "Aanvragen"},
                                                              {'V', "Besluiten"},
                                                              {'P', "Procedures"},
                                                              {'M', "Meldingen"}})},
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
        TOpenWorker worker(dllNaam_, verzoek.Database());
        if (worker.ControleerDienst() == 0) {
            tegels = worker.Tegels();
            bron = worker.TegelsBron();
            verzoek.MeldMaxAge(worker.MaxAge());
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
