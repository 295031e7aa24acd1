#pragma once

#include <string_view>

#include "data/UObjBouwverg.h"
#include "data/UObjContactadres.h"
#include "worker/UXmlBouwer.h"

namespace zr::detail {

// Adds `naam` under `document` when `altijd` or the contact exists (null: none); with a contact,
// its ten fields named `prefix` + suffix (the postcode without blanks).
void SchrijfContact(TXmlBouwer& bouwer, TXMLItem& document, const TObjContactadres* contact,
                    std::string_view prefix, bool altijd, std::string_view naam);
// The VergunningGegevens section of the case page.
void SchrijfVergunningGegevens(TXmlBouwer& bouwer, TXMLItem& document,
                               const TObjBouwverg& vergunning);

}  // namespace zr::detail
