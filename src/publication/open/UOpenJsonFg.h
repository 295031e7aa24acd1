#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

#include "publication/open/UOpenItems.h"

namespace zr::open {

// The feature type every item of the collection is, as JSON-FG's featureType names it.
inline constexpr std::string_view kFeatureType = "Bekendmaking";

// The JSON-FG Feature of one item: its GeoJSON feature in CRS84 with `featureType`, `time` (the
// item's date as a day, null without one) and `place`: the location as stored in the Dutch grid,
// null where the installation stores WGS84 (`opslagRd` false), as JSON-FG leaves a WGS84 position
// to `geometry` alone. `collectie` is the absolute URL of the collection.
nlohmann::ordered_json JsonFgFeature(const TItem& item, const THuisnummerRegel& huisnummers,
                                     std::string_view collectie, const TCrsProjectie& projectie,
                                     bool opslagRd);

// Makes a GeoJSON FeatureCollection of JsonFgFeatures a JSON-FG one: `conformsTo`,
// `featureType` and `coordRefSys` (the system of the places) go in after its type.
void MaakJsonFgCollectie(nlohmann::ordered_json& collectie, bool opslagRd);

// The system the places of a JSON-FG answer are in.
TCrs PlaatsCrs(bool opslagRd);

}  // namespace zr::open
