// The Indeling and VergunningGegevens elements of one list entry.

#include <charconv>
#include <string>

#include "data/UObjBouwverg.h"
#include "infrastructure/UBexLib.h"
#include "worker/UPublicatieZaroWorker.h"

namespace zr {

namespace {

constexpr std::size_t kActiviteitLengte = 100;
constexpr std::size_t kIpmTypeLengte = 50;

std::string Geheel(long long waarde) {
    char buffer[24];
    const auto [einde, fout] = std::to_chars(std::begin(buffer), std::end(buffer), waarde);
    (void)fout;  // 24 characters hold every 64-bit integer
    return std::string(buffer, einde);
}

}  // namespace

TXMLItem& TPublicatieZaroWorker::AddIndeling(TXMLItem& aanvraag) {
    TXMLItem& item = FParser->AddItem(&aanvraag, "Indeling");
    FParser->AddValue(&item, "Module", FVergunning->FModule);
    FParser->AddValue(&item, "Categorie", FVergunning->FCategorie);
    FParser->AddValue(&item, "Soort", FVergunning->FSoortVergunning);
    return item;
}

TXMLItem& TPublicatieZaroWorker::AddVergunningGegevens(TXMLItem& parent) {
    const TObjBouwverg& zaak = *FVergunning;
    TXMLItem& item = FParser->AddItem(&parent, "VergunningGegevens");
    FParser->AddValue(&item, "Zaaknummer", Geheel(zaak.FSleutel));
    FParser->AddValue(&item, "Zaakcode", zaak.FZaakcode);
    const std::string activiteit = zaak.FWerkzaamheid.empty()
                                       ? zaak.FPublBouwwerk
                                       : zaak.FWerkzaamheid + " " + zaak.FPublBouwwerk;
    FParser->AddValue(&item, "Activiteit", Utf8Left(activiteit, kActiviteitLengte));
    FParser->AddValue(&item, "Ontvangstdatum", DatumTekst("yyyy-mm-dd", zaak.FOntvangstdatum));
    FParser->AddValue(&item, "Ontwerpbesluitdatum",
                      DatumTekst("yyyy-mm-dd", zaak.FOntwerpbesluitdatum));
    FParser->AddValue(&item, "Besluitdatum", DatumTekst("yyyy-mm-dd", zaak.FBesluitdatum));
    FParser->AddValue(&item, "IPMType", Utf8Left(zaak.FIpmType, kIpmTypeLengte));
    if (zaak.FIpmActiviteiten) {
        for (const std::string& activiteitIpm : *zaak.FIpmActiviteiten)
            FParser->AddValue(&item, "IPMActiviteit", activiteitIpm);
    }
    FParser->AddValue(&item, "IPMFase", zaak.FFase);
    FParser->AddValue(&item, "OLOnummer", zaak.FOloNummer);
    FParser->AddValue(&item, "DMScode", zaak.FDmsZaakcode);
    FParser->AddValue(&item, "Status", zaak.FStatus);
    FParser->AddValue(&item, "Inrichting", zaak.FInrichtingnaam);
    FParser->AddValue(&item, "BezwaarBeroep", zaak.FHeeftBezwaarBeroep ? "true" : "false");
    return item;
}

}  // namespace zr
