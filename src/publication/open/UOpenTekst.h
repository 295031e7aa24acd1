#pragma once

#include <string>
#include <string_view>

#include "publication/model/UTekens.h"

namespace zr::open {

// `tekst` escaped for HTML text and attribute values: as an XML attribute value (what XML
// cannot carry replaced, CR, LF and TAB kept as references), and the apostrophe too.
std::string HtmlTekst(std::string_view tekst);

// The publish rules' test of a company name, where the open view's tests reach it.
using zr::HeeftLetterOfCijfer;

}  // namespace zr::open
