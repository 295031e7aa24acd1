/*
 * Wraps one PROJ transformation in a C++ object and builds the conversion between the Dutch grid
 * and WGS84 on it. The constructor makes a private context, asks for the transformation and turns
 * its axes to longitude first; both directions then run through that one object. Failure to build
 * throws, while a point that cannot be placed gives an empty result.
 */
#include "publication/open/URdWgs84.h"

#include <proj.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace zr::open {

namespace {

struct ContextVrijgeven {
    void operator()(PJ_CONTEXT* context) const { proj_context_destroy(context); }
};
struct PjVrijgeven {
    void operator()(PJ* pj) const { proj_destroy(pj); }
};

}  // namespace

// The order counts: members are destroyed in reverse, so the transformation goes before the
// context it was made in.
struct TProjTransformatie::Proj {
    std::unique_ptr<PJ_CONTEXT, ContextVrijgeven> context;
    std::unique_ptr<PJ, PjVrijgeven> transformatie;
};

TProjTransformatie::TProjTransformatie(const char* van, const char* naar)
    : proj_(std::make_unique<Proj>()) {
    proj_->context.reset(proj_context_create());
    if (!proj_->context) throw std::runtime_error("PROJ: no context could be created");
    // Grids come from the local installation only: a request never waits on the network.
    proj_context_set_enable_network(proj_->context.get(), 0);
    // Normalising returns a new object, so this first one needs its own owner and is freed on
    // leaving the constructor.
    std::unique_ptr<PJ, PjVrijgeven> crs(
        proj_create_crs_to_crs(proj_->context.get(), van, naar, nullptr));
    if (!crs) {
        const int fout = proj_context_errno(proj_->context.get());
        throw std::runtime_error(std::string("PROJ: no transformation ") + van + " to " + naar +
                                 ": " + proj_context_errno_string(proj_->context.get(), fout));
    }
    // EPSG:4326 and EPSG:4258 are latitude first; this class is longitude first on both sides.
    proj_->transformatie.reset(proj_normalize_for_visualization(proj_->context.get(), crs.get()));
    if (!proj_->transformatie)
        throw std::runtime_error("PROJ: the axis order cannot be normalised");
}

// Defaulted here because Proj is a complete type only in this file.
TProjTransformatie::~TProjTransformatie() = default;

std::optional<std::array<double, 2>> TProjTransformatie::Transformeer(double x, double y,
                                                                      bool terug) const {
    const PJ_COORD uit =
        proj_trans(proj_->transformatie.get(), terug ? PJ_INV : PJ_FWD, proj_coord(x, y, 0, 0));
    // PROJ marks a failed point with infinite coordinates instead of throwing.
    if (!std::isfinite(uit.xy.x) || !std::isfinite(uit.xy.y)) return std::nullopt;
    return std::array<double, 2>{uit.xy.x, uit.xy.y};
}

TRdWgs84::TRdWgs84() : transformatie_("EPSG:28992", "EPSG:4326") {}

TRdWgs84::~TRdWgs84() = default;

std::optional<TLengteBreedte> TRdWgs84::NaarWgs84(TRdPunt rd) const {
    const auto uit = transformatie_.Transformeer(rd.x, rd.y, false);
    if (!uit) return std::nullopt;
    return TLengteBreedte{(*uit)[0], (*uit)[1]};
}

std::optional<TRdPunt> TRdWgs84::NaarRd(TLengteBreedte wgs84) const {
    const auto uit = transformatie_.Transformeer(wgs84.lon, wgs84.lat, true);
    if (!uit) return std::nullopt;
    return TRdPunt{(*uit)[0], (*uit)[1]};
}

}  // namespace zr::open
