/*
 * Builds the catalogue entry as one JSON-LD graph: a flat list of nodes that refer to each other
 * by @id instead of being nested. The node addresses are the document's own address with a
 * fragment, such as /dcat#dataset, and are made once at the top of Catalogus so that a reference
 * and its node agree. Small helpers shape references, Dutch texts and distributions. The contact
 * and licence come from the caller; nothing is read here.
 */
#include "publication/open/UOpenDcat.h"

#include <string>

#include "publication/open/UOpenAntwoord.h"
#include "publication/open/UOpenFormaat.h"

namespace zr::open {

namespace {

using json = nlohmann::ordered_json;

// The EU vocabularies DCAT-AP-NL names for themes, formats, access rights and languages.
constexpr std::string_view kEu = "http://publications.europa.eu/resource/authority/";
constexpr std::string_view kIana = "https://www.iana.org/assignments/media-types/";
constexpr std::string_view kOgcFeatures = "http://www.opengis.net/spec/ogcapi-features-1/1.0";

// A reference has to be an object with @id; a bare string would be read as plain text and not as a
// link to another node.
json Iri(std::string iri) {
    return {{"@id", std::move(iri)}};
}

json Nl(std::string_view tekst) {
    return {{"@value", tekst}, {"@language", "nl"}};
}

std::string Eu(std::string_view pad) {
    return std::string(kEu) + std::string(pad);
}

// Declares the prefixes used in the keys and types below. A term with a new prefix needs its entry
// here, or a reader cannot expand it.
json Context() {
    return {{"dcat", "http://www.w3.org/ns/dcat#"},
            {"dct", "http://purl.org/dc/terms/"},
            {"foaf", "http://xmlns.com/foaf/0.1/"},
            {"vcard", "http://www.w3.org/2006/vcard/ns#"},
            {"xsd", "http://www.w3.org/2001/XMLSchema#"}};
}

// One downloadable form of the dataset. The id names the node while the url is where the data is
// fetched; formaat is the last part of an EU file type, so CSV ends up as file-type/CSV. The
// dienst reference ties the form to the API node that serves it.
json Distributie(std::string id, std::string_view titel, std::string url, std::string_view formaat,
                 std::string_view mediatype, std::string_view licentie, const std::string& dienst) {
    return {{"@id", std::move(id)},
            {"@type", "dcat:Distribution"},
            {"dct:title", Nl(titel)},
            {"dcat:accessURL", Iri(std::move(url))},
            {"dct:format", Iri(Eu("file-type/") + std::string(formaat))},
            {"dcat:mediaType", Iri(std::string(kIana) + std::string(mediatype))},
            {"dct:license", Iri(std::string(licentie))},
            {"dcat:accessService", Iri(dienst)}};
}

}  // namespace

json Catalogus(std::string_view basis, const TOpenContact& contact, std::string_view licentie) {
    const std::string eigen = std::string(basis) + "/dcat";
    const std::string dataset = eigen + "#dataset";
    const std::string dienst = eigen + "#api";
    const std::string collectie = std::string(basis) + "/collections/" + std::string(kCollectie);
    // The name goes into both the contact point and the publisher, so a fallback keeps either from
    // having an empty name.
    const std::string naam = contact.naam.empty() ? "De gemeente" : contact.naam;
    // The publisher is its own web address where one is set; else a node of this document.
    const std::string uitgever = contact.url.empty() ? eigen + "#uitgever" : contact.url;

    // The contact point keeps its own #contact address even when the publisher is an outside web
    // address, so the references to it below hold in both cases.
    json contactpunt = {
        {"@id", eigen + "#contact"}, {"@type", "vcard:Organization"}, {"vcard:fn", naam}};
    // E-mail and web address are left out when not set: an empty one would give a reference to a
    // bare mailto: or to nothing.
    if (!contact.email.empty()) contactpunt["vcard:hasEmail"] = Iri("mailto:" + contact.email);
    if (!contact.url.empty()) contactpunt["vcard:hasURL"] = Iri(contact.url);
    json agent = {{"@id", uitgever}, {"@type", "foaf:Agent"}, {"foaf:name", naam}};

    const json themas = json::array({Iri(Eu("data-theme/GOVE")), Iri(Eu("data-theme/REGI"))});
    const json openbaar = Iri(Eu("access-right/PUBLIC"));
    // The items forms share one path and differ in the f parameter; GeoJSON is listed without it.
    // The fragments must stay distinct, because they become the @id of separate nodes.
    json distributies = json::array(
        {Distributie(eigen + "#geojson", "Bekendmakingen als GeoJSON", collectie + "/items",
                     "GEOJSON", "application/geo+json", licentie, dienst),
         // The EU file types have no JSON-FG: it is JSON, its media type tells it apart.
         Distributie(eigen + "#jsonfg", "Bekendmakingen als JSON-FG", collectie + "/items?f=jsonfg",
                     "JSON", kJsonFg, licentie, dienst),
         Distributie(eigen + "#csv", "Bekendmakingen als CSV", collectie + "/items?f=csv", "CSV",
                     kCsv, licentie, dienst),
         Distributie(eigen + "#feed", "Atom-feed van de laatste dagen",
                     std::string(basis) + "/feed", "ATOM", "application/atom+xml", licentie,
                     dienst)});
    // The dataset lists its distributions by reference. This has to run before the distributions
    // are moved into the graph at the end, as their @id is read here.
    json verwijzingen = json::array();
    for (const json& distributie : distributies) verwijzingen.push_back(Iri(distributie["@id"]));

    json data = {{"@id", dataset},
                 {"@type", "dcat:Dataset"},
                 {"dct:title", Nl("Bekendmakingen van vergunningen")},
                 {"dct:description",
                  Nl("De vergunningaanvragen, procedures, besluiten en meldingen die de gemeente "
                     "publiceert, met hun locatie.")},
                 {"dct:identifier", collectie},
                 {"dct:publisher", Iri(uitgever)},
                 {"dct:creator", Iri(uitgever)},
                 {"dcat:contactPoint", Iri(eigen + "#contact")},
                 {"dcat:theme", themas},
                 {"dct:accessRights", openbaar},
                 {"dct:license", Iri(std::string(licentie))},
                 {"dct:language", Iri(Eu("language/NLD"))},
                 {"dcat:keyword", json::array({Nl("vergunningen"), Nl("bekendmakingen")})},
                 {"dcat:landingPage", Iri(std::string(basis))},
                 {"dcat:distribution", std::move(verwijzingen)}};
    // The service and the dataset point at each other: dcat:servesDataset here, and
    // dcat:accessService from the dataset's distributions back to this node.
    json api = {{"@id", dienst},
                {"@type", "dcat:DataService"},
                {"dct:title", Nl("OGC API Features van de bekendmakingen")},
                {"dcat:endpointURL", Iri(std::string(basis))},
                {"dcat:endpointDescription", Iri(std::string(basis) + "/openapi.json")},
                {"dct:conformsTo", Iri(std::string(kOgcFeatures))},
                {"dct:publisher", Iri(uitgever)},
                {"dcat:contactPoint", Iri(eigen + "#contact")},
                {"dct:accessRights", openbaar},
                {"dct:license", Iri(std::string(licentie))},
                {"dcat:servesDataset", Iri(dataset)}};
    json catalogus = {{"@id", eigen},
                      {"@type", "dcat:Catalog"},
                      {"dct:title", Nl("Open data van de vergunningpublicatie")},
                      {"dct:description", Nl("De bekendmakingen van vergunningen en hun API.")},
                      {"dct:publisher", Iri(uitgever)},
                      {"dcat:dataset", Iri(dataset)},
                      {"dcat:service", Iri(dienst)}};

    // The nodes are moved, not copied, so none of these variables may be read after this point.
    // Their order in the graph carries no meaning, since they are tied together by @id.
    json graaf = json::array({std::move(catalogus), std::move(data), std::move(api),
                              std::move(contactpunt), std::move(agent)});
    for (json& distributie : distributies) graaf.push_back(std::move(distributie));
    return {{"@context", Context()}, {"@graph", std::move(graaf)}};
}

}  // namespace zr::open
