// The location element of a case, written by the list entries and by the detail page.

#include "publication/UPerceeladresgegevens.h"

namespace zr {

// Adds one Perceeladresgegevens element under ouder, fills it from adres in a fixed order and
// returns it, so the caller can go on working with it. The values are passed as adres holds them,
// except the house number, which HuisnummerTekst derives by the caller's rule, and the postcode,
// which goes through PostcodeTekst.
TXMLItem& SchrijfPerceeladresgegevens(TXmlBouwer& bouwer, TXMLItem& ouder,
                                      const TObjPerceeladres& adres,
                                      const THuisnummerRegel& huisnummers, TLokatieInhoud inhoud) {
    TXMLItem& item = bouwer.AddItem(&ouder, "Perceeladresgegevens");
    bouwer.AddValue(&item, "LokatieStraat", adres.FStraat);
    bouwer.AddValue(&item, "LokatieHuisnummer", HuisnummerTekst(huisnummers, adres.FHuisnummer));
    bouwer.AddValue(&item, "LokatieHuisletter", adres.FHuisletter);
    bouwer.AddValue(&item, "LokatieHuisnummertoevoeging", adres.FHuisnrToevoeging);
    bouwer.AddValue(&item, "LokatieHuisnrinfo", adres.FHuisnrInfo);
    bouwer.AddValue(&item, "LokatiePostcode", PostcodeTekst(adres));
    bouwer.AddValue(&item, "LokatiePlaats", adres.FPlaats);
    bouwer.AddValue(&item, "X_coordinaat", adres.FXCoordinaat);
    bouwer.AddValue(&item, "Y_coordinaat", adres.FYCoordinaat);
    // For any other inhoud these four calls are skipped, so no empty cadastral values are passed
    // on either.
    if (inhoud == TLokatieInhoud::MetKadaster) {
        bouwer.AddValue(&item, "Identificatienr", adres.FIdentificatiecode);
        bouwer.AddValue(&item, "KadGemeente", adres.FKadGemeente);
        bouwer.AddValue(&item, "KadSectie", adres.FSectie);
        bouwer.AddValue(&item, "KadPerceelnr", adres.FPerceelnummer);
    }
    bouwer.AddValue(&item, "Polygoon", adres.FPolygoon);
    bouwer.AddValue(&item, "GemeenteCode", adres.FGemeenteId);
    bouwer.AddValue(&item, "GemeenteNaam", adres.FGemeenteNaam);
    return item;
}

// An empty result of PostcodeZonderSpaties becomes "?", so LokatiePostcode is never given an empty
// text; any other result is returned unchanged.
std::string PostcodeTekst(const TObjPerceeladres& adres) {
    const std::string postcode = PostcodeZonderSpaties(adres.FPostcode);
    return postcode.empty() ? "?" : postcode;
}

}  // namespace zr
