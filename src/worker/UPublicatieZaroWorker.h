#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/DateTime.h"
#include "publication/model/UInvoer.h"
#include "publication/model/UPublicatieAanroep.h"
#include "worker/UZaroWorker2.h"

namespace zr {

// The worker behind both SOAP operations: the SOAP set-up (the version row among it), the
// answer's document with its envelope, and the call's questions, which it leaves to the
// publication model (Aanroep()). The list and detail operations hold it for one call; each check
// it passes on writes its processing code into the document.
class TPublicatieZaroWorker : public TZaroWorker2 {
  public:
    // vandaag: the clock that dates the answer (tests fix it; the service takes the system's).
    explicit TPublicatieZaroWorker(std::string dllNaam = GetDllNaam(), DagKlok vandaag = &Today)
        : TZaroWorker2(std::move(dllNaam)), FVandaag(vandaag) {}
    std::string_view ClassName() const override { return "TPublicatieZaroWorker"; }

    void Init() override;
    // Starts the response document: Versie, Datum and the processing code 999.
    void StartDocument();
    void SetFout(std::uint8_t status);
    // The model's checks; a failing one writes its processing code into the document.
    bool ControleerInit() { return Schrijf(FAanroep.ControleerInit()); }
    bool ControleerLijstInvoer(std::string_view vanaf, std::string_view totmet) {
        return Schrijf(FAanroep.ControleerLijstInvoer(vanaf, totmet));
    }
    bool ControleerDetailInvoer(std::string_view sleutel, std::string_view module) {
        return Schrijf(FAanroep.ControleerDetailInvoer(sleutel, module));
    }
    bool ControleerModules() { return Schrijf(FAanroep.ControleerModules()); }
    bool ControleerCategorieen() { return Schrijf(FAanroep.ControleerCategorieen()); }
    // The state a check sequence of the model answered, its code written into the document.
    TAanroepStatus Schrijf(TAanroepStatus status);

    DateTime DatumOndergrens() { return FAanroep.DatumOndergrens(); }
    bool AanvragerPubliceren() { return FAanroep.AanvragerPubliceren(); }
    std::string CoordinatenSysteem() { return FAanroep.CoordinatenSysteem(); }
    // Reads the installation's coordinate system into Stelsel().
    void LeesStelsel() { FAanroep.LeesStelsel(); }
    // The house number as published: "" for 0 or 9999 when the settings hide them.
    std::string HuisnummerTekst(const std::string& waarde) const {
        return zr::HuisnummerTekst(FAanroep.Huisnummers(), waarde);
    }

    // False after a set-up failure (configuration, service, database): the settings table is
    // out of reach then, so no presentation settings can be written.
    bool Opgezet() const { return !IsOpzetFout(FFout); }
    // The data module; throws std::logic_error when Init made none.
    TdmZaro& Verbonden() { return FAanroep.Verbonden(); }
    // The call's questions, answered by the publication model.
    TPublicatieAanroep& Aanroep() { return FAanroep; }
    const TPublicatieAanroep& Aanroep() const { return FAanroep; }
    // The document StartDocument began.
    TXMLItem& Document() { return *FDocument; }
    // Marks the call as done: processing code 0.
    void ZetVerwerkt() { FVerwerkingscode->SetText("0"); }

    const std::string& Modules() const { return FAanroep.Modules(); }
    const std::string& Categorieen() const { return FAanroep.Categorieen(); }
    const std::string& Stelsel() const { return FAanroep.Stelsel(); }
    DateTime DatumVanaf() const { return FAanroep.DatumVanaf(); }
    DateTime DatumTotMet() const { return FAanroep.DatumTotMet(); }

  protected:
    // A check's outcome: a failure's status becomes the worker's and the document's code.
    bool Schrijf(bool geslaagd);

    DagKlok FVandaag;
    TPublicatieAanroep FAanroep;
};

}  // namespace zr
