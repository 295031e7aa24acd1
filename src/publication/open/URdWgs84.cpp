/*
 * Converts points between the Dutch grid and WGS84 through one PROJ transformation that the
 * constructor builds and both methods share. NaarWgs84 runs it forward and NaarRd runs it
 * inversely.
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

// Members are destroyed in reverse order, so the transformation goes before the context it was
// created in. Keep the context first.
struct TRdWgs84::Proj {
    std::unique_ptr<PJ_CONTEXT, ContextVrijgeven> context;
    std::unique_ptr<PJ, PjVrijgeven> transformatie;
};

TRdWgs84::TRdWgs84() : proj_(std::make_unique<Proj>()) {
    proj_->context.reset(proj_context_create());
    if (!proj_->context) throw std::runtime_error("PROJ: no context could be created");
    // Grids come from the local installation only: a request never waits on the network.
    proj_context_set_enable_network(proj_->context.get(), 0);
    // Needed only until the normalised copy exists; that copy is a separate object, and this one
    // is freed when the constructor ends.
    std::unique_ptr<PJ, PjVrijgeven> crs(
        proj_create_crs_to_crs(proj_->context.get(), "EPSG:28992", "EPSG:4326", nullptr));
    if (!crs) {
        const int fout = proj_context_errno(proj_->context.get());
        throw std::runtime_error(std::string("PROJ: no transformation EPSG:28992 to EPSG:4326: ") +
                                 proj_context_errno_string(proj_->context.get(), fout));
    }
    // EPSG:4326 is latitude first; GeoJSON and this class want longitude first.
    proj_->transformatie.reset(proj_normalize_for_visualization(proj_->context.get(), crs.get()));
    if (!proj_->transformatie)
        throw std::runtime_error("PROJ: the axis order cannot be normalised");
}

// Defaulted here because unique_ptr can delete Proj only where its definition is known.
TRdWgs84::~TRdWgs84() = default;

std::optional<TLengteBreedte> TRdWgs84::NaarWgs84(TRdPunt rd) const {
    const PJ_COORD uit =
        proj_trans(proj_->transformatie.get(), PJ_FWD, proj_coord(rd.x, rd.y, 0, 0));
    // PROJ marks a failed conversion with infinite coordinates rather than an exception.
    if (!std::isfinite(uit.xy.x) || !std::isfinite(uit.xy.y)) return std::nullopt;
    return TLengteBreedte{uit.xy.x, uit.xy.y};
}

std::optional<TRdPunt> TRdWgs84::NaarRd(TLengteBreedte wgs84) const {
    // The normalised axis order holds for the inverse direction too, so longitude goes in first.
    const PJ_COORD uit =
        proj_trans(proj_->transformatie.get(), PJ_INV, proj_coord(wgs84.lon, wgs84.lat, 0, 0));
    if (!std::isfinite(uit.xy.x) || !std::isfinite(uit.xy.y)) return std::nullopt;
    return TRdPunt{uit.xy.x, uit.xy.y};
}

}  // namespace zr::open
