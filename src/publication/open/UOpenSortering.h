#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "publication/open/UOpenFormaat.h"
#include "publication/open/UOpenItems.h"
#include "publication/open/UOpenParameters.h"

namespace zr::open {

// What the items can be sorted by: the item's date (that of its first place in the list), its
// module, its first category.
enum class TSorteerVeld { Datum, Module, Categorie };

struct TSorteerSleutel {
    TSorteerVeld veld = TSorteerVeld::Datum;
    bool aflopend = false;
    bool operator==(const TSorteerSleutel&) const = default;
};

// `sortby`: a comma list of the names datum, module and categorie, each with an optional `+`
// (ascending, the default) or `-` before it; a blank stands for `+`, as an unencoded `+` in a
// query is one. Each name at most once. Throws TOngeldigeParameter.
std::vector<TSorteerSleutel> LeesSortby(std::string_view tekst);

// Orders `items` by `sleutels`; equal items keep their order by module and key, so that every
// page of a sorted answer is the same while the data is. No keys: the list's order stays.
void Sorteer(std::vector<TItem>& items, const std::vector<TSorteerSleutel>& sleutels);

// The filters on the items' own properties besides module and category: the case's phase
// (letter case ignored) and the location's postcode (blanks and letter case ignored).
struct TEigenschapFilters {
    std::optional<std::string> fase;      // as folded to lower case
    std::optional<std::string> postcode;  // "1234AB"
};
// Reads `fase` and `postcode` of `query`. Throws TOngeldigeParameter for a postcode that is not
// four digits and two letters, or an empty phase.
TEigenschapFilters LeesEigenschapFilters(const TQuery& query);
// Keeps the items that pass every filter, in their order.
void Filter(std::vector<TItem>& items, const TEigenschapFilters& filters);

// The names of the items' properties, in the order the features write them.
const std::vector<std::string_view>& ItemEigenschappen();
// `properties`: a comma list of the items' property names, each once; the features keep
// those. Throws TOngeldigeParameter for any other name or an empty list.
std::vector<std::string> LeesProperties(std::string_view tekst);
// Removes from `properties` (an object) the members that `gekozen` does not name.
void KiesEigenschappen(nlohmann::ordered_json& properties, const std::vector<std::string>& gekozen);

// The collection's queryables (OGC API – Features Part 3) as a JSON Schema: each property the
// items can be filtered by, each also a query parameter of the items. `collectie` is the
// absolute URL of the collection.
nlohmann::ordered_json Queryables(std::string_view collectie);

// What an items request asks of the selection besides its period, filters and page: the
// format, the order, the property filters and the properties to keep.
struct TItemsKeuze {
    TFormaat formaat = TFormaat::GeoJson;
    std::vector<TSorteerSleutel> sortby;  // empty: the list's order
    TEigenschapFilters eigen;
    std::vector<std::string> properties;  // empty: all
    // `properties` as names, in the order asked.
    std::vector<std::string_view> Eigenschappen() const;
};
// Reads f (or `accept`), sortby, fase, postcode and properties. JSON-FG writes its geometry in
// CRS84 and its place as stored, so with f=jsonfg a `crs` other than CRS84 is refused. Throws
// TOngeldigeParameter.
TItemsKeuze LeesItemsKeuze(const TQuery& query, std::optional<std::string_view> accept, TCrs crs);

// Filters and orders the selection's items as `keuze` asks.
void Orden(std::vector<TItem>& items, const TItemsKeuze& keuze);

// The items from `offset` on, at most `limit`; empty past the end.
std::span<const TItem> Pagina(const std::vector<TItem>& items, std::int64_t offset, int limit);

// One item's feature in the format `keuze` names (GeoJSON or JSON-FG) with the properties it
// keeps. `opslagRd`: the installation stores the Dutch grid.
nlohmann::ordered_json ItemFeature(const TItem& item, const TItemsKeuze& keuze,
                                   const THuisnummerRegel& huisnummers, std::string_view collectie,
                                   TCrs crs, const TCrsProjectie& projectie, bool opslagRd);

}  // namespace zr::open
