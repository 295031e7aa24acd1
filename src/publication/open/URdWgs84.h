#pragma once

#include <array>
#include <memory>
#include <optional>

namespace zr::open {

// A position in WGS84 degrees, longitude first as GeoJSON writes it.
struct TLengteBreedte {
    double lon = 0;
    double lat = 0;
};

// A position in the Dutch national grid (EPSG:28992), metres.
struct TRdPunt {
    double x = 0;
    double y = 0;
};

// One transformation of PROJ between two systems, longitude (or easting) first on both sides
// whatever the systems' own axis order, on PROJ's local database and grids only: a request never
// waits on the network. Not shared between threads.
class TProjTransformatie {
  public:
    // Throws std::runtime_error naming both systems when PROJ cannot build it (no proj.db).
    TProjTransformatie(const char* van, const char* naar);
    ~TProjTransformatie();
    TProjTransformatie(const TProjTransformatie&) = delete;
    TProjTransformatie& operator=(const TProjTransformatie&) = delete;

    // The point transformed forward (van to naar) or back; empty when PROJ cannot place it.
    std::optional<std::array<double, 2>> Transformeer(double x, double y, bool terug) const;

  private:
    struct Proj;
    std::unique_ptr<Proj> proj_;
};

// Projects between the Dutch national grid and WGS84 with PROJ. Without the RDNAPTRANS
// correction grid installed PROJ applies the EPSG Helmert transformation (about 1 m); with the
// grid it uses it. One object per call and thread: PROJ objects are not shared between threads.
class TRdWgs84 {
  public:
    // Throws std::runtime_error when PROJ cannot build the transformation (no proj.db).
    TRdWgs84();
    ~TRdWgs84();
    TRdWgs84(const TRdWgs84&) = delete;
    TRdWgs84& operator=(const TRdWgs84&) = delete;

    // Empty when PROJ cannot place the point (far outside the grid's reach).
    std::optional<TLengteBreedte> NaarWgs84(TRdPunt rd) const;
    std::optional<TRdPunt> NaarRd(TLengteBreedte wgs84) const;

  private:
    TProjTransformatie transformatie_;
};

}  // namespace zr::open
