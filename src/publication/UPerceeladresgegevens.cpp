// The location element of a case, written by the list entries and by the detail page; only the
// list carries the cadastral identification of the parcel.

#include "data/UObjPerceeladres.h"
#include "worker/UPublicatieZaroWorker.h"

namespace zr {

TXMLItem& TPublicatieZaroWorker::AddPerceeladresgegevens(TXMLItem& parent) {
    TXMLItem& item = FParser->AddItem(&parent, "Perceeladresgegevens");
    const TObjPerceeladres& adres = *FPerceeladres;
    FParser->AddValue(&item, "LokatieStraat", adres.FStraat);
    FParser->AddValue(&item, "LokatieHuisnummer", HuisnummerTekst(adres.FHuisnummer));
    FParser->AddValue(&item, "LokatieHuisletter", adres.FHuisletter);
    FParser->AddValue(&item, "LokatieHuisnummertoevoeging", adres.FHuisnrToevoeging);
    FParser->AddValue(&item, "LokatieHuisnrinfo", adres.FHuisnrInfo);
    FParser->AddValue(&item, "LokatiePostcode", PostcodeTekst());
    FParser->AddValue(&item, "LokatiePlaats", adres.FPlaats);
    FParser->AddValue(&item, "X_coordinaat", adres.FXCoordinaat);
    FParser->AddValue(&item, "Y_coordinaat", adres.FYCoordinaat);
    if (FLijst) {
        FParser->AddValue(&item, "Identificatienr", adres.FIdentificatiecode);
        FParser->AddValue(&item, "KadGemeente", adres.FKadGemeente);
        FParser->AddValue(&item, "KadSectie", adres.FSectie);
        FParser->AddValue(&item, "KadPerceelnr", adres.FPerceelnummer);
    }
    FParser->AddValue(&item, "Polygoon", adres.FPolygoon);
    FParser->AddValue(&item, "GemeenteCode", adres.FGemeenteId);
    FParser->AddValue(&item, "GemeenteNaam", adres.FGemeenteNaam);
    return item;
}

}  // namespace zr
