/*
 * Builds one table row per published interface, then puts the rows, the title and the version into
 * the page template, so the row markup lives here and the page around it in the template.
 */
#include "platform/soap/InfoPage.h"

#include "platform/soap/PageFiles.h"
#include "platform/soap/XmlText.h"
#include "platform/text/PageTemplate.h"

namespace zr::soap {

// The page is assets/service-page.html filled in; every value is escaped where it stands, as
// text (EscapeText) or, in the link, as an attribute value (EscapeAttribute).
std::string WriteInfoPage(std::string_view description, std::string_view version,
                          const std::vector<PublishedInterface>& interfaces,
                          std::string_view prefix) {
    const std::string base = EscapeAttribute(prefix);
    std::string rows;
    for (const PublishedInterface& published : interfaces) {
        const InterfaceInfo& info = *published.info;
        const std::string name = EscapeText(info.name);
        rows += "<tr><td>" + name + "</td><td>" + EscapeText(published.binding) + "</td><td>";
        for (std::size_t i = 0; i < info.operations.size(); ++i) {
            // The separator goes before each operation but the first, so two operations get one
            // break and none leaves the cell empty.
            if (i > 0) rows += "<br>";
            rows += EscapeText(info.operations[i].name);
        }
        rows += "</td><td>POST " + EscapeText(prefix) + "/soap/" + name + "</td><td><a href=\"" +
                base + "/wsdl/" + name + "\">WSDL</a></td></tr>\n";
    }
    // The rows go in as finished markup whose values were escaped above; escaping them again would
    // show the tags as text.
    return FillTemplate(RequiredFile(InfoPageFile("service-page.html"), "service-page.html"),
                        {{"title", EscapeText(description.empty() ? "Web Services" : description)},
                         {"version", EscapeText(version)},
                         {"interfaces", rows}});
}

}  // namespace zr::soap
