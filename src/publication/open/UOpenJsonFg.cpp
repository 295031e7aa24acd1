/*
 * Extends the GeoJSON features and collection with the JSON-FG members. Both functions rebuild the
 * object they get, because ordered_json writes its members in insertion order and the new ones
 * belong in the middle. The feature's place and the collection's coordRefSys both depend on
 * opslagRd, so one answer needs the same value in both calls.
 */
#include "publication/open/UOpenJsonFg.h"

#include <utility>

namespace zr::open {

namespace {

using json = nlohmann::ordered_json;

json ConformsTo() {
    return json::array({"http://www.opengis.net/spec/json-fg-1/0.2/conf/core",
                        "http://www.opengis.net/spec/json-fg-1/0.2/conf/types-schemas"});
}

// `feature`'s members with `extra` put in before its geometry, in JSON-FG's usual order.
json VoorGeometrie(json feature, json extra) {
    // The new members hang on finding "geometry", which Feature sets even when it is null.
    json uit = json::object();
    for (auto& [naam, waarde] : feature.items()) {
        if (naam == "geometry") {
            for (auto& [extraNaam, extraWaarde] : extra.items())
                uit[extraNaam] = std::move(extraWaarde);
        }
        uit[naam] = std::move(waarde);
    }
    return uit;
}

}  // namespace

TCrs PlaatsCrs(bool opslagRd) {
    return opslagRd ? TCrs::Rd : TCrs::Crs84;
}

json JsonFgFeature(const TItem& item, const THuisnummerRegel& huisnummers,
                   std::string_view collectie, const TCrsProjectie& projectie, bool opslagRd) {
    // Stays in CRS84 whatever the place is in.
    json feature = Feature(item, huisnummers, collectie, TCrs::Crs84, projectie);
    json plaats = nullptr;
    // A place only where a geometry is: the stored point of a location the rules did not drop.
    if (opslagRd && item.positie) {
        // item.positie is tested first because coordinates can be readable and still fail to
        // project; place is then null along with the geometry.
        if (const auto punt = OpgeslagenPunt(*item.verzoek->FPerceeladres))
            plaats = {{"type", "Point"}, {"coordinates", json::array({(*punt)[0], (*punt)[1]})}};
    }
    const json datum = IsoDatum(CategorieDatum(item));
    json extra = json::object();
    extra["featureType"] = kFeatureType;
    extra["time"] = datum.is_null() ? json(nullptr) : json{{"date", datum}};
    extra["place"] = std::move(plaats);
    return VoorGeometrie(std::move(feature), std::move(extra));
}

// Inserts after "type"; a collection without that member would come out unchanged.
void MaakJsonFgCollectie(json& collectie, bool opslagRd) {
    json uit = json::object();
    for (auto& [naam, waarde] : collectie.items()) {
        uit[naam] = std::move(waarde);
        if (naam == "type") {
            uit["conformsTo"] = ConformsTo();
            uit["featureType"] = kFeatureType;
            uit["coordRefSys"] = CrsUri(PlaatsCrs(opslagRd));
        }
    }
    collectie = std::move(uit);
}

}  // namespace zr::open
