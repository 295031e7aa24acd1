/*
 * Escapes text for HTML: the XML escaper handles the pieces between apostrophes.
 */
#include "publication/open/UOpenTekst.h"

#include "platform/soap/XmlText.h"

namespace zr::open {

std::string HtmlTekst(std::string_view tekst) {
    std::string uit;
    uit.reserve(tekst.size());
    for (std::size_t begin = 0;;) {
        const std::size_t apostrof = tekst.find('\'', begin);
        // Without a further apostrophe substr clamps the huge length to the remainder.
        soap::AppendEscaped(uit, tekst.substr(begin, apostrof - begin), true);
        if (apostrof == std::string_view::npos) return uit;
        uit += "&#39;";
        begin = apostrof + 1;
    }
}

}  // namespace zr::open
