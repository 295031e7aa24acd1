// The list operation: checks the period and the settings, writes the echo and the Meta block,
// selects the cases of the period and writes one Aanvraag element per entry.

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/DateTime.h"
#include "publication/list/UObjaanvragen.h"
#include "worker/UPublicatieZaroWorker.h"

namespace zr {

namespace {

// Set-up failures leave the settings table out of reach, so no Meta block is written then.
bool SetupMislukt(std::uint8_t fout) {
    return fout == kFoutConfiguratie || fout == kFoutService || fout == kFoutDatabase;
}

// The entry being written points into the selection; it must not outlive it.
class AanvraagLoslater {
  public:
    AanvraagLoslater(TObjPublicatieVerzoek*& aanvraag, TObjBouwverg*& vergunning,
                     TObjPerceeladres*& perceeladres)
        : aanvraag_(aanvraag), vergunning_(vergunning), perceeladres_(perceeladres) {}
    ~AanvraagLoslater() {
        aanvraag_ = nullptr;
        vergunning_ = nullptr;
        perceeladres_ = nullptr;
    }
    AanvraagLoslater(const AanvraagLoslater&) = delete;
    AanvraagLoslater& operator=(const AanvraagLoslater&) = delete;

  private:
    TObjPublicatieVerzoek*& aanvraag_;
    TObjBouwverg*& vergunning_;
    TObjPerceeladres*& perceeladres_;
};

}  // namespace

void TPublicatieZaroWorker::KoppelAanvraag(TObjPublicatieVerzoek& entry) {
    FAanvraag = &entry;
    FVergunning = entry.FVergunning.get();
    FPerceeladres = entry.FPerceeladres.get();
}

std::string TPublicatieZaroWorker::zr_getpublicatie_lijst(std::string_view vanaf,
                                                          std::string_view totmet) {
    FLijst = true;
    StartDocument();
    Log(3, "Test parameter");
    bool geldig = false;
    try {
        geldig = ControleerLijstInvoer(vanaf, totmet);
    } catch (const std::exception&) {
        // A failing check query refuses the request with the code as it stands (normally 999).
        geldig = false;
    }
    // An error in these two is a database failure like any later one and leaves the operation.
    geldig = geldig && ControleerModules() && ControleerCategorieen();

    FParser->AddValue(FDocument, "DatumVanaf", FormatDateTime("yyyy-mm-dd", FDatumVanaf));
    FParser->AddValue(FDocument, "DatumTotMet", FormatDateTime("yyyy-mm-dd", FDatumTotMet));
    if (!SetupMislukt(FFout)) SchrijfLijstMeta();
    FAanvragen = &FParser->AddItem(FDocument, "Aanvragen");

    if (!geldig) {
        std::string resultaat = FParser->GetXML();
        Log(3, "Foutcode " + FVerwerkingscode->Text());
        Log(3, "");
        return resultaat;
    }

    Log(3, "");
    Log(3, "Init Aanvragen");
    auto aanvragen = std::make_unique<TObjaanvragen>();
    aanvragen->Koppel(*FDatamodule);
    aanvragen->FModules = FModules;
    aanvragen->FCategorieen = FCategorieen;
    Log(3, "ok");
    Log(3, "");
    Log(3, "PublicatieVerzoek");
    aanvragen->SelecteerAanvragen(*FDatamodule, FStelsel, FDatumVanaf, FDatumTotMet);
    Log(3, "Publicatielijst maken");
    Log(3, "Test op Publicaties");
    if (aanvragen->Verzoeken().empty()) {
        Log(3, "Niets aanwezig : StatusSoort = Verwerkt");
        Log(3, "");
        FVerwerkingscode->SetText("0");
        return FParser->GetXML();
    }

    Log(3, "");
    Log(3, "Er is een publicatielijst");
    Log(3, "Opbouwen van vergunningen xml");
    // Each entry is released once written: a long list then never holds all its entries and
    // the whole document in memory at the same time.
    std::vector<std::unique_ptr<TObjPublicatieVerzoek>> verzoeken = aanvragen->NeemVerzoeken();
    aanvragen.reset();
    {
        const AanvraagLoslater loslater(FAanvraag, FVergunning, FPerceeladres);
        for (std::unique_ptr<TObjPublicatieVerzoek>& verzoek : verzoeken) {
            KoppelAanvraag(*verzoek);
            TXMLItem& aanvraag = FParser->AddItem(FAanvragen, "Aanvraag");
            AddIndeling(aanvraag);
            AddPerceeladresgegevens(aanvraag);
            AddVergunningGegevens(aanvraag);
            verzoek.reset();
        }
    }
    FVerwerkingscode->SetText("0");
    Log(3, "klaar : StatusSoort = Verwerkt");
    return FParser->GetXML();
}

}  // namespace zr
