/*
 * Checks whether a call may be answered and then reads its answer, the entries of a period or a
 * single case. Passing checks leave their findings in the members (period, module and category
 * letters, coordinate system, house-number rule), and the later reads take them from there, so
 * ControleerLijst has to come before Lijst and ControleerDetail before Zaak. A refusal goes
 * through Weiger, which records a code and a message; while that code stands, ControleerInit
 * refuses any further check sequence on the same object. Settings are read through Verbonden,
 * which turns a null data module into an exception.
 */
#include "publication/model/UPublicatieAanroep.h"

#include <exception>
#include <limits>
#include <stdexcept>

#include "data/UCategorie.h"
#include "data/UModule.h"
#include "infrastructure/UBexLib.h"
#include "infrastructure/ULog.h"
#include "publication/model/UDetailGegevens.h"
#include "publication/model/UInvoer.h"

namespace zr {
namespace {

// Moves every letter found in `tekst` to the result once, in the order of `letters`; what is
// left of `tekst` stays behind.
std::string NeemLettersOver(std::string& tekst, std::string_view letters) {
    std::string gevonden;
    // The order of `letters` decides the result, not that of the text: with letters "AB", the text
    // "B AB" gives "AB" and leaves one blank behind. Erasing all occurrences at once is what drops
    // duplicates.
    for (const char letter : letters) {
        if (tekst.find(letter) == std::string::npos) continue;
        std::erase(tekst, letter);
        gevonden.push_back(letter);
    }
    return gevonden;
}

}  // namespace

TPublicatieAanroep::TPublicatieAanroep(TdmZaro* datamodule, std::uint8_t opzetFout,
                                       std::string logBron)
    : datamodule_(datamodule), fout_(opzetFout), logBron_(std::move(logBron)) {}

void TPublicatieAanroep::Log(int level, std::string_view tekst) const {
    TktvLog::Instance().Log(level, logBron_, tekst);
}

void TPublicatieAanroep::LogData(int level, std::string_view tekst) const {
    TktvLog::Instance().LogData(level, logBron_, tekst);
}

// Returns false so that a check can refuse and leave in one statement. The new code and message
// replace those of an earlier refusal.
bool TPublicatieAanroep::Weiger(std::uint8_t fout, std::string melding) {
    fout_ = fout;
    melding_ = std::move(melding);
    return false;
}

TAanroepStatus TPublicatieAanroep::Status() const {
    return {VerwerkingscodeVan(fout_), melding_};
}

TdmZaro& TPublicatieAanroep::Verbonden() {
    if (datamodule_ == nullptr) throw std::logic_error("the call has no data module");
    return *datamodule_;
}

template <class Controle>
bool TPublicatieAanroep::Bewaakt(Controle controle) {
    try {
        return controle();
    } catch (const std::exception& fout) {
        // A failing check query refuses the request with the code as it stands (normally 999).
        melding_ = fout.what();
        return false;
    }
}

TAanroepStatus TPublicatieAanroep::ControleerLijst(std::string_view vanaf,
                                                   std::string_view totmet) {
    // An error in the settings checks is a database failure like any later one and leaves the
    // call.
    const bool geldig = Bewaakt([&] { return ControleerLijstInvoer(vanaf, totmet); }) &&
                        ControleerModules() && ControleerCategorieen();
    // Passing checks leave fout_ at kFoutGeen, for which Status() would still answer 999, so
    // success is a fresh status instead.
    return geldig ? TAanroepStatus{} : Status();
}

TAanroepStatus TPublicatieAanroep::ControleerDetail(std::string_view sleutel,
                                                    std::string_view module) {
    if (!Bewaakt([&] { return ControleerDetailInvoer(sleutel, module); })) return Status();
    // Runs outside Bewaakt, so a database error here leaves the call, whereas the list reads its
    // coordinate system inside the guarded check.
    LeesStelsel();
    return {};
}

TAanroepStatus TPublicatieAanroep::ControleerDienst() {
    return Bewaakt([&] { return ControleerInit(); }) ? TAanroepStatus{} : Status();
}

bool TPublicatieAanroep::ControleerInit() {
    // Has to precede Verbonden: after a set-up that made no data module the recorded code is the
    // answer, not a logic_error.
    if (fout_ != kFoutGeen) return false;
    TdmZaro& dm = Verbonden();
    if (!dm.MinimaleDatabaseVersie("3.1.2", "3.1"))
        return Weiger(kFoutVersie, "the database is older than version 3.1.2");
    // A setting without a row reads as "", which is not "T", so both numbers stay visible unless
    // the settings hide them.
    huisnummers_.geenNummer0 = SameText(dm.LeesLogic(kPublicatieSectie, "GeenNummer0"), "T");
    huisnummers_.geenNummer9999 = SameText(dm.LeesLogic(kPublicatieSectie, "GeenNummer9999"), "T");
    return true;
}

bool TPublicatieAanroep::ControleerLijstInvoer(std::string_view vanaf, std::string_view totmet) {
    Log(4, "Invoerbericht_zr_getpublicatie_lijst");
    LogData(4, std::string(vanaf) + " " + std::string(totmet));
    // Parsed here but judged after ControleerInit, so a failed set-up or an old database is
    // reported ahead of a bad date.
    datumVanaf_ = StrToDatum(vanaf);
    datumTotMet_ = StrToDatum(totmet);
    if (!ControleerInit()) return false;
    stelsel_ = CoordinatenSysteem();
    // The start date is tried first; when both are wrong, the message names that one alone.
    for (const auto& [datum, tekst] : {std::pair{datumVanaf_, vanaf}, {datumTotMet_, totmet}}) {
        if (!datum.IsZero()) continue;
        const std::string melding = "Foute invoer : " + std::string(tekst);
        LogData(4, melding);
        return Weiger(kFoutInvoer, melding);
    }
    const DateTime ondergrens = DatumOndergrens();
    // A period that starts exactly on the bound passes. Without a configured bound the limit is
    // 1900-01-01.
    if (datumVanaf_ < ondergrens) {
        const std::string melding =
            "Ondergrens opgevraagde periode: " + FormatDateTime("dd-mm-yyyy", ondergrens);
        Log(4, melding);
        return Weiger(kFoutOndergrens, melding);
    }
    Log(4, "");
    return true;
}

bool TPublicatieAanroep::ControleerDetailInvoer(std::string_view sleutel, std::string_view module) {
    Log(4, "Invoerbericht_zr_getpublicatie_detail");
    LogData(4, std::string(sleutel) + " " + std::string(module));
    if (!ControleerInit()) return false;
    if (IsBlank(sleutel)) {
        Log(4, "Foute invoer: sleutel is leeg");
        return Weiger(kFoutInvoer, "Foute invoer: sleutel is leeg");
    }
    // The length test must stay first: front() on an empty text is undefined, and the short
    // circuit keeps it from being reached.
    if (module.size() != 1 || ZoekModule(module.front()) == nullptr) {
        Log(4, "Foute invoer: module voldoet niet");
        return Weiger(kFoutInvoer, "Foute invoer: module voldoet niet");
    }
    return true;
}

bool TPublicatieAanroep::ControleerModules() {
    Log(3, "Controle modules");
    std::string tekst = UpperCase(
        Trim(Verbonden().LeesInitialisatieKolom(kPublicatieSectie, "Modules", "DVSTRING")));
    if (tekst.empty()) return Weiger(kFoutModules, "the setting Modules is empty");
    // Afterwards `tekst` holds just what is no module letter, which the next test judges. The
    // stored letters follow the order of ModuleLetters(), however the setting lists them.
    std::string modules = NeemLettersOver(tekst, ModuleLetters());
    // Blanks between the letters are fine; anything else (a comma, another letter) is not.
    if (!Trim(tekst).empty()) {
        // Drops letters kept from an earlier pass, so a Lijst after this refusal selects nothing.
        modules_.clear();
        return Weiger(kFoutModules, "the setting Modules holds " + Trim(tekst));
    }
    modules_ = std::move(modules);
    return true;
}

bool TPublicatieAanroep::ControleerCategorieen() {
    Log(3, "Controle categorieen");
    std::string tekst = UpperCase(
        Trim(Verbonden().LeesInitialisatieKolom(kPublicatieSectie, "Categorieen", "DVSTRING")));
    // Unlike an empty Modules, an empty setting is no error here. Letters that are no category are
    // dropped without a refusal too, as the remainder of `tekst` is not looked at.
    if (tekst.empty()) tekst = StandaardCategorieen();
    categorieen_ = NeemLettersOver(tekst, CategorieLetters());
    return true;
}

void TPublicatieAanroep::Lijst(std::string_view modules, const TVerzoekAfnemer& ontvanger,
                               std::size_t partij, TVerzoekKeuze keuze) {
    std::string gekozen;
    // Walking modules_ instead of the request keeps the settings' order and ignores letters they
    // do not publish: with modules_ "ABO", a request for "OX" selects "O". The comparison is
    // case-sensitive.
    for (const char module : modules_) {
        if (modules.empty() || modules.find(module) != std::string_view::npos) gekozen += module;
    }
    // With nothing to select, `ontvanger` is not called and the data module is not touched.
    if (gekozen.empty()) return;
    SelecteerLijst(Verbonden(), {gekozen, categorieen_, stelsel_, datumVanaf_, datumTotMet_},
                   ontvanger, partij, std::move(keuze));
}

std::vector<std::unique_ptr<TObjPublicatieVerzoek>> TPublicatieAanroep::Lijst(
    std::string_view modules) {
    // Collects through the batched overload with the largest possible batch size. The receiver
    // appends, so the result does not depend on how many batches arrive.
    std::vector<std::unique_ptr<TObjPublicatieVerzoek>> alle;
    Lijst(
        modules,
        [&alle](std::vector<std::unique_ptr<TObjPublicatieVerzoek>> partij) {
            for (auto& verzoek : partij) alle.push_back(std::move(verzoek));
        },
        std::numeric_limits<std::size_t>::max());
    return alle;
}

std::unique_ptr<TDetailGegevens> TPublicatieAanroep::Zaak(char module, long long sleutel) {
    std::unique_ptr<TDetailGegevens> gegevens = MaakDetailGegevens(module);
    // A module without detail data gives null with the status untouched; callers cannot count on a
    // code here as they can for an unknown key.
    if (!gegevens) return nullptr;
    // A key that no 32-bit case key can equal finds no case, like any unknown key; it is not
    // looked up, so text that is no number never selects the case stored under key 0.
    if (sleutel < std::numeric_limits<std::int32_t>::min() ||
        sleutel > std::numeric_limits<std::int32_t>::max()) {
        Weiger(kFoutNietGevonden, "no case with this key");
        return nullptr;
    }
    TdmZaro& dm = Verbonden();
    const bool aanvrager = AanvragerPubliceren();
    const bool bezwaarBeroep = gegevens->BezwaarBeroepPubliceren(dm);
    // The range check above makes the cast lossless. stelsel_ is passed as LeesStelsel left it, or
    // as the initial "R" when that did not run.
    gegevens->Initialiseer(dm, dm.TblTbWorker, stelsel_, static_cast<std::int32_t>(sleutel));
    if (!gegevens->Laden(aanvrager, bezwaarBeroep)) {
        Weiger(kFoutNietGevonden, "no case with this key");
        return nullptr;
    }
    return gegevens;
}

DateTime TPublicatieAanroep::DatumOndergrens() {
    return Verbonden().LeesDatum(kPublicatieSectie, "DatumOndergrens");
}

bool TPublicatieAanroep::AanvragerPubliceren() {
    // Published by default: a missing row reads as "" and so counts as yes, and so does a
    // lower-case "f".
    return Verbonden().LeesLogic(kPublicatieSectie, "AanvragerPubliceren") != "F";
}

std::string TPublicatieAanroep::CoordinatenSysteem() {
    const std::string stelsel = Verbonden().LeesTekst(kProgrammaSectie, "Coordinaten");
    return SameText(stelsel, "WGS84") ? "W" : "R";
}

std::string TPublicatieAanroep::Tekst(std::string_view item) {
    return Verbonden().LeesTekst(kPublicatieSectie, item);
}

std::string TPublicatieAanroep::Logic(std::string_view item) {
    return Verbonden().LeesLogic(kPublicatieSectie, item);
}

std::optional<double> TPublicatieAanroep::Getal(std::string_view item) {
    TdmZaro& dm = Verbonden();
    const double getal = dm.LeesGetal(kPublicatieSectie, item);
    // Gevonden tells about the read just made, so test it before any other read. It separates a
    // stored 0 from a missing row.
    if (!dm.Gevonden) return std::nullopt;
    return getal;
}

std::string TPublicatieAanroep::GemeenteNaam(std::string_view code) {
    TdmZaro& dm = Verbonden();
    return QueryWaarde(
        dm.TblWorker, "select dvomschrijving from Tb33gemeente where Upper(dvgemeentecode) = :Code",
        {{"Code", UpperCase(code)}}, "", false);
}

}  // namespace zr
