/*
 * Sends requests through the whole open service without a configuration and checks status, content
 * type and links of the answers. Vraag makes a fresh service for each request, so nothing carries
 * over from one to the next. The OpenAPI definition is tested as data as well: its references must
 * resolve, and its paths are requested one by one to see that the service knows them. Since no
 * database is there, a 503 shows that a request passed the checks on path, method and parameters
 * and got as far as the data.
 */
#include "publication/open/UOpenDienst.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <set>
#include <string>

#include "publication/open/UOpenDocumenten.h"

namespace zr::open {
namespace {

using nlohmann::json;

TOpenAntwoord Vraag(std::string_view method, std::string_view pad, std::string_view query = {}) {
    // No configuration is loaded here: whatever needs the database answers 503.
    TOpenDienst dienst("Zr_Publicatie.so");
    // pad is the path below the library, while the fourth and fifth fields give the library's own
    // prefix and its full address. Absolute links in the answers are built on the latter.
    return dienst.Behandel(
        {method, pad, query, "/Zr_Publicatie.dll", "http://host/Zr_Publicatie.dll"});
}

// Every $ref of the definition names a part of it.
void ControleerVerwijzingen(const json& definitie, const json& deel) {
    // The walk goes down through deel, while definitie stays the whole document, because
    // references are resolved from its root.
    if (deel.is_object()) {
        if (deel.contains("$ref")) {
            const std::string ref = deel["$ref"];
            // A failed ASSERT leaves only this call of the function; the callers go on with the
            // other parts.
            ASSERT_TRUE(ref.starts_with("#/")) << ref;
            // Dropping the # turns a reference into a JSON pointer: #/components/x becomes
            // /components/x.
            EXPECT_TRUE(definitie.contains(json::json_pointer(ref.substr(1)))) << ref;
        }
        for (const auto& [_, kind] : deel.items()) ControleerVerwijzingen(definitie, kind);
    } else if (deel.is_array()) {
        for (const json& kind : deel) ControleerVerwijzingen(definitie, kind);
    }
}

TEST(OpenDienst, EveryPathOfTheDefinitionIsServed) {
    const json definitie = OpenApi("http://host/Zr_Publicatie.dll/open/v1");
    EXPECT_EQ(definitie["servers"][0]["url"], "http://host/Zr_Publicatie.dll/open/v1");
    ControleerVerwijzingen(definitie, definitie);
    // Guards the loop below, which would pass without checking anything if the definition had no
    // paths.
    ASSERT_GE(definitie["paths"].size(), 8u);
    for (const auto& [pad, _] : definitie["paths"].items()) {
        std::string concreet = "/open/v1" + pad;
        // The placeholder is 11 characters long, braces included. B-1 has the form of a real id;
        // an id such as Q-1 is answered with 404 before any data is read, and would make a served
        // path look unknown.
        if (const auto id = concreet.find("{featureId}"); id != std::string::npos)
            concreet.replace(id, 11, "B-1");
        SCOPED_TRACE(concreet);
        const TOpenAntwoord antwoord = Vraag("GET", concreet);
        // Only 404 and 500 count as failures here: a path that needs the database may answer 503.
        EXPECT_NE(antwoord.status, 404) << antwoord.body;
        EXPECT_NE(antwoord.status, 500) << antwoord.body;
    }
}

// The contact appears only when it is set, and a part of it that is empty, here the third, is left
// out rather than written as an empty text.
TEST(OpenDienst, TheDefinitionNamesTheContactThatIsSetAndEachOperationOnce) {
    const json zonder = OpenApi("http://host/open/v1");
    EXPECT_FALSE(zonder["info"].contains("contact"));
    const json met =
        OpenApi("http://host/open/v1", {"Team open data", "open@gemeente.example", ""});
    EXPECT_EQ(met["info"]["contact"],
              json({{"name", "Team open data"}, {"email", "open@gemeente.example"}}));
    EXPECT_EQ(met["info"]["version"], "1.0.0");
    std::set<std::string> ids;
    for (const auto& [pad, methoden] : met["paths"].items()) {
        for (const auto& [methode, operatie] : methoden.items()) {
            SCOPED_TRACE(methode + " " + pad);
            // insert gives false for an id that is already in the set, so a second operation with
            // the same id fails here. The set spans all paths and methods.
            EXPECT_TRUE(ids.insert(operatie["operationId"].get<std::string>()).second);
            // Every answer names the API's version; the problems do so through their $ref.
            for (const auto& [status, antwoord] : operatie["responses"].items()) {
                if (antwoord.contains("$ref")) continue;
                EXPECT_TRUE(antwoord["headers"].contains("API-Version")) << status;
            }
        }
    }
}

// The refusals also fix the order of the checks. limit=0, an unknown crs and f=rss give 400 on
// paths that would otherwise answer 503, so parameters are judged before the database is needed.
// Likewise POST gives 405 and the id Q-1 gives 404 without any data.
TEST(OpenDienst, AnswersWithoutDatabaseAndRefusals) {
    struct Geval {
        const char* method;
        const char* pad;
        const char* query;
        int status;
        const char* type;
    };
    const Geval gevallen[] = {
        {"GET", "/open/v1", "", 200, "application/json"},
        {"GET", "/open/v1/conformance", "f=json", 200, "application/json"},
        {"GET", "/open/v1/api", "", 200, "application/vnd.oai.openapi+json;version=3.0"},
        {"GET", "/open/v1/api.html", "", 200, "text/html"},
        {"GET", "/kaart/leaflet.js", "", 200, "text/javascript"},
        {"GET", "/kaart/images/marker-icon.png", "", 200, "image/png"},
        {"GET", "/kaart/images/../../etc/passwd", "", 404, "application/problem+json"},
        {"GET", "/kaart/kaart.js", "", 200, "text/javascript; charset=utf-8"},
        {"GET", "/kaart/leaflet.css", "", 200, "text/css; charset=utf-8"},
        // The page's templates and the OpenAPI text are compiled in too, but never served so.
        {"GET", "/kaart/kaart.html", "", 404, "application/problem+json"},
        {"GET", "/kaart/kaart.css", "", 404, "application/problem+json"},
        {"GET", "/kaart/openapi.json", "", 404, "application/problem+json"},
        {"GET", "/open/v1/conformance", "x=1", 400, "application/problem+json"},
        {"GET", "/open/v1/collections/publicaties/items", "limit=0", 400,
         "application/problem+json"},
        {"GET", "/open/v1/collections/publicaties/items", "", 503, "application/problem+json"},
        {"POST", "/open/v1/collections/publicaties/items", "", 405, "application/problem+json"},
        {"GET", "/open/v1/collections/publicaties/items/Q-1", "", 404, "application/problem+json"},
        {"GET", "/open/v1/nergens", "", 404, "application/problem+json"},
        // Without the settings the descriptions are still served, without a contact.
        {"GET", "/open/v1/openapi.json", "", 200, "application/vnd.oai.openapi+json;version=3.0"},
        {"GET", "/open/v1/api", "f=json", 200, "application/vnd.oai.openapi+json;version=3.0"},
        {"GET", "/open/v1/api", "f=html", 200, "text/html"},
        {"GET", "/open/v1/api", "f=xml", 400, "application/problem+json"},
        {"GET", "/open/v1/dcat", "", 200, "application/ld+json"},
        {"GET", "/open/v1/feed", "", 503, "application/problem+json"},
        {"GET", "/open/v1/feed", "f=rss", 400, "application/problem+json"},
        {"GET", "/open/v1/collections/publicaties/items",
         "crs=http://www.opengis.net/def/crs/EPSG/0/3857", 400, "application/problem+json"},
        {"PUT", "/open/v1/collections", "", 405, "application/problem+json"},
        {"OPTIONS", "/open/v1/collections/publicaties/items", "", 204, ""},
    };
    for (const Geval& geval : gevallen) {
        SCOPED_TRACE(std::string(geval.method) + " " + geval.pad + "?" + geval.query);
        const TOpenAntwoord antwoord = Vraag(geval.method, geval.pad, geval.query);
        EXPECT_EQ(antwoord.status, geval.status) << antwoord.body;
        // Only the start is compared, so a row may leave out the charset. The empty type of the
        // OPTIONS row matches any content type.
        EXPECT_TRUE(antwoord.contentType.starts_with(geval.type)) << antwoord.contentType;
        // A problem document repeats the status in its body, which must agree with the status of
        // the answer itself, and its detail may not be empty.
        if (antwoord.contentType.starts_with("application/problem+json")) {
            const json probleem = json::parse(antwoord.body);
            EXPECT_EQ(probleem["status"], geval.status);
            EXPECT_FALSE(probleem["detail"].get<std::string>().empty());
        }
    }
    // The landing page's links are absolute, below the library's prefix.
    const json landing = json::parse(Vraag("GET", "/open/v1/").body);
    for (const json& link : landing["links"])
        EXPECT_TRUE(
            link["href"].get<std::string>().starts_with("http://host/Zr_Publicatie.dll/open/v1/"));
    // HEAD gets the status of the same GET, but no body.
    const TOpenAntwoord head = Vraag("HEAD", "/open/v1/api");
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.empty());
}

// Whatever prefix a proxy or the library's name puts in front, the page finds its files and its
// data: it names them relative to itself.
TEST(OpenDienst, TheMapPageNamesItsFilesAndDataRelativeToItself) {
    // A browser resolves relative links from the last slash of the page's address. From /kaart the
    // files are therefore kaart/leaflet.js and the like, while from /kaart/ they are bare names
    // and the data is one level up. Below a prefix /x, ../open/v1 seen from /x/kaart/ gives
    // /x/open/v1, without the page knowing the prefix.
    const struct Geval {
        const char* pad;
        const char* eigen;
        const char* items;
    } gevallen[] = {
        {"/kaart", "kaart/", "open/v1/collections/publicaties/items"},
        {"/kaart/", "", "../open/v1/collections/publicaties/items"},
    };
    for (const Geval& geval : gevallen) {
        SCOPED_TRACE(geval.pad);
        const TOpenAntwoord pagina = Vraag("GET", geval.pad);
        ASSERT_EQ(pagina.status, 200) << pagina.body;
        for (const std::string bestand : {"leaflet.css", "leaflet.js", "kaart.js"}) {
            const std::string pad = std::string(geval.eigen) + bestand;
            // The equals sign and both quotes are part of the search, so the path must be the
            // whole attribute value; a longer path that ends in the same name does not match.
            EXPECT_NE(pagina.body.find("=\"" + pad + "\""), std::string::npos) << pad;
            EXPECT_EQ(Vraag("GET", "/kaart/" + bestand).status, 200) << bestand;
        }
        EXPECT_NE(pagina.body.find(std::string("data-items=\"") + geval.items + "\""),
                  std::string::npos);
        // Any of these texts would tie the page to one host, to the root of the site or to the
        // library's name.
        for (const char* absoluut : {"href=\"/", "src=\"/", "=\"http", "Zr_Publicatie"})
            EXPECT_EQ(pagina.body.find(absoluut), std::string::npos) << absoluut;
    }
}

// The path alone decides, without a query or a service object. Reading the database is not the
// same as depending on it: /kaart, /open/v1/api and /open/v1/dcat are listed here, yet answer 200
// without a configuration in the tests above.
TEST(OpenDienst, WhatReadsTheDatabase) {
    // The API's definition and the catalogue entry name the contact of the settings.
    for (const char* pad :
         {"/open/v1/collections", "/open/v1/collections/publicaties/items", "/open/v1/feed.atom",
          "/open/v1/feed", "/open/v1/api", "/open/v1/api.html", "/open/v1/openapi.json",
          "/open/v1/dcat", "/kaart", "/kaart/"}) {
        EXPECT_TRUE(TOpenDienst::LeestDatabase(pad)) << pad;
    }
    // The map's style sheet is compiled in, so it needs no settings, although the page that uses
    // it does. Paths outside the service are simply false.
    for (const char* pad :
         {"/open/v1", "/open/v1/conformance", "/open/v1/collections/publicaties/queryables",
          "/kaart/leaflet.css", "/soap/x", "/kaartje"}) {
        EXPECT_FALSE(TOpenDienst::LeestDatabase(pad)) << pad;
    }
    // A prefix counts only up to a whole path segment: /open/v10 begins with /open/v1 and /kaartje
    // with /kaart, but neither belongs to the service.
    EXPECT_TRUE(TOpenDienst::IsOpenPad("/open/v1/conformance"));
    EXPECT_FALSE(TOpenDienst::IsOpenPad("/open/v10"));
    EXPECT_FALSE(TOpenDienst::IsOpenPad("/kaartje"));
}

}  // namespace
}  // namespace zr::open
