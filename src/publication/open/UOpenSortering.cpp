/*
 * Reads the query parameters that shape an items answer and applies them to the selection.
 * LeesItemsKeuze parses format, sort keys, property filters and property names before any item is
 * touched, so a bad value fails early. Orden then filters and sorts the list in place, Pagina cuts
 * a window from it, and ItemFeature writes one item in the chosen format with the chosen
 * properties. Queryables describes the filters as a JSON Schema, so a change to what the filters
 * accept has to be made there as well.
 */
#include "publication/open/UOpenSortering.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "data/UCategorie.h"
#include "data/UModule.h"
#include "platform/text/AsciiCase.h"
#include "publication/open/UOpenJsonFg.h"

namespace zr::open {

namespace {

using json = nlohmann::ordered_json;

struct TSorteerNaam {
    std::string_view naam;
    TSorteerVeld veld;
};

constexpr TSorteerNaam kSorteerNamen[] = {
    {"datum", TSorteerVeld::Datum},
    {"module", TSorteerVeld::Module},
    {"categorie", TSorteerVeld::Categorie},
};

// Empty parts are kept: "a,,b" gives three parts and an empty text gives one empty part.
// LeesSortby and LeesProperties rely on this to refuse stray commas, as an empty part matches no
// known name. The parts are views into `tekst` and live no longer than it does.
std::vector<std::string_view> Delen(std::string_view tekst) {
    std::vector<std::string_view> delen;
    while (true) {
        const std::size_t komma = tekst.find(',');
        delen.push_back(tekst.substr(0, komma));
        if (komma == std::string_view::npos) return delen;
        tekst.remove_prefix(komma + 1);
    }
}

// Compares the items on one key: negative, zero or positive, ascending.
int Vergelijk(const TItem& a, const TItem& b, TSorteerVeld veld) {
    // Uses nothing but <, so the same lambda serves the day numbers and the texts.
    const auto teken = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (veld) {
        case TSorteerVeld::Datum:
            // A case without any date sorts first ascending, as 0 is its date.
            // By the day the items show: the time of day a date column may hold is not published.
            return teken(std::floor(CategorieDatum(a).days), std::floor(CategorieDatum(b).days));
        case TSorteerVeld::Module:
            return teken(a.verzoek->FVergunning->FModule, b.verzoek->FVergunning->FModule);
        case TSorteerVeld::Categorie:
            // Only the first letter counts: "AV" and "AB" tie here and the next key decides. An
            // item without categories compares as an empty text and comes first ascending.
            return teken(a.categorieen.substr(0, 1), b.categorieen.substr(0, 1));
    }
    return 0;
}

// Applied to the parameter and to the stored postcode alike, so that "1234 ab" and "1234AB"
// compare equal.
std::string ZonderBlanco(std::string_view tekst) {
    std::string uit;
    for (const char c : tekst) {
        if (c != ' ' && c != '\t') uit += c;
    }
    return AsciiUpperCase(uit);
}

// Expects the text as ZonderBlanco leaves it, since small letters and blanks fail. The length is
// tested first because the indexing depends on it; the first digit may not be 0, so "0123AB" is
// refused.
bool IsPostcode(std::string_view postcode) {
    const auto cijfer = [](char c) { return c >= '0' && c <= '9'; };
    const auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
    return postcode.size() == 6 && postcode[0] >= '1' && cijfer(postcode[0]) &&
           cijfer(postcode[1]) && cijfer(postcode[2]) && cijfer(postcode[3]) &&
           letter(postcode[4]) && letter(postcode[5]);
}

}  // namespace

// The order of the parts is the order of precedence: "-datum,module" sorts by descending date and,
// within one day, by ascending module.
std::vector<TSorteerSleutel> LeesSortby(std::string_view tekst) {
    std::vector<TSorteerSleutel> sleutels;
    for (std::string_view deel : Delen(tekst)) {
        TSorteerSleutel sleutel;
        // A blank counts as a plus because LeesQuery decodes '+' to a blank, so an unescaped
        // "+datum" arrives as " datum". One sign is removed at most; "--datum" then fails the name
        // lookup.
        if (!deel.empty() && (deel.front() == '+' || deel.front() == ' ')) {
            deel.remove_prefix(1);
        } else if (!deel.empty() && deel.front() == '-') {
            sleutel.aflopend = true;
            deel.remove_prefix(1);
        }
        const auto naam = std::find_if(std::begin(kSorteerNamen), std::end(kSorteerNamen),
                                       [deel](const TSorteerNaam& n) { return n.naam == deel; });
        if (naam == std::end(kSorteerNamen))
            throw TOngeldigeParameter(
                "sortby: a comma list of datum, module and categorie, each with + or - before it "
                "when wanted");
        sleutel.veld = naam->veld;
        // Compares the field and not the text, so "datum,-datum" is refused too: the second key
        // could never decide anything.
        for (const TSorteerSleutel& eerder : sleutels) {
            if (eerder.veld == sleutel.veld)
                throw TOngeldigeParameter("sortby: " + std::string(deel) + " is named twice");
        }
        sleutels.push_back(sleutel);
    }
    return sleutels;
}

// Without keys the items stay in the order of the selection.
void Sorteer(std::vector<TItem>& items, const std::vector<TSorteerSleutel>& sleutels) {
    if (sleutels.empty()) return;
    std::sort(items.begin(), items.end(), [&sleutels](const TItem& a, const TItem& b) {
        for (const TSorteerSleutel& sleutel : sleutels) {
            const int verschil = Vergelijk(a, b, sleutel.veld);
            // Descending applies to this key alone. The final comparison on module and key stays
            // ascending, also when the keys before it descend.
            if (verschil != 0) return sleutel.aflopend ? verschil > 0 : verschil < 0;
        }
        // One item per module and key: the order is total, whatever order the list came in.
        const TObjBouwverg& x = *a.verzoek->FVergunning;
        const TObjBouwverg& y = *b.verzoek->FVergunning;
        return std::tie(x.FModule, x.FSleutel) < std::tie(y.FModule, y.FSleutel);
    });
}

// An absent parameter leaves its filter unset, which Filter takes as no condition. Values are
// stored already folded, so Filter has to fold the item's side in the same way.
TEigenschapFilters LeesEigenschapFilters(const TQuery& query) {
    TEigenschapFilters filters;
    if (const auto fase = Waarde(query, "fase")) {
        // An empty phase is refused, as it would otherwise select just the cases that have no
        // phase.
        if (fase->empty()) throw TOngeldigeParameter("fase: a phase such as 'aanvraag ontvangen'");
        filters.fase = AsciiLowerCase(*fase);
    }
    if (const auto postcode = Waarde(query, "postcode")) {
        std::string gewoon = ZonderBlanco(*postcode);
        // Tested after blanks and case are evened out, so "1234 ab" is accepted and stored as
        // "1234AB".
        if (!IsPostcode(gewoon))
            throw TOngeldigeParameter("postcode: four digits and two letters expected, as 1234AB");
        filters.postcode = std::move(gewoon);
    }
    return filters;
}

void Filter(std::vector<TItem>& items, const TEigenschapFilters& filters) {
    if (!filters.fase && !filters.postcode) return;
    // The predicate returns true for an item to drop, so an item has to meet both filters when
    // both are set. The phase is compared as a whole text, not as a part. The remaining items keep
    // their order.
    std::erase_if(items, [&filters](const TItem& item) {
        if (filters.fase && AsciiLowerCase(item.verzoek->FVergunning->FFase) != *filters.fase)
            return true;
        return filters.postcode &&
               ZonderBlanco(item.verzoek->FPerceeladres->FPostcode) != *filters.postcode;
    });
}

// The names `properties` may ask for. KiesEigenschappen matches them against the keys of the
// written feature, so a property added or renamed there must change here too, or clients cannot
// select it. The views point at string literals and stay valid.
const std::vector<std::string_view>& ItemEigenschappen() {
    static const std::vector<std::string_view> namen = {"module",
                                                        "categorieen",
                                                        "soort",
                                                        "omschrijving",
                                                        "zaaknummer",
                                                        "zaakcode",
                                                        "straat",
                                                        "huisnummer",
                                                        "huisletter",
                                                        "huisnummertoevoeging",
                                                        "huisnummerinfo",
                                                        "postcode",
                                                        "plaats",
                                                        "gemeentecode",
                                                        "gemeentenaam",
                                                        "datum",
                                                        "ontvangstdatum",
                                                        "ontwerpbesluitdatum",
                                                        "besluitdatum",
                                                        "ipmType",
                                                        "fase",
                                                        "status",
                                                        "olonummer",
                                                        "dmscode",
                                                        "inrichting",
                                                        "bezwaarBeroep",
                                                        "url",
                                                        "ipmActiviteiten"};
    return namen;
}

// Returns copies, so the choice does not depend on the query's text staying alive. An empty value
// is refused as an unknown name; an empty choice therefore means that the parameter was absent.
std::vector<std::string> LeesProperties(std::string_view tekst) {
    std::vector<std::string> gekozen;
    for (const std::string_view naam : Delen(tekst)) {
        const auto& namen = ItemEigenschappen();
        if (std::find(namen.begin(), namen.end(), naam) == namen.end())
            throw TOngeldigeParameter(
                "properties: a comma list of the items' property names, such as module,datum");
        if (std::find(gekozen.begin(), gekozen.end(), naam) != gekozen.end())
            throw TOngeldigeParameter("properties: " + std::string(naam) + " is named twice");
        gekozen.emplace_back(naam);
    }
    return gekozen;
}

// Walks the feature's own properties, so the result keeps their order and not that of the request:
// "datum,module" still gives module first if the feature writes it first. A chosen name the
// feature lacks is left out without an error.
void KiesEigenschappen(json& properties, const std::vector<std::string>& gekozen) {
    json gehouden = json::object();
    for (auto& [naam, waarde] : properties.items()) {
        if (std::find(gekozen.begin(), gekozen.end(), naam) != gekozen.end())
            gehouden[naam] = std::move(waarde);
    }
    properties = std::move(gehouden);
}

// The views point into this object's own strings, so they are valid while it lives and its
// properties stay unchanged.
std::vector<std::string_view> TItemsKeuze::Eigenschappen() const {
    return {properties.begin(), properties.end()};
}

TItemsKeuze LeesItemsKeuze(const TQuery& query, std::optional<std::string_view> accept, TCrs crs) {
    TItemsKeuze keuze;
    keuze.formaat = KiesFormaat(Waarde(query, "f"), accept);
    // ItemFeature passes no crs on to JsonFgFeature, so another system would be ignored silently;
    // refusing it tells the client. The format has to be known first, hence KiesFormaat runs
    // before this test.
    if (keuze.formaat == TFormaat::JsonFg && crs != TCrs::Crs84)
        throw TOngeldigeParameter(
            "crs: JSON-FG gives the geometry in CRS84 and the place in the stored system");
    if (const auto sortby = Waarde(query, "sortby")) keuze.sortby = LeesSortby(*sortby);
    keuze.eigen = LeesEigenschapFilters(query);
    if (const auto properties = Waarde(query, "properties"))
        keuze.properties = LeesProperties(*properties);
    return keuze;
}

// Has to run before Pagina, which counts positions in the list as it stands; otherwise dropped
// items would take up places on the page.
void Orden(std::vector<TItem>& items, const TItemsKeuze& keuze) {
    Filter(items, keuze.eigen);
    Sorteer(items, keuze.sortby);
}

// Gives a view, so `items` must outlive it and stay unchanged. Of 25 items, offset 20 with limit
// 10 gives the last 5, and offset 25 gives none. The offset must be 0 or more, since it is cast to
// an unsigned type.
std::span<const TItem> Pagina(const std::vector<TItem>& items, std::int64_t offset, int limit) {
    const auto aantal = static_cast<std::int64_t>(items.size());
    if (offset >= aantal) return {};
    // The sum cannot overflow: the return above has already limited the offset to less than the
    // number of items.
    const auto tot = std::min<std::int64_t>(aantal, offset + limit);
    return std::span<const TItem>(items).subspan(static_cast<std::size_t>(offset),
                                                 static_cast<std::size_t>(tot - offset));
}

json ItemFeature(const TItem& item, const TItemsKeuze& keuze, const THuisnummerRegel& huisnummers,
                 std::string_view collectie, TCrs crs, const TCrsProjectie& projectie,
                 bool opslagRd) {
    json feature = keuze.formaat == TFormaat::JsonFg
                       ? JsonFgFeature(item, huisnummers, collectie, projectie, opslagRd)
                       : Feature(item, huisnummers, collectie, crs, projectie);
    // No chosen names means all properties stay. Only the "properties" member is trimmed; the rest
    // of the feature is left as written.
    if (!keuze.properties.empty()) KiesEigenschappen(feature["properties"], keuze.properties);
    return feature;
}

json Queryables(std::string_view collectie) {
    json modules = json::array();
    // Wrapped in a string because the JSON library would store a bare char as a number.
    for (const char letter : ModuleLetters()) modules.push_back(std::string(1, letter));
    json categorieen = json::array();
    for (const char letter : CategorieLetters()) categorieen.push_back(std::string(1, letter));
    json properties = json::object();
    properties["module"] = {{"title", "Module"},
                            {"description",
                             "De module van de zaak; als parameter ook een kommalijst, "
                             "bijvoorbeeld module=B,W."},
                            {"type", "string"},
                            {"enum", std::move(modules)}};
    properties["categorie"] = {
        {"title", "Categorie"},
        {"description",
         "Een categorie waaronder de lijst de zaak geeft (de eigenschap categorieen); als "
         "parameter ook een kommalijst, bijvoorbeeld categorie=A,V."},
        {"type", "string"},
        {"enum", std::move(categorieen)}};
    properties["fase"] = {
        {"title", "Fase"},
        {"description",
         "De fase van de zaak, zoals 'aanvraag ontvangen' of 'vergunning verleend'; hoofdletters "
         "tellen niet."},
        {"type", "string"}};
    // The pattern describes the spelling after ZonderBlanco and matches what IsPostcode accepts;
    // the parameter itself may also hold blanks and small letters, which is why the description
    // mentions them.
    properties["postcode"] = {
        {"title", "Postcode"},
        {"description",
         "De postcode van het object, geschreven 1234AB; spaties en hoofdletters tellen niet."},
        {"type", "string"},
        {"pattern", "^[1-9][0-9]{3}[A-Z]{2}$"}};
    return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
            {"$id", std::string(collectie) + "/queryables"},
            {"type", "object"},
            {"title", "Bekendmakingen"},
            {"description", "De eigenschappen waarop de bekendmakingen te filteren zijn."},
            {"properties", std::move(properties)},
            {"additionalProperties", false}};
}

}  // namespace zr::open
