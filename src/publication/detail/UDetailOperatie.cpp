// The detail operation: everything the web site shows on the page of one case, as one XML
// document. It checks the input, writes the head of the response, loads the case with the
// module's reader and writes the sections in their fixed order. It never changes the database.

#include <charconv>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string>

#include "data/UObjPerceeladres.h"
#include "infrastructure/UBexLib.h"
#include "publication/detail/UDetailGegevens.h"
#include "worker/UPublicatieZaroWorker.h"

namespace zr {

namespace {

// The case key as the integer the reader binds: decimal digits (with an optional sign) that fit
// a 32-bit key; nothing for any other text.
std::optional<std::int32_t> SleutelWaarde(std::string_view tekst) {
    long long waarde = 0;
    if (!TryStrToInt(tekst, waarde)) return std::nullopt;
    if (waarde < std::numeric_limits<std::int32_t>::min() ||
        waarde > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(waarde);
}

// Passed to SchrijfDetail for a key text that is no case key: no 32-bit key can equal it.
constexpr long long kGeenSleutel = std::numeric_limits<long long>::min();

// Points the worker's location at the case being written and back at nothing on every way out,
// so it never outlives the reader that owns it.
class LokatieKoppeling {
  public:
    LokatieKoppeling(TObjPerceeladres*& veld, TObjPerceeladres& lokatie) : veld_(veld) {
        veld_ = &lokatie;
    }
    ~LokatieKoppeling() { veld_ = nullptr; }
    LokatieKoppeling(const LokatieKoppeling&) = delete;
    LokatieKoppeling& operator=(const LokatieKoppeling&) = delete;

  private:
    TObjPerceeladres*& veld_;
};

}  // namespace

std::string TPublicatieZaroWorker::zr_getpublicatie_detail(std::string_view sleutel,
                                                           std::string_view module) {
    FLijst = false;
    StartDocument();
    Log(3, "Test parameter");

    bool invoerGoed = false;
    try {
        invoerGoed = ControleerDetailInvoer(sleutel, module);
    } catch (const std::exception&) {
        // A failing check query refuses the request with the code as it stands (normally 999).
        invoerGoed = false;
    }
    if (invoerGoed) FStelsel = CoordinatenSysteem();

    // A key text that is no number is echoed as 0.
    const std::optional<std::int32_t> sleutelWaarde = SleutelWaarde(sleutel);
    char getal[16];
    const auto eind = std::to_chars(getal, getal + sizeof getal, sleutelWaarde.value_or(0)).ptr;
    FParser->AddValue(FDocument, "Sleutel", std::string_view(getal, eind - getal));
    FParser->AddValue(FDocument, "Module", module);

    // After a failed set-up the settings table is out of reach: no presentation settings then.
    const bool opgezet =
        FFout != kFoutConfiguratie && FFout != kFoutService && FFout != kFoutDatabase;
    if (opgezet) SchrijfDetailMeta();

    if (invoerGoed) {
        Log(3, "");
        FVerwerkingscode->SetText("0");
        SchrijfDetail(sleutelWaarde ? *sleutelWaarde : kGeenSleutel, module.front());
        Log(3, "klaar : StatusSoort = Verwerkt");
        return FParser->GetXML();
    }

    FParser->AddItem(FDocument, "Perceeladresgegevens");
    FParser->AddItem(FDocument, "VergunningGegevens");
    std::string resultaat = FParser->GetXML();
    Log(3, "Foutcode " + FVerwerkingscode->Text());
    Log(3, "");
    return resultaat;
}

void TPublicatieZaroWorker::SchrijfDetail(long long sleutel, char module) {
    std::unique_ptr<TDetailGegevens> gegevens = MaakDetailGegevens(module);
    if (!gegevens) return;
    const auto geenZaak = [this] {
        SetFout(kFoutNietGevonden);
        FParser->AddItem(FDocument, "Perceeladresgegevens");
        FParser->AddItem(FDocument, "VergunningGegevens");
    };
    // A key that no 32-bit case key can equal finds no case, like any unknown key; it is not
    // looked up, so text that is no number never selects the case stored under key 0.
    if (sleutel < std::numeric_limits<std::int32_t>::min() ||
        sleutel > std::numeric_limits<std::int32_t>::max()) {
        geenZaak();
        return;
    }

    const bool aanvragerPubliceren = AanvragerPubliceren();
    const bool bezwaarBeroepPubliceren =
        module == 'W' &&
        SameText(FDatamodule->LeesLogic(kPublicatieSectie, "BezwaarBeroepPubliceren"), "T");

    gegevens->Initialiseer(*FDatamodule, FDatamodule->TblTbWorker, FStelsel, module,
                           static_cast<std::int32_t>(sleutel));
    if (!gegevens->Laden(module, aanvragerPubliceren, bezwaarBeroepPubliceren)) {
        geenZaak();
        return;
    }

    if (aanvragerPubliceren) SchrijfContact(&gegevens->Aanvrager(), "Avr", true, "Aanvrager");
    SchrijfContact(gegevens->Architect(), "Arc", false, "Architect");
    {
        const LokatieKoppeling koppeling(FPerceeladres, gegevens->Perceeladres());
        AddPerceeladresgegevens(*FDocument);
    }
    SchrijfVergunningGegevens(gegevens->Vergunning());
    if (bezwaarBeroepPubliceren) SchrijfBezwaarBeroep(gegevens->BezwaarBeroep());
    SchrijfToetsing(gegevens->Toetsingen());
    SchrijfAdviezen(gegevens->Adviezen());
    SchrijfToestemmingen(gegevens->Toestemmingen());
}

}  // namespace zr
