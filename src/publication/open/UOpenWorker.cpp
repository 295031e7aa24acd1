/*
 * Runs one open-data request on the SOAP worker's own checks, settings and readers, turning their
 * outcome into a processing code, with 0 for success. Construction initialises the worker;
 * ControleerPeriode must return 0 before Selecteer, which uses the period and filters held in the
 * inherited fields. LeesDetail does its own check and loads one case. The settings readers use the
 * inherited data module directly, and the destructor hands that module's database report to the
 * caller's total.
 */
#include "publication/open/UOpenWorker.h"

#include <exception>

#include "infrastructure/UBexLib.h"
#include "publication/model/UCoordinaten.h"
#include "publication/model/UDetailGegevens.h"
#include "publication/model/UObjaanvragen.h"
#include "publication/open/UOpenDocumenten.h"
#include "publication/open/URdWgs84.h"

namespace zr::open {

TOpenWorker::TOpenWorker(std::string dllNaam, TDatabaseVerslag* database)
    : TPublicatieZaroWorker(std::move(dllNaam)), database_(database) {
    Init();
    // The checks write their processing code into a response envelope.
    StartDocument();
}

TOpenWorker::~TOpenWorker() {
    // Either pointer may be null: no report was asked for, or no data module exists.
    if (database_ && FDatamodule) database_->VoegToe(FDatamodule->Verslag());
}

int TOpenWorker::ControleerDienst() {
    try {
        if (!ControleerInit()) return Code();
    } catch (const std::exception&) {
        return Code();  // as the SOAP operations: a failing check query keeps 999
    }
    return 0;
}

int TOpenWorker::ControleerPeriode(TDag van, TDag totMet) {
    bool geldig = false;
    try {
        geldig = ControleerLijstInvoer(DagTekst(van), DagTekst(totMet));
    } catch (const std::exception&) {
        geldig = false;
    }
    // The chain stops at the first failed check, so Code() tells that one. These two checks stand
    // outside the try, so what they throw reaches the caller.
    geldig = geldig && ControleerModules() && ControleerCategorieen();
    return geldig ? 0 : Code();
}

std::vector<std::unique_ptr<TObjPublicatieVerzoek>> TOpenWorker::Selecteer(
    std::string_view modules) {
    std::string gekozen;
    // Walking the settings' modules keeps their order and lets a request narrow them but not widen
    // them: settings ABC with a request for CX gives C.
    for (const char module : FModules) {
        if (modules.empty() || modules.find(module) != std::string_view::npos) gekozen += module;
    }
    if (gekozen.empty()) return {};
    return SelecteerLijst(Verbonden(),
                          {gekozen, FCategorieen, FStelsel, FDatumVanaf, FDatumTotMet});
}

int TOpenWorker::LeesDetail(char module, std::int32_t sleutel,
                            std::unique_ptr<TDetailGegevens>& gegevens) {
    const char moduleTekst[2] = {module, '\0'};
    bool geldig = false;
    try {
        geldig = ControleerDetailInvoer(std::to_string(sleutel), moduleTekst);
    } catch (const std::exception&) {
        geldig = false;
    }
    if (!geldig) return Code();
    FStelsel = CoordinatenSysteem();
    gegevens = MaakDetailGegevens(module);
    // A module without a reader gives 300 and leaves gegevens null.
    if (!gegevens) return 300;
    TdmZaro& dm = Verbonden();
    const bool bezwaarBeroep = gegevens->BezwaarBeroepPubliceren(dm);
    gegevens->Initialiseer(dm, dm.TblTbWorker, FStelsel, sleutel);
    if (!gegevens->Laden(AanvragerPubliceren(), bezwaarBeroep)) {
        // Reset, so that the caller gets no half-filled object along with the code.
        gegevens.reset();
        SetFout(kFoutNietGevonden);
        return Code();
    }
    return 0;
}

TDag TOpenWorker::Ondergrens() {
    int jaar = 0, maand = 0, dag = 0, uur = 0, minuut = 0, seconde = 0;
    DecodeDateTime(DatumOndergrens(), jaar, maand, dag, uur, minuut, seconde);
    return TDag{date::year{jaar}, date::month{static_cast<unsigned>(maand)},
                date::day{static_cast<unsigned>(dag)}};
}

std::array<double, 4> TOpenWorker::Gebied(const TRdWgs84& projectie) {
    const std::string stelsel = CoordinatenSysteem();
    TCoordinaten box;
    box.Initialiseer(*FDatamodule, stelsel);
    if (!box.BoxGeladen()) return kNederland;
    // A loaded box has exactly one row per edge, so each edge reads back as the box saw it.
    TdmZaro& dm = *FDatamodule;
    const double xzw = dm.LeesGetal(kPublicatieSectie, "XCOORDINAATZW");
    const double yzw = dm.LeesGetal(kPublicatieSectie, "YCOORDINAATZW");
    const double xno = dm.LeesGetal(kPublicatieSectie, "XCOORDINAATNO");
    const double yno = dm.LeesGetal(kPublicatieSectie, "YCOORDINAATNO");
    if (stelsel == kStelselWgs84) return {xzw, yzw, xno, yno};
    // The grid is not aligned with the meridians: the corners of the RD box span the area.
    std::array<double, 4> gebied = {180, 90, -180, -90};
    // The start values are inverted so that the first corner replaces them: lon 5, lat 52 turns
    // 180, 90, -180, -90 into 5, 52, 5, 52. Later corners can only widen that.
    for (const TRdPunt hoek :
         {TRdPunt{xzw, yzw}, TRdPunt{xzw, yno}, TRdPunt{xno, yzw}, TRdPunt{xno, yno}}) {
        const auto punt = projectie.NaarWgs84(hoek);
        // One corner that cannot be projected would leave the area too small, so the whole box is
        // given up.
        if (!punt) return kNederland;
        gebied = {std::min(gebied[0], punt->lon), std::min(gebied[1], punt->lat),
                  std::max(gebied[2], punt->lon), std::max(gebied[3], punt->lat)};
    }
    return gebied;
}

bool TOpenWorker::PersonenPubliceren() {
    return FDatamodule->LeesLogic(kPublicatieSectie, kInstellingPersonen) == "T";
}

std::string TOpenWorker::Tegels() {
    return Trim(FDatamodule->LeesTekst(kPublicatieSectie, kInstellingTegels));
}

std::string TOpenWorker::TegelsBron() {
    return Trim(FDatamodule->LeesTekst(kPublicatieSectie, kInstellingTegelsBron));
}

}  // namespace zr::open
