/*
 * Checks the last step of an answer, in which Verstuur adds the version, CORS, caching and ETag
 * headers and turns a 200 into a 304 when the client already has the content. Stuur calls it with
 * a ready-made answer, so no service or database takes part, and Veld reads the resulting headers.
 * Etag makes the validator from the body and NoemtEtag compares it with If-None-Match; both are
 * also tested on their own.
 */
#include "publication/open/UOpenHttp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr::open {
namespace {

using Velden = std::vector<std::pair<std::string, std::string>>;

// Gives the first header with exactly this name, case included, or nothing. Absence is thus
// distinct from an empty value.
std::optional<std::string> Veld(const TOpenAntwoord& antwoord, std::string_view naam) {
    for (const auto& [veld, waarde] : antwoord.headers) {
        if (veld == naam) return waarde;
    }
    return std::nullopt;
}

TOpenAntwoord Stuur(std::string_view method, std::string_view pad, TOpenAntwoord antwoord,
                    const Velden& velden = {}, std::string_view vary = {}) {
    // The request refers to velden by pointer and takes the texts as views, so it may not outlive
    // this call. The 300 passed to Verstuur comes back as max-age=300.
    const TOpenVerzoek verzoek{method, pad, "", "", "http://host", nullptr, &velden, vary};
    return Verstuur(verzoek, std::move(antwoord), 300);
}

TEST(OpenHttp, EtagsAreWeakAndFollowTheBytes) {
    const std::string a = Etag("{\"a\":1}");
    EXPECT_TRUE(a.starts_with("W/\"")) << a;
    // Three characters for W/ and the opening quote, 32 for the hash and one for the closing
    // quote: 36 in all.
    EXPECT_EQ(a.size(), 3u + 32u + 1u);
    EXPECT_EQ(a, Etag("{\"a\":1}"));
    EXPECT_NE(a, Etag("{\"a\":2}"));
    // A single zero byte is content too, so the hash may not stop at it or treat it as an empty
    // body. The next check shows that order counts.
    EXPECT_NE(Etag(""), Etag(std::string(1, '\0')));
    EXPECT_NE(Etag("ab"), Etag("ba"));
}

TEST(OpenHttp, IfNoneMatchComparesWeakly) {
    // The header is read as a comma-separated list with optional spaces, in which one matching tag
    // is enough. A tag without quotes, or without its closing quote, matches nothing, so the
    // client gets the full answer instead of a wrong 304.
    const std::string tag = "W/\"0123\"";
    const struct {
        const char* veld;
        bool noemt;
    } gevallen[] = {
        {"W/\"0123\"", true},
        {"\"0123\"", true},  // weak comparison: the W/ of either side does not count
        {"*", true},
        {" \"x\", W/\"0123\" ", true},
        {"\"x\",W/\"0123\"", true},
        {"W/\"0124\"", false},
        {"0123", false},  // no quotes: no entity tag
        {"", false},
        {"W/\"0123", false},
        {"\"\"", false},
    };
    for (const auto& geval : gevallen) {
        SCOPED_TRACE(geval.veld);
        EXPECT_EQ(NoemtEtag(geval.veld, tag), geval.noemt);
    }
}

TEST(OpenHttp, EveryOpenAnswerCarriesVersionCorsAndCaching) {
    // The names to vary on come from the request and reach the Vary header unchanged.
    const TOpenAntwoord antwoord =
        Stuur("GET", "/open/v1/collections", TOpenAntwoord{200, "application/json", "{}"}, {},
              "Forwarded, X-Forwarded-Host");
    EXPECT_EQ(antwoord.status, 200);
    EXPECT_EQ(Veld(antwoord, "API-Version"), "1.0.0");
    EXPECT_EQ(Veld(antwoord, "Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(Veld(antwoord, "Access-Control-Expose-Headers"),
              "Content-Crs, API-Version, ETag, Link");
    EXPECT_EQ(Veld(antwoord, "Cache-Control"), "public, max-age=300");
    EXPECT_EQ(Veld(antwoord, "ETag"), Etag("{}"));
    EXPECT_EQ(Veld(antwoord, "Vary"), "Forwarded, X-Forwarded-Host");
    EXPECT_EQ(antwoord.body, "{}");
    // Nothing to vary on: no Vary.
    EXPECT_FALSE(
        Veld(Stuur("GET", "/open/v1", TOpenAntwoord{200, "application/json", "{}"}), "Vary"));
}

TEST(OpenHttp, AMatchingIfNoneMatchAnswers304WithoutBody) {
    // This first answer only supplies the tag. The answers in the loop have the same body but
    // another Content-Crs, and must still get the same tag, since it is made from the body alone.
    const TOpenAntwoord eerste =
        Stuur("GET", "/open/v1/collections/publicaties/items/B-1",
              TOpenAntwoord{200,
                            "application/geo+json",
                            "{\"id\":\"B-1\"}",
                            {{"Content-Crs", "<http://www.opengis.net/def/crs/OGC/1.3/CRS84>"}}});
    const std::string tag = *Veld(eerste, "ETag");
    const struct {
        const char* method;
        std::string ifNoneMatch;
        int status;
    } gevallen[] = {
        {"GET", tag, 304},
        {"HEAD", tag, 304},
        {"GET", "\"iets anders\"", 200},
        {"GET", "\"iets anders\", " + tag, 304},
        {"GET", "*", 304},
    };
    for (const auto& geval : gevallen) {
        SCOPED_TRACE(geval.method + (" " + geval.ifNoneMatch));
        const TOpenAntwoord antwoord =
            Stuur(geval.method, "/open/v1/collections/publicaties/items/B-1",
                  TOpenAntwoord{
                      200, "application/geo+json", "{\"id\":\"B-1\"}", {{"Content-Crs", "<x>"}}},
                  {{"if-none-match", geval.ifNoneMatch}});
        EXPECT_EQ(antwoord.status, geval.status);
        EXPECT_EQ(Veld(antwoord, "ETag"), tag);
        // A 304 keeps the validator and the caching time, so the client can renew its copy, but
        // drops the body and Content-Crs.
        EXPECT_EQ(Veld(antwoord, "Cache-Control"), "public, max-age=300");
        EXPECT_EQ(antwoord.body.empty(), geval.status == 304);
        EXPECT_EQ(Veld(antwoord, "Content-Crs").has_value(), geval.status == 200);
    }
}

// A body with a time stamp gets another hash whenever the stamp changes, so a hash would hardly
// ever match. A writer can therefore set its own ETag, which is then compared with If-None-Match.
TEST(OpenHttp, AWritersOwnValidatorIsKept) {
    const TOpenAntwoord antwoord =
        Stuur("GET", "/open/v1/collections/publicaties/items",
              TOpenAntwoord{
                  200, "application/geo+json", "{\"timeStamp\":\"nu\"}", {{"ETag", "W/\"eigen\""}}},
              {{"If-None-Match", "W/\"eigen\""}});
    EXPECT_EQ(antwoord.status, 304);
    // Counts the headers because Veld sees only the first: a second, computed ETag behind the
    // writer's own would go unnoticed.
    int etags = 0;
    for (const auto& [veld, _] : antwoord.headers) etags += veld == "ETag";
    EXPECT_EQ(etags, 1);
}

// If-None-Match: * matches any tag, so it is the hardest test: even then a 503 and a 404 keep
// their status. A failure is marked no-store and gets no ETag, so that no cache goes on serving it
// after recovery.
TEST(OpenHttp, FailuresAreNotKeptAndRefusalsHaveNo304) {
    const TOpenAntwoord fout =
        Stuur("GET", "/open/v1/collections", TOpenAntwoord{503, "application/problem+json", "{}"},
              {{"If-None-Match", "*"}});
    EXPECT_EQ(fout.status, 503);
    EXPECT_EQ(Veld(fout, "Cache-Control"), "no-store");
    EXPECT_FALSE(Veld(fout, "ETag"));
    EXPECT_EQ(Veld(fout, "API-Version"), "1.0.0");
    const TOpenAntwoord weigering =
        Stuur("GET", "/open/v1/nergens", TOpenAntwoord{404, "application/problem+json", "{}"},
              {{"If-None-Match", "*"}});
    EXPECT_EQ(weigering.status, 404);
    EXPECT_EQ(weigering.body, "{}");
}

// The path decides about CORS: answers below /open/v1 may be read from other sites, the map page
// has no such header but does get a version and an ETag.
TEST(OpenHttp, TheMapPageHasNoCorsAndPreflightsAllowReading) {
    const TOpenAntwoord kaart = Stuur("GET", "/kaart", TOpenAntwoord{200, "text/html", "<p>"});
    EXPECT_FALSE(Veld(kaart, "Access-Control-Allow-Origin"));
    EXPECT_EQ(Veld(kaart, "API-Version"), "1.0.0");
    EXPECT_TRUE(Veld(kaart, "ETag"));
    const TOpenAntwoord preflight = Stuur("OPTIONS", "/open/v1/collections", Preflight());
    EXPECT_EQ(preflight.status, 204);
    EXPECT_TRUE(preflight.body.empty());
    EXPECT_EQ(Veld(preflight, "Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(Veld(preflight, "Access-Control-Allow-Methods"), "GET, HEAD, OPTIONS");
    // A browser does not send If-None-Match to another site without permission, so without this
    // name in the list scripts there could not ask for a 304.
    EXPECT_NE(Veld(preflight, "Access-Control-Allow-Headers")->find("If-None-Match"),
              std::string::npos);
    EXPECT_FALSE(Veld(preflight, "Cache-Control"));
}

}  // namespace
}  // namespace zr::open
