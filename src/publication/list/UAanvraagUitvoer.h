#pragma once

#include "data/UObjBouwverg.h"
#include "publication/model/UObjPublicatieVerzoek.h"
#include "publication/model/UPublicatieRegels.h"
#include "worker/UXmlBouwer.h"

namespace zr::lijst {

// The Indeling element of a list entry: module, category and kind of its case.
TXMLItem& SchrijfIndeling(TXmlBouwer& bouwer, TXMLItem& aanvraag, const TObjBouwverg& zaak);
// The VergunningGegevens element of a list entry.
TXMLItem& SchrijfVergunningGegevens(TXmlBouwer& bouwer, TXMLItem& aanvraag,
                                    const TObjBouwverg& zaak);
// One whole Aanvraag element under `aanvragen`: Indeling, location, VergunningGegevens, in
// that order, house numbers as `huisnummers` publishes them, so the entry's text is complete once
// this returns.
TXMLItem& SchrijfAanvraag(TXmlBouwer& bouwer, TXMLItem& aanvragen,
                          const TObjPublicatieVerzoek& entry, const THuisnummerRegel& huisnummers);

}  // namespace zr::lijst
