#pragma once

#include <optional>
#include <string_view>

namespace zr::open {

inline constexpr std::string_view kJsonFg = "application/vnd.ogc.fg+json";
inline constexpr std::string_view kCsv = "text/csv";

// The formats the items are written in.
enum class TFormaat { GeoJson, JsonFg, Csv };

// The media type of an answer in `formaat` (CSV with its charset).
std::string_view FormaatType(TFormaat formaat);
// The value of `f` that asks for `formaat`: "json", "jsonfg", "csv".
std::string_view FormaatNaam(TFormaat formaat);

// The format of the items: `f` decides when given (json, jsonfg or csv), else the Accept header's
// most preferred type of the three (application/json and application/geo+json are GeoJSON);
// GeoJSON when neither names one. Throws TOngeldigeParameter for another `f`.
TFormaat KiesFormaat(std::optional<std::string_view> f, std::optional<std::string_view> accept);

}  // namespace zr::open
