#pragma once

#include <string>

#include "data/UObjPerceeladres.h"
#include "worker/UPublicatieZaroWorker.h"
#include "worker/UXmlBouwer.h"

namespace zr {

// What a location element holds besides the address, coordinates and municipality.
enum class TLokatieInhoud : bool {
    ZonderKadaster,  // the detail page
    MetKadaster,     // a list entry: also the cadastral identification of the parcel
};

// Adds the Perceeladresgegevens element of `adres` under `ouder`; house numbers as the worker's
// settings publish them.
TXMLItem& SchrijfPerceeladresgegevens(TXmlBouwer& bouwer, TXMLItem& ouder,
                                      const TObjPerceeladres& adres,
                                      const TPublicatieZaroWorker& worker, TLokatieInhoud inhoud);

// The postcode as published: without blanks, "?" when nothing is left.
std::string PostcodeTekst(const TObjPerceeladres& adres);

}  // namespace zr
