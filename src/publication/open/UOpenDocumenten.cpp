/*
 * Builds the JSON documents in which the API describes itself: the landing page, the conformance
 * list and the description of the one collection. Each function makes a fresh document from its
 * arguments alone, so there is no shared state and no order of calls. Collecties embeds the result
 * of Collectie, which keeps the two descriptions equal. Addresses are made by appending a path to
 * `basis`, so a slash at its end would come out double.
 */
#include "publication/open/UOpenDocumenten.h"

#include "publication/open/UOpenAntwoord.h"
#include "publication/open/UOpenFormaat.h"

namespace zr::open {

namespace {

using json = nlohmann::ordered_json;

// A brace list made up only of pairs that start with a string becomes a JSON object, so these four
// pairs give one object. ordered_json writes its keys in the order given here.
json Link(std::string href, std::string_view rel, std::string_view type, std::string_view title) {
    return {{"href", std::move(href)}, {"rel", rel}, {"type", type}, {"title", title}};
}

// Copies the first part and appends the second, because std::string has no portable operator+ for
// a string_view.
std::string Tekst(std::string_view a, std::string_view b) {
    std::string uit(a);
    uit += b;
    return uit;
}

// Every system the features can be asked in, as OGC API – Features lists them for "crs".
json CrsLijst() {
    // Starts as an array rather than a default json, which would be written as null if nothing
    // were pushed.
    json crs = json::array();
    for (const TCrs systeem : kCrsLijst) crs.push_back(CrsUri(systeem));
    return crs;
}

}  // namespace

json Landingspagina(std::string_view basis) {
    return {
        {"title", "Bekendmakingen van vergunningen"},
        {"description",
         "De vergunningaanvragen, procedures, besluiten en meldingen die de gemeente publiceert, "
         "als OGC API Features, GeoJSON en Atom."},
        {"links",
         json::array(
             {Link(Tekst(basis, "/"), "self", kJson, "Deze pagina"),
              Link(Tekst(basis, "/api"), "service-desc", kOpenApi, "De API-definitie"),
              Link(Tekst(basis, "/api?f=html"), "service-doc", kHtml,
                   "De API-definitie als webpagina"),
              Link(Tekst(basis, "/conformance"), "conformance", kJson,
                   "De OGC API-conformiteitsklassen"),
              Link(Tekst(basis, "/collections"), "data", kJson, "De collecties"),
              Link(Tekst(basis, "/feed"), "alternate", kAtom, "Atom-feed van de laatste 14 dagen"),
              Link(Tekst(basis, "/dcat"), "describedby", kJsonLd,
                   "De catalogusbeschrijving (DCAT-AP-NL)")})}};
}

json Conformance() {
    // The last two literals have no comma between them, so the compiler joins them into one URI; a
    // comma there would announce two classes that do not exist.
    return {{"conformsTo", json::array({
                               "http://www.opengis.net/spec/ogcapi-features-1/1.0/conf/core",
                               "http://www.opengis.net/spec/ogcapi-features-1/1.0/conf/geojson",
                               "http://www.opengis.net/spec/ogcapi-features-1/1.0/conf/oas30",
                               "http://www.opengis.net/spec/ogcapi-features-2/1.0/conf/crs",
                               "http://www.opengis.net/spec/ogcapi-features-3/1.0/conf/queryables",
                               "http://www.opengis.net/spec/ogcapi-features-3/1.0/conf/"
                               "queryables-query-parameters",
                           })}};
}

json Collectie(std::string_view basis, const TCollectieOmvang& omvang) {
    const std::string pad = Tekst(Tekst(basis, "/collections/"), kCollectie);
    // The interval is [first day, null], where null leaves that side open; without a configured
    // first day both sides are null. json::array is needed: in a nested brace list, a string
    // followed by a value can be taken for a key and its value.
    json interval = json::array(
        {omvang.eersteDag ? json(DagTekst(*omvang.eersteDag) + "T00:00:00Z") : json(nullptr),
         nullptr});
    // The extent is always given in Crs84, whatever storageCrs says, so `gebied` must hold
    // longitude and latitude even when the data is stored in Rd. The bbox is a list of boxes,
    // hence the double array: kNederland becomes [[3.2, 50.7, 7.3, 53.7]].
    return {
        {"id", kCollectie},
        {"title", "Bekendmakingen"},
        {"description",
         "Eén feature per zaak en periode: aanvragen (A), besluiten en ingetrokken aanvragen (V), "
         "procedures en ontwerpbesluiten (P) en meldingen (M) van de modules bouw/sloop (B), "
         "overig (O), milieu (M), horeca (H) en omgeving (W)."},
        {"itemType", "feature"},
        {"crs", CrsLijst()},
        {"storageCrs", CrsUri(omvang.opslagRd ? TCrs::Rd : TCrs::Crs84)},
        {"extent",
         {{"spatial",
           {{"bbox", json::array({json::array({omvang.gebied[0], omvang.gebied[1], omvang.gebied[2],
                                               omvang.gebied[3]})})},
            {"crs", CrsUri(TCrs::Crs84)}}},
          {"temporal",
           {{"interval", json::array({interval})},
            {"trs", "http://www.opengis.net/def/uom/ISO-8601/0/Gregorian"}}}}},
        {"links",
         json::array(
             {Link(pad, "self", kJson, "Deze collectie"),
              Link(pad + "/items", "items", kGeoJson, "De bekendmakingen"),
              Link(pad + "/items?f=jsonfg", "items", kJsonFg, "De bekendmakingen als JSON-FG"),
              Link(pad + "/items?f=csv", "items", kCsv, "De bekendmakingen als CSV"),
              Link(pad + "/queryables", "http://www.opengis.net/def/rel/ogc/1.0/queryables",
                   kSchemaJson, "De eigenschappen om op te filteren"),
              Link(Tekst(basis, "/feed"), "alternate", kAtom,
                   "Atom-feed van de laatste 14 dagen")})}};
}

json Collecties(std::string_view basis, const TCollectieOmvang& omvang) {
    // json::array keeps the single link and the single collection inside a list; bare braces
    // around one json value may be read as a plain copy of it.
    return {{"links",
             json::array({Link(Tekst(basis, "/collections"), "self", kJson, "De collecties")})},
            {"collections", json::array({Collectie(basis, omvang)})},
            {"crs", CrsLijst()}};
}

}  // namespace zr::open
