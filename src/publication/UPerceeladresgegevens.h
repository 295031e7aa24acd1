#pragma once

#include <string>

#include "data/UObjPerceeladres.h"
#include "publication/model/UPublicatieRegels.h"
#include "worker/UXmlBouwer.h"

namespace zr {

// What a location element holds besides the address, coordinates and municipality.
enum class TLokatieInhoud : bool {
    ZonderKadaster,  // the detail page
    MetKadaster,     // a list entry: also the cadastral identification of the parcel
};

// Adds the Perceeladresgegevens element of `adres` under `ouder`; house numbers as
// `huisnummers` publishes them.
TXMLItem& SchrijfPerceeladresgegevens(TXmlBouwer& bouwer, TXMLItem& ouder,
                                      const TObjPerceeladres& adres,
                                      const THuisnummerRegel& huisnummers, TLokatieInhoud inhoud);

// The postcode as the SOAP answers publish it: without blanks, "?" when nothing is left.
std::string PostcodeTekst(const TObjPerceeladres& adres);

}  // namespace zr
