#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/DateTime.h"
#include "worker/UZaroWorker2.h"

namespace zr {

// The worker behind both SOAP operations: set-up, the checks of the input and the settings, and
// the state of one call (the document head, the period, modules, categories, coordinate system).
// The list and detail operations hold it for one call and write their sections through it.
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
    bool ControleerInit();
    bool ControleerLijstInvoer(std::string_view vanaf, std::string_view totmet);
    bool ControleerDetailInvoer(std::string_view sleutel, std::string_view module);
    bool ControleerModules();
    bool ControleerCategorieen();
    DateTime DatumOndergrens();
    bool AanvragerPubliceren();
    std::string CoordinatenSysteem();
    // Reads the installation's coordinate system into Stelsel().
    void LeesStelsel() { FStelsel = CoordinatenSysteem(); }
    // The house number as published: "" for 0 or 9999 when the settings hide them.
    std::string HuisnummerTekst(const std::string& waarde) const;

    // False after a set-up failure (configuration, service, database): the settings table is
    // out of reach then, so no presentation settings can be written.
    bool Opgezet() const;
    // The data module; throws std::logic_error when Init made none.
    TdmZaro& Verbonden();
    // The document StartDocument began.
    TXMLItem& Document() { return *FDocument; }
    // Marks the call as done: processing code 0.
    void ZetVerwerkt() { FVerwerkingscode->SetText("0"); }

    const std::string& Modules() const { return FModules; }
    const std::string& Categorieen() const { return FCategorieen; }
    const std::string& Stelsel() const { return FStelsel; }
    DateTime DatumVanaf() const { return FDatumVanaf; }
    DateTime DatumTotMet() const { return FDatumTotMet; }

  protected:
    DagKlok FVandaag;
    std::string FModules;
    std::string FStelsel = "R";
    std::string FCategorieen;
    DateTime FDatumVanaf;
    DateTime FDatumTotMet;
    bool FGeenNummer0 = false;
    bool FGeenNummer9999 = false;
};

}  // namespace zr
