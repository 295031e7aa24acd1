/*
 * Builds the whole page in one string: the head and title first, then one table row per interface,
 * in the order given. Names and texts are escaped before they join the markup, so a description
 * holding '<' shows as text.
 */
#include "platform/soap/InfoPage.h"

#include "platform/soap/XmlText.h"

namespace zr::soap {

std::string WriteInfoPage(std::string_view description, std::string_view version,
                          const std::vector<PublishedInterface>& interfaces,
                          std::string_view prefix) {
    const std::string title = EscapeText(description.empty() ? "Web Services" : description);
    // The prefix goes into an href here and into a table cell below, so it is escaped separately
    // for each place.
    const std::string base = EscapeAttribute(prefix);
    std::string out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + title +
                      "</title>\n</head>\n<body>\n<h1>" + title + "</h1>\n<p>Version " +
                      EscapeText(version) +
                      "</p>\n<table border=\"1\">\n<tr><th>Port type</th><th>Binding</th>"
                      "<th>Operations</th><th>Endpoint</th><th>WSDL</th></tr>\n";
    for (const PublishedInterface& published : interfaces) {
        // The entry holds only a pointer, so the InterfaceInfo has to stay alive until the page is
        // written.
        const InterfaceInfo& info = *published.info;
        const std::string name = EscapeText(info.name);
        out += "<tr><td>" + name + "</td><td>" + EscapeText(published.binding) + "</td><td>";
        for (std::size_t i = 0; i < info.operations.size(); ++i) {
            if (i > 0) out += "<br>";
            out += EscapeText(info.operations[i].name);
        }
        // With prefix "/app" and an interface Calc, the cell reads "POST /app/soap/Calc" and the
        // link leads to "/app/wsdl/Calc".
        out += "</td><td>POST " + EscapeText(prefix) + "/soap/" + name + "</td><td><a href=\"" +
               base + "/wsdl/" + name + "\">WSDL</a></td></tr>\n";
    }
    out += "</table>\n</body>\n</html>\n";
    return out;
}

}  // namespace zr::soap
