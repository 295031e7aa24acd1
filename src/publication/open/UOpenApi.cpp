// The OpenAPI 3.0 definition of the open view (assets/openapi.json) and its readable page
// (assets/api.html).

#include <string>

#include "platform/text/PageTemplate.h"
#include "publication/open/UOpenAntwoord.h"
#include "publication/open/UOpenBestanden.h"
#include "publication/open/UOpenDocumenten.h"
#include "publication/open/UOpenTekst.h"

namespace zr::open {

nlohmann::ordered_json OpenApi(std::string_view basis, const TOpenContact& contact) {
    // Kept as JSON text, so that it reads as the document it is; parsed (and so checked) on use.
    nlohmann::ordered_json definitie = nlohmann::ordered_json::parse(
        RequiredFile(SjabloonBestand("openapi.json"), "openapi.json"));
    definitie["servers"] = nlohmann::ordered_json::array({{{"url", basis}}});
    nlohmann::ordered_json& info = definitie["info"];
    for (const auto& [naam, waarde] :
         {std::pair{"name", &contact.naam}, {"email", &contact.email}, {"url", &contact.url}}) {
        if (!waarde->empty()) info["contact"][naam] = *waarde;
    }
    return definitie;
}

std::string ApiPagina(std::string_view basis, const TOpenContact& contact) {
    const nlohmann::ordered_json definitie = OpenApi(basis, contact);
    std::string operaties;
    for (const auto& [pad, methoden] : definitie["paths"].items()) {
        for (const auto& [methode, operatie] : methoden.items()) {
            operaties += "<dt><code>" + HtmlTekst(methode) + " " + HtmlTekst(pad) +
                         "</code></dt><dd>" + HtmlTekst(operatie.value("summary", "")) + "</dd>";
        }
    }
    const std::string titel = HtmlTekst(definitie["info"]["title"].get<std::string>());
    return FillTemplate(
        RequiredFile(SjabloonBestand("api.html"), "api.html"),
        {{"titel", titel},
         {"beschrijving", HtmlTekst(definitie["info"]["description"].get<std::string>())},
         {"operaties", operaties}});
}

}  // namespace zr::open
