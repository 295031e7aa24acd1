#include "publication/open/UCrs.h"

#include <proj.h>

#include <cmath>
#include <stdexcept>

namespace zr::open {

namespace {

struct ContextVrijgeven {
    void operator()(PJ_CONTEXT* context) const { proj_context_destroy(context); }
};
struct PjVrijgeven {
    void operator()(PJ* pj) const { proj_destroy(pj); }
};

struct TCrsNaam {
    TCrs crs;
    std::string_view uri;
};

constexpr TCrsNaam kNamen[] = {
    {TCrs::Crs84, "http://www.opengis.net/def/crs/OGC/1.3/CRS84"},
    {TCrs::Rd, "http://www.opengis.net/def/crs/EPSG/0/28992"},
    {TCrs::Etrs89, "http://www.opengis.net/def/crs/EPSG/0/4258"},
    {TCrs::Wgs84, "http://www.opengis.net/def/crs/EPSG/0/4326"},
};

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

struct TCrsProjectie::Proj {
    std::unique_ptr<PJ_CONTEXT, ContextVrijgeven> context;
    std::unique_ptr<PJ, PjVrijgeven> transformatie;
};

TCrsProjectie::TCrsProjectie(const TRdWgs84& rd) : rd_(rd), etrs89_(std::make_unique<Proj>()) {
    etrs89_->context.reset(proj_context_create());
    if (!etrs89_->context) throw std::runtime_error("PROJ: no context could be created");
    proj_context_set_enable_network(etrs89_->context.get(), 0);
    std::unique_ptr<PJ, PjVrijgeven> crs(
        proj_create_crs_to_crs(etrs89_->context.get(), "EPSG:4326", "EPSG:4258", nullptr));
    if (!crs) {
        const int fout = proj_context_errno(etrs89_->context.get());
        throw std::runtime_error(std::string("PROJ: no transformation EPSG:4326 to EPSG:4258: ") +
                                 proj_context_errno_string(etrs89_->context.get(), fout));
    }
    // Longitude first on both sides, as TLengteBreedte and TOostNoord hold them.
    etrs89_->transformatie.reset(
        proj_normalize_for_visualization(etrs89_->context.get(), crs.get()));
    if (!etrs89_->transformatie)
        throw std::runtime_error("PROJ: the axis order cannot be normalised");
}

TCrsProjectie::~TCrsProjectie() = default;

std::optional<TOostNoord> TCrsProjectie::NaarCrs(TLengteBreedte positie, TCrs crs) const {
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
            const PJ_COORD uit = proj_trans(etrs89_->transformatie.get(), PJ_FWD,
                                            proj_coord(positie.lon, positie.lat, 0, 0));
            if (!std::isfinite(uit.xy.x) || !std::isfinite(uit.xy.y)) return std::nullopt;
            return TOostNoord{uit.xy.x, uit.xy.y};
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
