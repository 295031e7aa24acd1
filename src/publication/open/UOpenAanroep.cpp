/*
 * Turns the publication model's settings into the typed values the open view's writers use, with a
 * default where a setting is missing or unusable. The period's bound and the area rest on the
 * model's configuration, so the check must have passed before they are asked; the other settings
 * are plain reads. Text settings are trimmed, so one of blanks alone counts as not set.
 */
#include "publication/open/UOpenAanroep.h"

#include <algorithm>

#include "infrastructure/UBexLib.h"
#include "publication/model/UCoordinaten.h"
#include "publication/open/UOpenDocumenten.h"
#include "publication/open/URdWgs84.h"

namespace zr::open {

TDag TOpenAanroep::Ondergrens() {
    int jaar = 0, maand = 0, dag = 0, uur = 0, minuut = 0, seconde = 0;
    DecodeDateTime(Model().DatumOndergrens(), jaar, maand, dag, uur, minuut, seconde);
    return TDag{date::year{jaar}, date::month{static_cast<unsigned>(maand)},
                date::day{static_cast<unsigned>(dag)}};
}

// A box already in WGS84 goes out as it is; otherwise its corners are projected, and one corner
// that cannot be projected gives up the whole box for kNederland.
std::array<double, 4> TOpenAanroep::Gebied(const TRdWgs84& projectie) {
    const std::string stelsel = Model().CoordinatenSysteem();
    const auto box = lezen_.Box(stelsel);
    if (!box) return kNederland;
    const auto [xzw, yzw, xno, yno] = *box;
    if (stelsel == kStelselWgs84) return *box;
    // The grid is not aligned with the meridians: the corners of the RD box span the area.
    std::array<double, 4> gebied = {180, 90, -180, -90};
    // The bounds start inside out (west 180, east -180), so the first corner sets all four and the
    // later ones can but widen them.
    for (const TRdPunt hoek :
         {TRdPunt{xzw, yzw}, TRdPunt{xzw, yno}, TRdPunt{xno, yzw}, TRdPunt{xno, yno}}) {
        const auto punt = projectie.NaarWgs84(hoek);
        if (!punt) return kNederland;
        gebied = {std::min(gebied[0], punt->lon), std::min(gebied[1], punt->lat),
                  std::max(gebied[2], punt->lon), std::max(gebied[3], punt->lat)};
    }
    return gebied;
}

bool TOpenAanroep::PersonenPubliceren() {
    return Model().Logic(kInstellingPersonen) == "T";
}

std::string TOpenAanroep::Tegels() {
    return Trim(Model().Tekst(kInstellingTegels));
}

std::string TOpenAanroep::TegelsBron() {
    return Trim(Model().Tekst(kInstellingTegelsBron));
}

int TOpenAanroep::MaxAge() {
    const std::optional<double> seconden = Model().Getal(kInstellingMaxAge);
    // Written as a negated >= so that NaN, which fails any comparison, also takes the default. The
    // cast below drops a fraction: 59.9 becomes 59.
    if (!seconden || !(*seconden >= 0) || *seconden > kMaxMaxAge) return kStandaardMaxAge;
    return static_cast<int>(*seconden);
}

TOpenContact TOpenAanroep::Contact() {
    return {Trim(Model().Tekst(kInstellingContactNaam)),
            Trim(Model().Tekst(kInstellingContactEmail)),
            Trim(Model().Tekst(kInstellingContactUrl))};
}

std::string TOpenAanroep::Licentie() {
    const std::string licentie = Trim(Model().Tekst(kInstellingLicentie));
    return licentie.empty() ? std::string(kStandaardLicentie) : licentie;
}

}  // namespace zr::open
