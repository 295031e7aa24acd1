#pragma once

#include <string>
#include <string_view>

namespace zr::open {

// `tekst` escaped for HTML text and attribute values: as an XML attribute value (what XML
// cannot carry replaced, CR, LF and TAB kept as references), and the apostrophe too.
std::string HtmlTekst(std::string_view tekst);

// Whether the UTF-8 text holds a letter or a decimal digit of any script; blanks, punctuation,
// symbols, format characters (U+200B) and bytes that are no UTF-8 are none.
bool HeeftLetterOfCijfer(std::string_view tekst);

}  // namespace zr::open
