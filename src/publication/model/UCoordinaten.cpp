/*
 * Reads the corner points of the permitted area once, then converts each address's stored
 * coordinate texts and checks them against that area. Initialiseer must run before the
 * conversions, because it sets both the system letter and the flag that says whether the box
 * counts. ZetPerceeladres then chains the steps for one address: convert both axes, test them
 * together, write the texts back.
 */
#include "publication/model/UCoordinaten.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include "data/UObjRij.h"
#include "infrastructure/UBexLib.h"

namespace zr {

void TCoordinaten::Initialiseer(TdmZaro& datamodule, std::string_view stelsel) {
    FStelsel = stelsel;
    FBoxGeladen = LeesBox(datamodule);
}

namespace {

constexpr std::array<std::string_view, 4> kHoekItems{"XCOORDINAATZW", "YCOORDINAATZW",
                                                     "XCOORDINAATNO", "YCOORDINAATNO"};

bool IsHoekItem(const std::string& item) {
    return std::find(kHoekItems.begin(), kHoekItems.end(), item) != kHoekItems.end();
}

}  // namespace

bool TCoordinaten::LeesBox(TdmZaro& datamodule) {
    // With kept settings no query is run; both routes end in LeesHoeken, which only needs a row
    // count and a way to find an item.
    if (TBewaardeSectie* const bewaard = datamodule.Instellingen(kPublicatieSectie)) {
        std::size_t aantal = 0;
        for (bool rij = bewaard->Eerste(); rij; rij = bewaard->Volgende())
            aantal += IsHoekItem(bewaard->Item());
        return LeesHoeken(aantal, [bewaard](std::string_view item) -> const db::Dataset* {
            return bewaard->Zoek(item) ? &bewaard->Rij() : nullptr;
        });
    }
    db::Dataset& dataset = datamodule.TblTbWorker;
    const rij::Sluiter sluiter(dataset);
    dataset.Open(
        "select DVSECTIE, DVITEM, DFNUMBER2 from TBINITIALISATIE where upper(DvSectie) = :sectie "
        "and ( upper(DVITEM) = :xzw or  upper(DVITEM) = :yzw or  upper(DVITEM) = :xno or  "
        "upper(DVITEM) = :yno)",
        {{"sectie", UpperCase(kPublicatieSectie)},
         {"xzw", std::string(kHoekItems[0])},
         {"yzw", std::string(kHoekItems[1])},
         {"xno", std::string(kHoekItems[2])},
         {"yno", std::string(kHoekItems[3])}});
    return LeesHoeken(dataset.RecordCount(),
                      [&dataset](std::string_view item) -> const db::Dataset* {
                          // Starts from the first row for each item, because the query has no
                          // fixed row order.
                          for (dataset.First(); !dataset.Eof(); dataset.Next()) {
                              if (SameText(rij::Tekst(dataset, "DVITEM"), item)) return &dataset;
                          }
                          return nullptr;
                      });
}

// The count alone is not enough: with one edge stored twice and another missing there are still
// four rows, and then the lookup of the missing edge makes this return false. Edges assigned
// before that keep their values, but stay unused while FBoxGeladen is false.
bool TCoordinaten::LeesHoeken(std::size_t hoekrijen, const HoekZoeker& zoek) {
    // Exactly one row per edge: a doubled edge leaves the box unloaded.
    if (hoekrijen != kHoekItems.size()) return false;
    const struct {
        std::string_view item;
        double* veld;
    } hoeken[] = {{"XCOORDINAATZW", &FXZW},
                  {"XCOORDINAATNO", &FXNO},
                  {"YCOORDINAATZW", &FYZW},
                  {"YCOORDINAATNO", &FYNO}};
    for (const auto& hoek : hoeken) {
        const db::Dataset* const rij = zoek(hoek.item);
        if (rij == nullptr) {
            *hoek.veld = 0;
            return false;
        }
        *hoek.veld = rij->FieldByName("DFNUMBER2").AsFloat();
    }
    return true;
}

double TCoordinaten::Converteer(std::string_view tekst, std::string_view as) const {
    long long waarde = 0;
    // Text beyond the 32-bit range, such as 2147483648, becomes 0 here, which keeps the casts
    // below from losing digits.
    if (!TryStrToInt(tekst, waarde) || waarde < std::numeric_limits<std::int32_t>::min() ||
        waarde > std::numeric_limits<std::int32_t>::max()) {
        waarde = 0;
    }
    // Grid values are whole metres already and need no scaling; 121000 stays 121000.
    if (waarde == 0 || FStelsel == kStelselRd) return static_cast<double>(waarde);
    if (as == "X") return SchaalX(static_cast<std::int32_t>(waarde));
    if (as == "Y") return SchaalY(static_cast<std::int32_t>(waarde));
    return 0;
}

namespace {

// Multiplies by ten until the magnitude reaches `grens`, then divides by `deler`. Works in 64
// bits, so even the most negative 32-bit value ends the loop.
double Schaal(std::int32_t waarde, long long grens, double deler) {
    long long v = waarde;
    if (v == 0) return 0;
    while (std::llabs(v) < grens) v *= 10;
    return static_cast<double>(v) / deler;
}

}  // namespace

// For example 489 grows to 4890000 and gives 4.89, while 4895168 has reached the limit already and
// gives 4.895168. Trailing zeros lost in storage therefore do not matter.
double TCoordinaten::SchaalX(std::int32_t waarde) {
    return Schaal(waarde, 1000000, 1000000.0);
}

// The limit is ten times the divisor, which leaves two digits before the point: 5237 grows to
// 523700000 and gives 52.37.
double TCoordinaten::SchaalY(std::int32_t waarde) {
    return Schaal(waarde, 100000000, 10000000.0);
}

bool TCoordinaten::BinnenBox(double x, double y) const {
    if (!FBoxGeladen) return true;
    return !(FXZW > x || x > FXNO || FYZW > y || y > FYNO);
}

void TCoordinaten::ZetPerceeladres(TObjPerceeladres& perceeladres) const {
    double x = Converteer(perceeladres.FXCoordinaat, "X");
    double y = Converteer(perceeladres.FYCoordinaat, "Y");
    // The axes are judged as a pair, so one that is unreadable and became 0 also costs the other
    // its value when 0 lies outside the box. Without a loaded box only the coordinate that is 0 is
    // emptied.
    if (!BinnenBox(x, y)) {
        x = 0;
        y = 0;
    }
    perceeladres.FXCoordinaat = FloatToStrSep(x, '.');
    perceeladres.FYCoordinaat = FloatToStrSep(y, '.');
    if (perceeladres.FXCoordinaat == "0") perceeladres.FXCoordinaat.clear();
    if (perceeladres.FYCoordinaat == "0") perceeladres.FYCoordinaat.clear();
}

}  // namespace zr
