#include "worker/UPublicatieZaroWorker.h"

#include <stdexcept>

#include "data/UModule.h"
#include "infrastructure/UBexLib.h"

namespace zr {
namespace {

constexpr std::string_view kCategorieLetters = "AVPM";

// Moves every letter found in `tekst` to the result once, in the order of `letters`; what is
// left of `tekst` stays behind.
std::string NeemLettersOver(std::string& tekst, std::string_view letters) {
    std::string gevonden;
    for (const char letter : letters) {
        if (tekst.find(letter) == std::string::npos) continue;
        std::erase(tekst, letter);
        gevonden.push_back(letter);
    }
    return gevonden;
}

}  // namespace

void TPublicatieZaroWorker::Init() {
    TZaroWorker2::Init();
    FModules.clear();
    FStelsel = "R";
    FCategorieen.clear();
    RegistreerVersie(kPublicatieSectie);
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
    if (FVerwerkingscode != nullptr) FVerwerkingscode->SetText(std::to_string(Verwerkingscode()));
}

bool TPublicatieZaroWorker::ControleerInit() {
    if (HeeftFout()) {
        SetFout(FFout);
        return false;
    }
    TdmZaro& dm = Verbonden();
    if (!dm.MinimaleDatabaseVersie("3.1.2", "3.1")) {
        SetFout(kFoutVersie);
        return false;
    }
    FGeenNummer0 = SameText(dm.LeesLogic(kPublicatieSectie, "GeenNummer0"), "T");
    FGeenNummer9999 = SameText(dm.LeesLogic(kPublicatieSectie, "GeenNummer9999"), "T");
    return true;
}

bool TPublicatieZaroWorker::ControleerLijstInvoer(std::string_view vanaf, std::string_view totmet) {
    Log(4, "Invoerbericht_zr_getpublicatie_lijst");
    LogData(4, std::string(vanaf) + " " + std::string(totmet));
    FDatumVanaf = StrToDatum(vanaf);
    FDatumTotMet = StrToDatum(totmet);
    if (!ControleerInit()) return false;
    FStelsel = CoordinatenSysteem();
    if (FDatumVanaf.IsZero()) {
        LogData(4, "Foute invoer : " + std::string(vanaf));
        SetFout(kFoutInvoer);
        return false;
    }
    if (FDatumTotMet.IsZero()) {
        LogData(4, "Foute invoer : " + std::string(totmet));
        SetFout(kFoutInvoer);
        return false;
    }
    const DateTime ondergrens = DatumOndergrens();
    if (FDatumVanaf < ondergrens) {
        Log(4, "Ondergrens opgevraagde periode: " + FormatDateTime("dd-mm-yyyy", ondergrens));
        SetFout(kFoutOndergrens);
        return false;
    }
    Log(4, "");
    return true;
}

bool TPublicatieZaroWorker::ControleerDetailInvoer(std::string_view sleutel,
                                                   std::string_view module) {
    Log(4, "Invoerbericht_zr_getpublicatie_detail");
    LogData(4, std::string(sleutel) + " " + std::string(module));
    if (!ControleerInit()) return false;
    if (IsBlank(sleutel)) {
        Log(4, "Foute invoer: sleutel is leeg");
        SetFout(kFoutInvoer);
        return false;
    }
    if (module.size() != 1 || ZoekModule(module.front()) == nullptr) {
        Log(4, "Foute invoer: module voldoet niet");
        SetFout(kFoutInvoer);
        return false;
    }
    return true;
}

bool TPublicatieZaroWorker::ControleerModules() {
    Log(3, "Controle modules");
    std::string tekst = UpperCase(
        Trim(Verbonden().LeesInitialisatieKolom(kPublicatieSectie, "Modules", "DVSTRING")));
    if (tekst.empty()) {
        SetFout(kFoutModules);
        return false;
    }
    std::string modules = NeemLettersOver(tekst, ModuleLetters());
    // Blanks between the letters are fine; anything else (a comma, another letter) is not.
    if (!Trim(tekst).empty()) {
        FModules.clear();
        SetFout(kFoutModules);
        return false;
    }
    FModules = std::move(modules);
    return true;
}

bool TPublicatieZaroWorker::ControleerCategorieen() {
    Log(3, "Controle categorieen");
    std::string tekst = UpperCase(
        Trim(Verbonden().LeesInitialisatieKolom(kPublicatieSectie, "Categorieen", "DVSTRING")));
    if (tekst.empty()) tekst = "MAPV";
    FCategorieen = NeemLettersOver(tekst, kCategorieLetters);
    return true;
}

DateTime TPublicatieZaroWorker::DatumOndergrens() {
    return Verbonden().LeesDatum(kPublicatieSectie, "DatumOndergrens");
}

bool TPublicatieZaroWorker::AanvragerPubliceren() {
    return Verbonden().LeesLogic(kPublicatieSectie, "AanvragerPubliceren") != "F";
}

std::string TPublicatieZaroWorker::CoordinatenSysteem() {
    const std::string stelsel = Verbonden().LeesTekst(kProgrammaSectie, "Coordinaten");
    return SameText(stelsel, "WGS84") ? "W" : "R";
}

std::string TPublicatieZaroWorker::HuisnummerTekst(const std::string& waarde) const {
    if ((waarde == "0" && FGeenNummer0) || (waarde == "9999" && FGeenNummer9999)) return {};
    return waarde;
}

bool TPublicatieZaroWorker::Opgezet() const {
    return FFout != kFoutConfiguratie && FFout != kFoutService && FFout != kFoutDatabase;
}

TdmZaro& TPublicatieZaroWorker::Verbonden() {
    if (!FDatamodule) throw std::logic_error("the worker has no data module");
    return *FDatamodule;
}

}  // namespace zr
