// The OpenAPI 3.0 definition of the open view and its readable page.

#include <string>

#include "publication/open/UOpenAntwoord.h"
#include "publication/open/UOpenDocumenten.h"
#include "publication/open/UOpenTekst.h"

namespace zr::open {

namespace {

// Written as JSON text, so that it reads as the document it is; parsed (and so checked) on use.
constexpr const char* kDefinitie = R"json({
  "openapi": "3.0.3",
  "info": {
    "title": "Bekendmakingen van vergunningen",
    "version": "1.0.0",
    "description": "De vergunningzaken die de gemeente publiceert, als OGC API Features (GeoJSON) en Atom.",
    "license": {"name": "CC0 1.0", "url": "https://creativecommons.org/publicdomain/zero/1.0/"}
  },
  "paths": {
    "/": {"get": {"summary": "Landingspagina", "operationId": "getLandingPage",
      "responses": {"200": {"description": "Links naar de API-definitie, de conformiteit en de collecties",
        "content": {"application/json": {"schema": {"$ref": "#/components/schemas/links"}}}},
        "400": {"$ref": "#/components/responses/probleem"}}}},
    "/conformance": {"get": {"summary": "Conformiteitsklassen", "operationId": "getConformanceDeclaration",
      "responses": {"200": {"description": "De OGC API-klassen die deze dienst volgt",
        "content": {"application/json": {"schema": {"type": "object", "required": ["conformsTo"],
          "properties": {"conformsTo": {"type": "array", "items": {"type": "string"}}}}}}},
        "400": {"$ref": "#/components/responses/probleem"}}}},
    "/api": {"get": {"summary": "Deze API-definitie", "operationId": "getApi",
      "responses": {"200": {"description": "OpenAPI 3.0",
        "content": {"application/vnd.oai.openapi+json;version=3.0": {"schema": {"type": "object"}}}}}}},
    "/api.html": {"get": {"summary": "Deze API-definitie als webpagina", "operationId": "getApiPage",
      "responses": {"200": {"description": "HTML", "content": {"text/html": {"schema": {"type": "string"}}}}}}},
    "/collections": {"get": {"summary": "Collecties", "operationId": "getCollections",
      "responses": {"200": {"description": "De ene collectie publicaties",
        "content": {"application/json": {"schema": {"type": "object", "required": ["links", "collections"],
          "properties": {"links": {"type": "array", "items": {"$ref": "#/components/schemas/link"}},
            "collections": {"type": "array", "items": {"type": "object"}}}}}}},
        "400": {"$ref": "#/components/responses/probleem"},
        "503": {"$ref": "#/components/responses/probleem"}}}},
    "/collections/publicaties": {"get": {"summary": "De collectie publicaties", "operationId": "describeCollection",
      "responses": {"200": {"description": "Beschrijving met ruimtelijke en temporele omvang",
        "content": {"application/json": {"schema": {"type": "object"}}}},
        "400": {"$ref": "#/components/responses/probleem"},
        "503": {"$ref": "#/components/responses/probleem"}}}},
    "/collections/publicaties/items": {"get": {"summary": "Bekendmakingen van een periode",
      "operationId": "getFeatures",
      "description": "Dezelfde zaken als de SOAP-lijst voor de periode, in dezelfde volgorde; een zaak die onder twee categorieën valt is één feature.",
      "parameters": [
        {"$ref": "#/components/parameters/datetime"}, {"$ref": "#/components/parameters/bbox"},
        {"$ref": "#/components/parameters/bbox-crs"}, {"$ref": "#/components/parameters/crs"},
        {"$ref": "#/components/parameters/limit"},
        {"$ref": "#/components/parameters/offset"}, {"$ref": "#/components/parameters/module"},
        {"$ref": "#/components/parameters/categorie"}],
      "responses": {"200": {"description": "Een FeatureCollection",
        "content": {"application/geo+json": {"schema": {"type": "object", "required": ["type", "features"]}}}},
        "400": {"$ref": "#/components/responses/probleem"},
        "503": {"$ref": "#/components/responses/probleem"}}}},
    "/collections/publicaties/items/{featureId}": {"get": {"summary": "Eén zaak met zijn details",
      "operationId": "getFeature",
      "parameters": [{"name": "featureId", "in": "path", "required": true,
        "description": "Module en zaaksleutel, zoals B-1234",
        "schema": {"type": "string", "pattern": "^[BOMHW]-[0-9]+$"}},
        {"$ref": "#/components/parameters/crs"}],
      "responses": {"200": {"description": "Een Feature",
        "content": {"application/geo+json": {"schema": {"type": "object", "required": ["type", "geometry", "properties"]}}}},
        "400": {"$ref": "#/components/responses/probleem"},
        "404": {"$ref": "#/components/responses/probleem"},
        "503": {"$ref": "#/components/responses/probleem"}}}},
    "/feed.atom": {"get": {"summary": "Atom-feed van de laatste dagen", "operationId": "getFeed",
      "parameters": [
        {"name": "dagen", "in": "query", "required": false, "description": "Aantal dagen tot en met vandaag",
          "schema": {"type": "integer", "minimum": 1, "maximum": 90, "default": 14}},
        {"$ref": "#/components/parameters/bbox"}, {"$ref": "#/components/parameters/bbox-crs"},
        {"$ref": "#/components/parameters/module"}, {"$ref": "#/components/parameters/categorie"}],
      "responses": {"200": {"description": "Atom 1.0", "content": {"application/atom+xml": {"schema": {"type": "string"}}}},
        "400": {"$ref": "#/components/responses/probleem"},
        "503": {"$ref": "#/components/responses/probleem"}}}}
  },
  "components": {
    "parameters": {
      "datetime": {"name": "datetime", "in": "query", "required": false, "style": "form", "explode": false,
        "description": "Eén datum of datum-tijd (RFC 3339) of een periode begin/eind, met .. voor een open einde. Elke grens telt als zijn dag in Europe/Amsterdam. Zonder: de 28 dagen tot en met vandaag.",
        "schema": {"type": "string"}},
      "bbox": {"name": "bbox", "in": "query", "required": false, "style": "form", "explode": false,
        "description": "West, zuid, oost, noord in WGS84 (of in bbox-crs).",
        "schema": {"type": "array", "minItems": 4, "maxItems": 6, "items": {"type": "number"}}},
      "bbox-crs": {"name": "bbox-crs", "in": "query", "required": false,
        "schema": {"type": "string", "format": "uri", "default": "http://www.opengis.net/def/crs/OGC/1.3/CRS84",
          "enum": ["http://www.opengis.net/def/crs/OGC/1.3/CRS84", "http://www.opengis.net/def/crs/EPSG/0/28992"]}},
      "crs": {"name": "crs", "in": "query", "required": false,
        "description": "Het stelsel van de coördinaten in het antwoord; de header Content-Crs noemt het.",
        "schema": {"type": "string", "format": "uri", "default": "http://www.opengis.net/def/crs/OGC/1.3/CRS84",
          "enum": ["http://www.opengis.net/def/crs/OGC/1.3/CRS84", "http://www.opengis.net/def/crs/EPSG/0/28992"]}},
      "limit": {"name": "limit", "in": "query", "required": false, "style": "form", "explode": false,
        "description": "Grotere waarden dan 10000 gelden als 10000.",
        "schema": {"type": "integer", "minimum": 1, "maximum": 10000, "default": 100}},
      "offset": {"name": "offset", "in": "query", "required": false,
        "schema": {"type": "integer", "minimum": 0, "default": 0}},
      "module": {"name": "module", "in": "query", "required": false, "style": "form", "explode": false,
        "description": "B bouw/sloop, O overig, M milieu, H horeca, W omgeving",
        "schema": {"type": "array", "items": {"type": "string", "enum": ["B", "O", "M", "H", "W"]}}},
      "categorie": {"name": "categorie", "in": "query", "required": false, "style": "form", "explode": false,
        "description": "A aanvragen, V besluiten en ingetrokken aanvragen, P procedures en ontwerpbesluiten, M meldingen",
        "schema": {"type": "array", "items": {"type": "string", "enum": ["A", "V", "P", "M"]}}}
    },
    "responses": {
      "probleem": {"description": "RFC 9457 problem",
        "content": {"application/problem+json": {"schema": {"type": "object",
          "properties": {"type": {"type": "string"}, "title": {"type": "string"}, "status": {"type": "integer"},
            "detail": {"type": "string"}, "verwerkingscode": {"type": "integer"}}}}}}
    },
    "schemas": {
      "link": {"type": "object", "required": ["href", "rel"],
        "properties": {"href": {"type": "string"}, "rel": {"type": "string"}, "type": {"type": "string"},
          "title": {"type": "string"}}},
      "links": {"type": "object", "required": ["links"],
        "properties": {"title": {"type": "string"}, "description": {"type": "string"},
          "links": {"type": "array", "items": {"$ref": "#/components/schemas/link"}}}}
    }
  }
})json";

}  // namespace

// Parses kDefinitie anew on each call and adds the address of this installation. The text is
// fixed, so it has to be kept in step by hand with what Api dispatches and with the parameters
// each path accepts: a new path or parameter changes both. The parse checks JSON syntax alone; a
// $ref to a component that does not exist, or a default that differs from the code's, goes through
// unnoticed.
nlohmann::ordered_json OpenApi(std::string_view basis) {
    // A slip in the text shows up here and not at compile time: parse throws, Behandel turns that
    // into a 500, and it hits /api and /api.html while the other paths keep answering.
    // ordered_json keeps the keys in the order written, which the page relies on for its list.
    nlohmann::ordered_json definitie = nlohmann::ordered_json::parse(kDefinitie);
    // The paths in the definition start after the API's root, so the server address has to include
    // it: a basis ending in /open/v1 with the path /conformance gives /open/v1/conformance.
    // json::array makes the outer braces an array with one element, the object with the key url;
    // nlohmann would otherwise read a braced list of pairs that start with a string as an object.
    // The text has no servers key, so the assignment adds it after components.
    definitie["servers"] = nlohmann::ordered_json::array({{{"url", basis}}});
    return definitie;
}

// Builds the readable page from the same parsed definition, so a path added to kDefinitie appears
// here without further work. It shows the title, the description and per operation the method,
// path and summary; parameters and responses are left to the linked JSON. basis ends up only in
// servers, which the page does not print.
std::string ApiPagina(std::string_view basis) {
    // The definition is kept in a named variable because items() below refers to it and does not
    // hold a copy; looping over items() of the temporary that OpenApi returns would read a
    // destroyed object.
    const nlohmann::ordered_json definitie = OpenApi(basis);
    // On a const document nlohmann's operator[] cannot add a missing key, and reading one that is
    // absent is undefined behaviour. info.title, info.description and paths must therefore stay in
    // kDefinitie, the first two as strings, since get throws on another type. The link is
    // relative: from /open/v1/api.html, api resolves to /open/v1/api.
    std::string pagina =
        "<!DOCTYPE html>\n<html lang=\"nl\"><head><meta charset=\"utf-8\"><title>" +
        HtmlTekst(definitie["info"]["title"].get<std::string>()) + "</title></head><body><h1>" +
        HtmlTekst(definitie["info"]["title"].get<std::string>()) + "</h1><p>" +
        HtmlTekst(definitie["info"]["description"].get<std::string>()) +
        "</p><p>De definitie als OpenAPI 3.0: <a href=\"api\">api</a>.</p><dl>";
    // Paths come out in the order they have in kDefinitie, from / to /feed.atom, since
    // ordered_json does not sort its keys.
    for (const auto& [pad, operaties] : definitie["paths"].items()) {
        // Each key below a path is taken as a method, and at present each path has just get.
        // OpenAPI also allows keys such as parameters beside the methods; with an array there,
        // value() further down would throw and the whole page would answer 500.
        for (const auto& [methode, operatie] : operaties.items()) {
            // For /conformance this writes the term "get /conformance" with the description
            // "Conformiteitsklassen". An operation without a summary gets an empty description
            // instead of an error, because value() falls back on its second argument.
            pagina += "<dt><code>" + HtmlTekst(methode) + " " + HtmlTekst(pad) +
                      "</code></dt><dd>" + HtmlTekst(operatie.value("summary", "")) + "</dd>";
        }
    }
    // Closes the list, body and document that the first part opened; with no paths at all the list
    // would be empty but the page still complete.
    return pagina + "</dl></body></html>\n";
}

}  // namespace zr::open
