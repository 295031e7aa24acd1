/*
 * Escapes text for HTML in a single pass, so the ampersand of a replacement is never escaped
 * again. The reserve covers the unescaped length only: "a&b" grows from 3 to 7 characters and the
 * string reallocates when needed.
 */
#pragma once

#include <string>
#include <string_view>

namespace zr::open {

// `tekst` escaped for HTML text and attribute values.
inline std::string HtmlTekst(std::string_view tekst) {
    std::string uit;
    uit.reserve(tekst.size());
    for (const char c : tekst) {
        switch (c) {
            case '&':
                uit += "&amp;";
                break;
            case '<':
                uit += "&lt;";
                break;
            case '>':
                uit += "&gt;";
                break;
            case '"':
                uit += "&quot;";
                break;
            case '\'':
                uit += "&#39;";
                break;
            default:
                uit += c;
        }
    }
    return uit;
}

}  // namespace zr::open
