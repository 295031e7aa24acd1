// The procedure history of the case page: objection and appeal, procedure steps, advices and
// part permits. A section without content is left out of the response entirely.

#include "publication/detail/UHistorie.h"
#include "worker/UPublicatieZaroWorker.h"

namespace zr {

namespace {

constexpr std::string_view kDatumPatroon = "yyyy-mm-dd";

}  // namespace

void TPublicatieZaroWorker::SchrijfBezwaarBeroep(const TBezwaarBeroep* record) {
    if (record == nullptr) return;
    TXMLItem& sectie = FParser->AddItem(FDocument, "BezwaarBeroep");
    const auto datum = [&](std::string_view naam, DateTime waarde) {
        FParser->AddValue(&sectie, naam, DatumTekst(kDatumPatroon, waarde));
    };
    datum("BezwaarIngediendDatum", record->FBezwaarIngediend);
    datum("BezwaarUitspraakDatum", record->FBezwaarUitspraakDatum);
    FParser->AddValue(&sectie, "BezwaarUitspraak", record->FBezwaarUitspraak);
    datum("BeroepRbIngediendDatum", record->FBeroepRbIngediend);
    datum("BeroepRbUitspraakDatum", record->FBeroepRbUitspraakDatum);
    FParser->AddValue(&sectie, "BeroepRbUitspraak", record->FBeroepRbUitspraak);
    datum("BeroepRvSIngediendDatum", record->FBeroepRvSIngediend);
    datum("BeroepRvSUitspraakDatum", record->FBeroepRvSUitspraakDatum);
}

void TPublicatieZaroWorker::SchrijfToetsing(const std::vector<TToetsing>& lijst) {
    if (lijst.empty()) return;
    TXMLItem& sectie = FParser->AddItem(FDocument, "Toetsing");
    for (const TToetsing& stap : lijst) {
        TXMLItem& element = FParser->AddItem(&sectie, "Procedurestap");
        FParser->AddValue(&element, "ProcedureNaam", stap.FProcedureNaam);
        FParser->AddValue(&element, "ProcedureOnderdeel", stap.FOmschrijving);
        FParser->AddValue(&element, "DatumAfgehandeld",
                          DatumTekst(kDatumPatroon, stap.FDatumAfgehandeld));
    }
}

void TPublicatieZaroWorker::SchrijfAdviezen(const std::vector<TAdvies>& lijst) {
    if (lijst.empty()) return;
    TXMLItem& sectie = FParser->AddItem(FDocument, "Adviezen");
    for (const TAdvies& advies : lijst) {
        TXMLItem& element = FParser->AddItem(&sectie, "Advies");
        FParser->AddValue(&element, "Adviesinstantie", advies.FInstantie);
        FParser->AddValue(&element, "Advieswaarde", advies.FWaarde);
        FParser->AddValue(&element, "DatumAdvies", DatumTekst(kDatumPatroon, advies.FDatum));
    }
}

void TPublicatieZaroWorker::SchrijfToestemmingen(const std::vector<TToestemming>& lijst) {
    if (lijst.empty()) return;
    TXMLItem& sectie = FParser->AddItem(FDocument, "Toestemmingen");
    for (const TToestemming& toestemming : lijst) {
        TXMLItem& element = FParser->AddItem(&sectie, "Toestemming");
        FParser->AddValue(&element, "Toestemmingsnaam", toestemming.FNaam);
        FParser->AddValue(&element, "Werkzaamheden", toestemming.FWerkzaamheden);
    }
}

}  // namespace zr
