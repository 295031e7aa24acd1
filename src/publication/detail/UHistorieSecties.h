#pragma once

#include <vector>

#include "publication/model/UHistorie.h"
#include "worker/UXmlBouwer.h"

namespace zr::detail {

// The history sections of the case page, each added under `document`; a section without
// content (a null record, an empty list) is left out entirely.
void SchrijfBezwaarBeroep(TXmlBouwer& bouwer, TXMLItem& document, const TBezwaarBeroep* record);
void SchrijfToetsing(TXmlBouwer& bouwer, TXMLItem& document, const std::vector<TToetsing>& lijst);
void SchrijfAdviezen(TXmlBouwer& bouwer, TXMLItem& document, const std::vector<TAdvies>& lijst);
void SchrijfToestemmingen(TXmlBouwer& bouwer, TXMLItem& document,
                          const std::vector<TToestemming>& lijst);

}  // namespace zr::detail
