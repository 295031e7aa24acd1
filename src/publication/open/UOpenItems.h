#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "publication/model/UObjPublicatieVerzoek.h"
#include "publication/model/UPublicatieRegels.h"
#include "publication/open/UCrs.h"
#include "publication/open/UOpenParameters.h"
#include "publication/open/URdWgs84.h"

namespace zr::open {

// One feature of the items: a case at the place of its first list entry, with every category
// the list gives it under.
struct TItem {
    std::unique_ptr<TObjPublicatieVerzoek> verzoek;  // the case's first entry
    std::string categorieen;                         // in list order, each once
    std::optional<TLengteBreedte> positie;           // WGS84; empty without coordinates
};

// The list's entries as items: the entries of the categories `categorieen` keeps (empty: all),
// one item per module and key, in the order of their first entries. `stelsel` is the system the
// entries' coordinates are in ("W" or "R").
std::vector<TItem> Groepeer(std::vector<std::unique_ptr<TObjPublicatieVerzoek>> verzoeken,
                            std::string_view categorieen, std::string_view stelsel,
                            const TRdWgs84& projectie);

// The WGS84 position of a location whose coordinates the publication rules have converted into
// the system `stelsel` ("W" or "R"); empty without both coordinates.
std::optional<TLengteBreedte> Positie(const TObjPerceeladres& adres, std::string_view stelsel,
                                      const TRdWgs84& projectie);

// The location's coordinates as stored, converted by the publication rules (in the system the
// settings name): x and y; empty without both.
std::optional<std::array<double, 2>> OpgeslagenPunt(const TObjPerceeladres& adres);

// Whether the item lies in the box; an item without coordinates lies in no box.
bool InBox(const TItem& item, const TBbox& box, const TCrsProjectie& projectie);

// "<module>-<key>".
std::string FeatureId(const TObjBouwverg& vergunning);

// A Point at `positie` in `crs`, in that system's axis order; null without one.
nlohmann::ordered_json Geometrie(const std::optional<TLengteBreedte>& positie, TCrs crs,
                                 const TCrsProjectie& projectie);

// The GeoJSON Feature of one item. `collectie` is the absolute URL of the collection.
nlohmann::ordered_json Feature(const TItem& item, const THuisnummerRegel& huisnummers,
                               std::string_view collectie, TCrs crs,
                               const TCrsProjectie& projectie);

// "yyyy-mm-dd", or null for no date.
nlohmann::ordered_json IsoDatum(DateTime datum);

// The date of the item's first category: receipt for A and M, draft decision for P, decision
// for V; the first date the case has when that one is empty; 0 when it has none.
DateTime CategorieDatum(const TItem& item);

}  // namespace zr::open
