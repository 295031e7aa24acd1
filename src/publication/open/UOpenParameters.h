#pragma once

#include <date/date.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "publication/open/UCrs.h"

namespace zr::open {

// A request parameter that cannot be read; its message is the problem's detail for the client.
class TOngeldigeParameter : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

using TDag = date::year_month_day;

// The query of a request: names and values percent-decoded, in request order.
using TQuery = std::vector<std::pair<std::string, std::string>>;

// Splits and decodes "a=1&b=2" ('+' is a blank). Throws TOngeldigeParameter for a broken
// %-escape, a name given twice, or more than kMaxParameters parameters.
TQuery LeesQuery(std::string_view query);
inline constexpr std::size_t kMaxParameters = 32;

// Throws TOngeldigeParameter naming the first parameter of `query` that is not in `bekend`.
void WeigerOnbekend(const TQuery& query, std::initializer_list<std::string_view> bekend);

// The value of `naam`, or nullopt.
std::optional<std::string_view> Waarde(const TQuery& query, std::string_view naam);

// The Europe/Amsterdam calendar day of an RFC 3339 date-time, or the day of a full-date.
// Throws TOngeldigeParameter when `tekst` is neither.
TDag DagVan(std::string_view tekst);
// Today's Europe/Amsterdam day.
TDag Vandaag();
// "yyyy-mm-dd".
std::string DagTekst(TDag dag);

// The `datetime` parameter as list days: an open bound ("..", or empty) is nullopt; one
// instant gives the same day twice. Throws TOngeldigeParameter for an unreadable value or a
// start after the end.
struct TDatumFilter {
    std::optional<TDag> van;
    std::optional<TDag> totMet;
};
TDatumFilter LeesDatetime(std::string_view tekst);

// A bounding box in one of the listed systems, held east and north whatever the system's axis
// order: x is the longitude or easting, y the latitude or northing. A box in degrees whose west
// edge lies east of its east edge crosses the antimeridian.
struct TBbox {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    TCrs crs = TCrs::Crs84;
    bool Bevat(double x, double y) const;  // the edges count as inside
};
// `bbox` (four or six numbers; the heights of six are ignored) in the system the URI `crs`
// names (CRS84 when absent), in that system's axis order: EPSG:4326 and EPSG:4258 give the
// latitudes first. Throws TOngeldigeParameter, also for a system not listed.
TBbox LeesBbox(std::string_view tekst, std::optional<std::string_view> crs);

// `crs`, the system of the answer's coordinates: CRS84 when absent. Throws TOngeldigeParameter
// for a system not listed.
TCrs LeesUitvoerCrs(const TQuery& query);

inline constexpr int kStandaardLimit = 100;
inline constexpr int kMaxLimit = 10000;
inline constexpr std::int64_t kMaxOffset = 1'000'000'000;
// `limit`: 1 or more, larger than kMaxLimit clamped to it.
int LeesLimit(std::string_view tekst);
// `offset`: 0 up to kMaxOffset.
std::int64_t LeesOffset(std::string_view tekst);
// A comma list of letters, each one of `toegestaan` (upper case; small letters are folded):
// the letters once each, in the order of `toegestaan`.
std::string LeesLetters(std::string_view naam, std::string_view tekst, std::string_view toegestaan);
// An integer from `min` to `max`.
int LeesGetal(std::string_view naam, std::string_view tekst, int min, int max);

// A feature id "<module>-<key>" as its module letter (B, O, M, H or W) and key; nothing for any
// other text. Each case has one id: the key as the features write it, so "B-01234" and
// "B-+1234" name no case.
struct TFeatureId {
    char module = 0;
    std::int32_t sleutel = 0;
};
std::optional<TFeatureId> LeesFeatureId(std::string_view id);

// The items and feed filters every selection request shares.
struct TFilters {
    std::optional<TBbox> bbox;
    std::string modules;      // empty: every module the settings publish
    std::string categorieen;  // empty: every published category
};
// Reads bbox, bbox-crs, module and categorie of `query`.
TFilters LeesFilters(const TQuery& query);

}  // namespace zr::open
