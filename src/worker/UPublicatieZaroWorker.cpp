#include "worker/UPublicatieZaroWorker.h"

namespace zr {

void TPublicatieZaroWorker::Init() {
    TZaroWorker2::Init();
    RegistreerVersie(kPublicatieSectie);
    FAanroep = TPublicatieAanroep(FDatamodule.get(), FFout, std::string(ClassName()));
    if (HeeftFout() || !FDatamodule) return;
    // The rest of the call only reads, and the sections its settings come from at once.
    FDatamodule->LeesInEenTransactie();
    FDatamodule->LeesSamen({kPublicatieSectie, kProgrammaSectie, kStatusInfoSectie});
}

void TPublicatieZaroWorker::StartDocument() {
    FDocument = &FParser->CreateDocument("Document");
    FParser->AddValue(FDocument, "Versie", "3.2");
    FParser->AddValue(FDocument, "Datum", DatumTekst("yyyy-mm-dd", FVandaag()));
    FVerwerkingscode = &FParser->AddValue(FDocument, "Verwerkingscode", "999");
}

void TPublicatieZaroWorker::SetFout(std::uint8_t status) {
    FFout = status;
    FAanroep.ZetFout(status);
    if (FVerwerkingscode != nullptr) FVerwerkingscode->SetText(std::to_string(Verwerkingscode()));
}

bool TPublicatieZaroWorker::Schrijf(bool geslaagd) {
    if (!geslaagd) SetFout(FAanroep.Fout());
    return geslaagd;
}

TAanroepStatus TPublicatieZaroWorker::Schrijf(TAanroepStatus status) {
    // A refusal before any status was set (an exception in a check) keeps the code as it stands.
    if (!status.Gelukt() && FAanroep.Fout() != kFoutGeen) SetFout(FAanroep.Fout());
    return status;
}

}  // namespace zr
