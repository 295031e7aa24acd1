/*
 * Translates between coordinate systems and their URIs, and projects WGS84 positions into those
 * systems. Both lookups walk one table, so a system and its URI cannot drift apart. Projecteer
 * builds on NaarCrs, which answers east before north for each system, and then rounds and puts the
 * axes in the system's own order.
 */
#include "publication/open/UCrs.h"

#include <cmath>
#include <stdexcept>

namespace zr::open {

namespace {

struct TCrsNaam {
    TCrs crs;
    std::string_view uri;
};

// A new TCrs value needs a row here, or CrsUri throws for it. URIs are matched exactly, letter
// case included.
constexpr TCrsNaam kNamen[] = {
    {TCrs::Crs84, "http://www.opengis.net/def/crs/OGC/1.3/CRS84"},
    {TCrs::Rd, "http://www.opengis.net/def/crs/EPSG/0/28992"},
    {TCrs::Etrs89, "http://www.opengis.net/def/crs/EPSG/0/4258"},
    {TCrs::Wgs84, "http://www.opengis.net/def/crs/EPSG/0/4326"},
};

// `schaal` is ten to the number of decimals kept: 4.123456789 with 1e7 becomes 4.1234568.
double Rond(double waarde, double schaal) {
    return std::round(waarde * schaal) / schaal;
}

}  // namespace

std::string_view CrsUri(TCrs crs) {
    for (const TCrsNaam& naam : kNamen) {
        if (naam.crs == crs) return naam.uri;
    }
    throw std::logic_error("a coordinate system without a URI");
}

std::optional<TCrs> CrsVan(std::string_view uri) {
    for (const TCrsNaam& naam : kNamen) {
        if (naam.uri == uri) return naam.crs;
    }
    return std::nullopt;
}

std::string ContentCrs(TCrs crs) {
    return "<" + std::string(CrsUri(crs)) + ">";
}

bool BreedteEerst(TCrs crs) {
    return crs == TCrs::Etrs89 || crs == TCrs::Wgs84;
}

TCrsProjectie::TCrsProjectie(const TRdWgs84& rd)
    : rd_(rd), etrs89_(std::make_unique<TProjTransformatie>("EPSG:4326", "EPSG:4258")) {}

TCrsProjectie::~TCrsProjectie() = default;

std::optional<TOostNoord> TCrsProjectie::NaarCrs(TLengteBreedte positie, TCrs crs) const {
    // No case swaps axes, not even for the latitude-first systems; swapping here would be undone
    // by the swap in Projecteer.
    switch (crs) {
        case TCrs::Crs84:
        case TCrs::Wgs84:
            // One datum, one ellipsoid: EPSG:4326 only names the axes the other way round.
            return TOostNoord{positie.lon, positie.lat};
        case TCrs::Rd: {
            const auto rd = rd_.NaarRd(positie);
            if (!rd) return std::nullopt;
            return TOostNoord{rd->x, rd->y};
        }
        case TCrs::Etrs89: {
            const auto uit = etrs89_->Transformeer(positie.lon, positie.lat, false);
            if (!uit) return std::nullopt;
            return TOostNoord{(*uit)[0], (*uit)[1]};
        }
    }
    return std::nullopt;
}

std::optional<std::array<double, 2>> TCrsProjectie::Projecteer(TLengteBreedte positie,
                                                               TCrs crs) const {
    const auto punt = NaarCrs(positie, crs);
    if (!punt) return std::nullopt;
    // Centimetres: what the grid's coordinates are kept in, and seven decimals of a degree.
    const double schaal = crs == TCrs::Rd ? 1e2 : 1e7;
    const double oost = Rond(punt->oost, schaal);
    const double noord = Rond(punt->noord, schaal);
    if (BreedteEerst(crs)) return std::array<double, 2>{noord, oost};
    return std::array<double, 2>{oost, noord};
}

}  // namespace zr::open
