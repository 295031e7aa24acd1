/*
 * Reads where a permit case lies. Lees takes the address and cadastral columns from the case row,
 * then uses the row's parcel key to look up coordinates, outline and municipality. Each lookup
 * tries the read-ahead first and queries through FQuery only for a key that was not read
 * beforehand. Which column holds the key, and what a NULL in it means, depends on the module
 * descriptor.
 */
#include "data/UObjPerceeladres.h"

#include <array>
#include <cstddef>

#include "data/UModule.h"
#include "data/UObjRij.h"
#include "data/UObjVooraf.h"
#include "infrastructure/UBexLib.h"

namespace zr {

TObjPerceeladres::TObjPerceeladres() : FModuleInfo(&Modules().front()) {}

void TObjPerceeladres::Lees(const db::Dataset& dataset) {
    LeesAdres(dataset);
    const db::Field sleutel = dataset.FieldByName(FModuleInfo->perceelKolom);
    // This test precedes the general NULL case below, which would otherwise leave these modules
    // without the location stored under key 0.
    if (sleutel.IsNull() && FModuleInfo->perceelNullIsNul) {
        LeesLokatie(0);
        return;
    }
    // A case without a parcel address is shown without a location instead of failing the whole
    // answer: there is nothing to look up.
    if (sleutel.IsNull()) {
        // Clearing matters when the object is reused: the location of the previous row would
        // otherwise stay beside the new address.
        FXCoordinaat.clear();
        FYCoordinaat.clear();
        FPolygoon.clear();
        FGemeenteId.clear();
        FGemeenteNaam.clear();
        return;
    }
    LeesLokatie(sleutel.AsInteger());
}

void TObjPerceeladres::LeesAdres(const db::Dataset& dataset) {
    FStraat = rij::Tekst(dataset, "DVOBJSTRAAT");
    FHuisnummer = rij::Tekst(dataset, "DVOBJHUISNUMMER");
    FHuisnrToevoeging = rij::Tekst(dataset, "DVOBJHUISNRTOEVOEG");
    FHuisletter = rij::Tekst(dataset, "DVOBJHUISLETTER");
    FHuisnrInfo = rij::Tekst(dataset, "DVOBJHUISNRINFO");
    ZetPostcode(rij::Tekst(dataset, "DVOBJPOSTCODE"));
    FPlaats = rij::Tekst(dataset, "DVOBJPLAATS");
    FSectie = rij::Tekst(dataset, "DVSECTIE");
    FPerceelnummer = rij::Tekst(dataset, "DVPERCEELNUMMER");
    FIdentificatiecode = rij::Tekst(dataset, "DVIDENTIFICATIECODE");
    FKadGemeente = rij::Tekst(dataset, "DVDEFKADGEM");
}

void TObjPerceeladres::LeesLokatie(long long sleutel) {
    LeesCoordinaten(sleutel, FXCoordinaat, FYCoordinaat, FPolygoon);
    LeesGemeente(sleutel);
}

void TObjPerceeladres::LeesCoordinaten(long long sleutel, std::string& x, std::string& y,
                                       std::string& polygoon) {
    // Declared outside the if because gevonden may point into it until the values have been
    // copied.
    TVooraf eigen;
    const auto* gevonden = FVooraf != nullptr ? FVooraf->ZoekCoordinaten(sleutel) : nullptr;
    if (gevonden == nullptr) {
        eigen.LeesCoordinaten(*FQuery, {sleutel});
        gevonden = eigen.ZoekCoordinaten(sleutel);
    }
    // A key that was read but has no row gives an empty optional, hence three empty texts.
    const TVooraf::Coordinaten rij = gevonden->value_or(TVooraf::Coordinaten{});
    x = rij.x;
    y = rij.y;
    polygoon = rij.polygoon;
}

void TObjPerceeladres::LeesGemeente(long long sleutel) {
    TVooraf eigen;
    const auto* gevonden = FVooraf != nullptr ? FVooraf->ZoekGemeente(sleutel) : nullptr;
    if (gevonden == nullptr) {
        eigen.LeesGemeenten(*FQuery, {sleutel});
        gevonden = eigen.ZoekGemeente(sleutel);
    }
    const TVooraf::Gemeente rij = gevonden->value_or(TVooraf::Gemeente{});
    FGemeenteId = rij.id;
    FGemeenteNaam = rij.naam;
}

std::string TObjPerceeladres::NormaliseerPostcode(std::string_view postcode) {
    // Byte offsets where the first seven characters start (UTF-8 lead bytes).
    std::array<std::size_t, 7> start{};
    std::size_t tekens = 0;
    for (std::size_t i = 0; i < postcode.size() && tekens < start.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx and start no character, so a two-byte
        // letter counts once and is never cut in half.
        if ((static_cast<unsigned char>(postcode[i]) & 0xC0) != 0x80) start[tekens++] = i;
    }
    // Too short to split, or already split: "1234 ab" has its blank in fifth place and only
    // becomes "1234 AB". The count is tested first, since start[4] is not set for fewer than five
    // characters.
    if (tekens < 5 || postcode[start[4]] == ' ') return UpperCase(postcode);
    // A seventh character and what follows are dropped: "1234abcd" has start[6] = 6 and gives
    // "1234 AB".
    const std::size_t eind = tekens > 6 ? start[6] : postcode.size();
    return UpperCase(postcode.substr(0, start[4])) + ' ' +
           UpperCase(postcode.substr(start[4], eind - start[4]));
}

}  // namespace zr
