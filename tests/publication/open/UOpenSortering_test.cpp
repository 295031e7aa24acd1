/*
 * Orders items, filters them and trims a feature to chosen properties. Each request text is first
 * read by LeesSortby, LeesEigenschapFilters or LeesProperties, which throw TOngeldigeParameter;
 * the result then goes to Sorteer, Filter or KiesEigenschappen, which change their first argument
 * in place. MaakItem and Voorbeeld build the items, and Ids reduces a list to its feature ids so
 * that orders compare as plain texts. The last two tests hold the published names against a
 * feature as it is written and against the service's own handling of parameters.
 */
#include "publication/open/UOpenSortering.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/DateTime.h"
#include "publication/open/UOpenDienst.h"

namespace zr::open {
namespace {

using nlohmann::ordered_json;

// An accepted sortby gives at least one key, which leaves the empty vector free to mark a refusal.
// The bool of a key is true for descending.
struct SortbyGeval {
    const char* tekst;
    std::vector<TSorteerSleutel> verwacht;  // empty: refused
};

TEST(OpenSortering, ReadsSortby) {
    using enum TSorteerVeld;
    // Names are matched by case and in full. A field may be given once, so "datum,-datum" is
    // refused even though the directions differ.
    const SortbyGeval gevallen[] = {
        {"datum", {{Datum, false}}},
        {"+datum", {{Datum, false}}},
        {" datum", {{Datum, false}}},  // an unencoded '+' arrives as a blank
        {"-datum", {{Datum, true}}},
        {"module,-categorie", {{Module, false}, {Categorie, true}}},
        {"-categorie,+datum,module", {{Categorie, true}, {Datum, false}, {Module, false}}},
        {"", {}},
        {"datum,", {}},
        {"Datum", {}},
        {"--datum", {}},
        {"datum,-datum", {}},
        {"zaaknummer", {}},
        {"categorieen", {}},
    };
    for (const SortbyGeval& geval : gevallen) {
        SCOPED_TRACE(geval.tekst);
        if (geval.verwacht.empty()) {
            EXPECT_THROW(LeesSortby(geval.tekst), TOngeldigeParameter);
        } else {
            EXPECT_EQ(LeesSortby(geval.tekst), geval.verwacht);
        }
    }
}

// An item as the selection groups it: module, key, its categories, the date of each kind, the
// phase and the postcode.
TItem MaakItem(const char* module, long long sleutel, const char* categorieen,
               std::optional<DateTime> ontvangst, std::optional<DateTime> besluit,
               const char* fase = "", const char* postcode = "") {
    TItem item;
    item.verzoek = std::make_unique<TObjPublicatieVerzoek>();
    TObjBouwverg& zaak = *item.verzoek->FVergunning;
    zaak.FModule = module;
    zaak.FSleutel = sleutel;
    // The first letter becomes the case's own category, so categorieen must hold at least one
    // letter.
    zaak.FCategorie = std::string(1, categorieen[0]);
    // A date that is not given leaves its field as it was constructed, which is how H-2 below
    // comes to have no date.
    if (ontvangst) zaak.FOntvangstdatum = *ontvangst;
    if (besluit) zaak.FBesluitdatum = *besluit;
    zaak.FFase = fase;
    item.verzoek->FPerceeladres->FPostcode = postcode;
    item.categorieen = categorieen;
    return item;
}

// The result is dereferenced unchecked, so dag must be a day of December, 1 to 31.
DateTime Dag(int dag) {
    return *EncodeDate(2026, 12, dag);
}

// Every call builds a new list, so each case starts from the same order.
std::vector<TItem> Voorbeeld() {
    std::vector<TItem> items;
    // In the list's order. W-7 is listed first under V (decided the 3rd), then under A (received
    // the 1st): it sorts by its decision, the date of its first place.
    items.push_back(MaakItem("W", 7, "VA", Dag(1), Dag(3)));
    items.push_back(MaakItem("B", 9, "A", Dag(2), std::nullopt));
    // Decided on the same day as W-7 but at 15:30. If the time counted, an ascending "datum" would
    // put W-7 first; because only the day does, they tie and B-4 leads by its module.
    items.push_back(MaakItem("B", 4, "V", Dag(1), EncodeDateTime(2026, 12, 3, 15, 30, 0)));
    items.push_back(MaakItem("H", 2, "A", std::nullopt, std::nullopt));  // no date at all
    items.push_back(MaakItem("O", 5, "P", Dag(2), std::nullopt));
    return items;
}

std::vector<std::string> Ids(const std::vector<TItem>& items) {
    std::vector<std::string> ids;
    for (const TItem& item : items) ids.push_back(FeatureId(*item.verzoek->FVergunning));
    return ids;
}

TEST(OpenSortering, SortsByTheGivenKeysThenModuleAndKey) {
    // Traced for "datum": H-2 has no date and comes first, B-9 and O-5 share the 2nd, B-4 and W-7
    // the 3rd. Under "-datum" the days turn round and H-2 goes last, but ties still run upwards by
    // module and key, so B-4 stays ahead of W-7.
    const struct {
        const char* sortby;
        std::vector<std::string> verwacht;
    } gevallen[] = {
        {"", {"W-7", "B-9", "B-4", "H-2", "O-5"}},  // the list's order
        // Equal days sort by module and key; a time of day does not count.
        {"datum", {"H-2", "B-9", "O-5", "B-4", "W-7"}},
        {"-datum", {"B-4", "W-7", "B-9", "O-5", "H-2"}},
        {"module", {"B-4", "B-9", "H-2", "O-5", "W-7"}},
        {"-module,datum", {"W-7", "O-5", "H-2", "B-9", "B-4"}},
        // By the first category: W-7 is a V first.
        {"categorie", {"B-9", "H-2", "O-5", "B-4", "W-7"}},
        {"-categorie,-datum", {"B-4", "W-7", "O-5", "B-9", "H-2"}},
    };
    for (const auto& geval : gevallen) {
        SCOPED_TRACE(geval.sortby);
        std::vector<TItem> items = Voorbeeld();
        // LeesSortby refuses an empty text, so "" stands here for a request without sortby: no
        // keys, and the items keep the list's order.
        Sorteer(items, *geval.sortby ? LeesSortby(geval.sortby) : std::vector<TSorteerSleutel>{});
        EXPECT_EQ(Ids(items), geval.verwacht);
    }
}

// No two items share both module and key, so these settle every tie and leave one possible order,
// whichever way the items came in.
TEST(OpenSortering, ASortedOrderDoesNotDependOnTheListsOrder) {
    std::vector<TItem> vooruit = Voorbeeld();
    std::vector<TItem> achteruit = Voorbeeld();
    std::reverse(achteruit.begin(), achteruit.end());
    for (const char* sortby : {"datum", "module", "categorie", "-datum,categorie"}) {
        SCOPED_TRACE(sortby);
        Sorteer(vooruit, LeesSortby(sortby));
        Sorteer(achteruit, LeesSortby(sortby));
        EXPECT_EQ(Ids(vooruit), Ids(achteruit));
    }
}

TEST(OpenSortering, FiltersByPhaseAndPostcode) {
    // A function rather than a list, because Filter removes items in place and each case needs all
    // four again.
    const auto items = [] {
        std::vector<TItem> items;
        items.push_back(
            MaakItem("B", 1, "A", Dag(1), std::nullopt, "aanvraag ontvangen", "1234 AB"));
        items.push_back(MaakItem("B", 2, "V", Dag(1), Dag(2), "vergunning verleend", "1234 AB"));
        items.push_back(
            MaakItem("W", 3, "A", Dag(1), std::nullopt, "aanvraag ontvangen", "5678CD"));
        items.push_back(MaakItem("W", 4, "A", Dag(1), std::nullopt, "aanvraag ontvangen", ""));
        return items;
    };
    // Postcodes compare without blanks or case, so a stored "1234 AB" matches "1234ab". A phase
    // must match in full apart from case, so "vergunning" finds nothing. Two filters must both
    // hold, which leaves only B-1 in the last row. A valid postcode that no item has gives an
    // empty list, not a refusal.
    const struct {
        TQuery query;
        std::vector<std::string> verwacht;
    } gevallen[] = {
        {{}, {"B-1", "B-2", "W-3", "W-4"}},
        {{{"postcode", "1234AB"}}, {"B-1", "B-2"}},
        {{{"postcode", "1234 ab"}}, {"B-1", "B-2"}},
        {{{"postcode", " 5678 c d "}}, {"W-3"}},
        {{{"postcode", "9999ZZ"}}, {}},
        {{{"fase", "aanvraag ontvangen"}}, {"B-1", "W-3", "W-4"}},
        {{{"fase", "Vergunning Verleend"}}, {"B-2"}},
        {{{"fase", "vergunning"}}, {}},
        {{{"fase", "aanvraag ontvangen"}, {"postcode", "1234AB"}}, {"B-1"}},
    };
    for (const auto& geval : gevallen) {
        SCOPED_TRACE(geval.query.empty() ? "none" : geval.query.front().second);
        std::vector<TItem> lijst = items();
        Filter(lijst, LeesEigenschapFilters(geval.query));
        EXPECT_EQ(Ids(lijst), geval.verwacht);
    }
}

TEST(OpenSortering, RefusesFilterValuesThatNameNothing) {
    // A postcode is four digits, the first not zero, and two letters. An empty value is refused
    // rather than read as no filter.
    for (const TQuery& query : std::vector<TQuery>{{{"postcode", "1234"}},
                                                   {{"postcode", "0123AB"}},
                                                   {{"postcode", "1234ABC"}},
                                                   {{"postcode", "12345B"}},
                                                   {{"postcode", ""}},
                                                   {{"fase", ""}}}) {
        SCOPED_TRACE(query.front().first + "=" + query.front().second);
        EXPECT_THROW(LeesEigenschapFilters(query), TOngeldigeParameter);
    }
}

TEST(OpenSortering, KeepsTheChosenProperties) {
    // The names come back in the order asked. Below, "geometry" and "id" are refused because in
    // GeoJSON they stand beside the properties, not among them.
    EXPECT_EQ(LeesProperties("module,datum"), (std::vector<std::string>{"module", "datum"}));
    for (const char* fout : {"", "module,", "module,module", "Module", "geometry", "id"}) {
        SCOPED_TRACE(fout);
        EXPECT_THROW(LeesProperties(fout), TOngeldigeParameter);
    }
    ordered_json properties = {{"module", "B"}, {"soort", "x"}, {"datum", "2026-12-01"}};
    KiesEigenschappen(properties, {"datum", "module"});
    // In the feature's own order, whatever order they were asked in.
    EXPECT_EQ(properties.dump(), R"({"module":"B","datum":"2026-12-01"})");
}

TEST(OpenSortering, EveryPropertyOfAFeatureCanBeChosen) {
    const TRdWgs84 rd;
    const TCrsProjectie projectie(rd);
    TItem item = MaakItem("W", 1, "A", Dag(1), std::nullopt);
    item.verzoek->FVergunning->FIpmActiviteiten = std::vector<std::string>{"bouwen"};
    const ordered_json feature = Feature(item, {}, "http://host/c", TCrs::Crs84, projectie);
    // The views point into the keys of feature, which has to outlive them.
    std::vector<std::string_view> namen;
    for (const auto& [naam, _] : feature["properties"].items()) namen.push_back(naam);
    // The vectors compare element by element, so ItemEigenschappen must give the names in the
    // order Feature writes them; a property added to one has to go into the other at the same
    // place.
    const std::vector<std::string_view> verwacht = ItemEigenschappen();
    EXPECT_EQ(namen, verwacht);
}

TEST(OpenSortering, QueryablesNameEveryFilterOfTheItems) {
    const ordered_json schema = Queryables("http://host/open/v1/collections/publicaties");
    EXPECT_EQ(schema["$schema"], "https://json-schema.org/draft/2020-12/schema");
    EXPECT_EQ(schema["$id"], "http://host/open/v1/collections/publicaties/queryables");
    EXPECT_EQ(schema["type"], "object");
    EXPECT_EQ(schema["additionalProperties"], false);
    std::vector<std::string> namen;
    for (const auto& [naam, eigenschap] : schema["properties"].items()) {
        namen.push_back(naam);
        EXPECT_EQ(eigenschap["type"], "string") << naam;
        // Each one is a parameter of the items: refused only for its value, never as unknown
        // (without a configuration a request that passes its parameters answers 503).
        TOpenDienst dienst("Zr_Publicatie.so");
        // A value this filter accepts: the first of its enum if it has one, a text shaped like a
        // postcode for postcode, and otherwise free text.
        const std::string waarde = eigenschap.contains("enum")
                                       ? eigenschap["enum"][0].get<std::string>()
                                   : naam == "postcode" ? "1234 ab"
                                                        : "x";
        const TOpenAntwoord goed = dienst.Behandel(
            {"GET", "/open/v1/collections/publicaties/items", naam + "=" + waarde, "", "http://h"});
        EXPECT_EQ(goed.status, 503) << naam << goed.body;
        // An empty value answers 400 and not 503, so parameters are judged before the lack of a
        // configuration is noticed.
        const TOpenAntwoord fout = dienst.Behandel(
            {"GET", "/open/v1/collections/publicaties/items", naam + "=", "", "http://h"});
        EXPECT_EQ(fout.status, 400) << naam;
        EXPECT_EQ(fout.body.find("unknown"), std::string::npos) << fout.body;
    }
    // The order counts too: it is the order in which the schema lists its properties.
    EXPECT_EQ(namen, (std::vector<std::string>{"module", "categorie", "fase", "postcode"}));
}

}  // namespace
}  // namespace zr::open
