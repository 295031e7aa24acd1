#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "publication/open/URdWgs84.h"

namespace zr::open {

// The coordinate systems the open view answers and filters in.
enum class TCrs {
    Crs84,   // WGS84, longitude first: GeoJSON's own and the default
    Rd,      // EPSG:28992, the Dutch national grid (x east, y north, metres)
    Etrs89,  // EPSG:4258, latitude first
    Wgs84,   // EPSG:4326, latitude first
};

// Every system, in the order the collections list them.
inline constexpr std::array<TCrs, 4> kCrsLijst = {TCrs::Crs84, TCrs::Rd, TCrs::Etrs89, TCrs::Wgs84};

// The system's URI as OGC API – Features names it ("http://www.opengis.net/def/crs/...").
std::string_view CrsUri(TCrs crs);
// The system a URI names; nothing for a system not listed.
std::optional<TCrs> CrsVan(std::string_view uri);
// The Content-Crs header value of an answer in `crs`: its URI in angle brackets.
std::string ContentCrs(TCrs crs);
// Whether the system's first axis is the latitude (EPSG:4326 and EPSG:4258, as their registry
// entries define them).
bool BreedteEerst(TCrs crs);

// A position in a system's east and north order: longitude and latitude in degrees, or x and y
// in metres. A writer turns it into the system's own axis order.
struct TOostNoord {
    double oost = 0;
    double noord = 0;
};

// Projects WGS84 positions into each listed system with PROJ, on the transformations PROJ picks
// from its database: the grid's through `rd`, ETRS89 by EPSG's "ETRS89 to WGS 84 (1)". One object
// per call and thread, as PROJ objects are not shared between threads.
class TCrsProjectie {
  public:
    // Borrows `rd` for its lifetime. Throws std::runtime_error when PROJ has no transformation.
    explicit TCrsProjectie(const TRdWgs84& rd);
    ~TCrsProjectie();
    TCrsProjectie(const TCrsProjectie&) = delete;
    TCrsProjectie& operator=(const TCrsProjectie&) = delete;

    // `positie` in `crs`, unrounded; empty when PROJ cannot place it.
    std::optional<TOostNoord> NaarCrs(TLengteBreedte positie, TCrs crs) const;
    // `positie` in `crs` as an answer writes it: in the system's axis order, rounded to a
    // centimetre (seven decimals of a degree, two of a metre); empty when PROJ cannot place it.
    std::optional<std::array<double, 2>> Projecteer(TLengteBreedte positie, TCrs crs) const;
    // The grid's projection it builds on, for positions stored in RD.
    const TRdWgs84& Rd() const { return rd_; }

  private:
    const TRdWgs84& rd_;
    std::unique_ptr<TProjTransformatie> etrs89_;
};

}  // namespace zr::open
