/*
 * Checks the choice between GeoJSON, JSON-FG and CSV from the f parameter and the Accept header.
 * KiesFormaat looks at f first and turns to Accept only when f is absent; an unusable Accept ends
 * in the default, an unusable f in an exception. FormaatNaam and FormaatType give the name and the
 * content type that belong to each choice.
 */
#include "publication/open/UOpenFormaat.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "publication/open/UOpenParameters.h"

namespace zr::open {
namespace {

TEST(OpenFormaat, FOrAcceptChoosesTheFormat) {
    using enum TFormaat;
    const struct {
        std::optional<std::string_view> f;
        std::optional<std::string_view> accept;
        TFormaat verwacht;
    } gevallen[] = {
        {std::nullopt, std::nullopt, GeoJson},
        {"json", std::nullopt, GeoJson},
        {"jsonfg", std::nullopt, JsonFg},
        {"csv", std::nullopt, Csv},
        // f decides over Accept.
        {"json", "text/csv", GeoJson},
        {"csv", "application/vnd.ogc.fg+json", Csv},
        {std::nullopt, "text/csv", Csv},
        {std::nullopt, "Text/CSV; charset=utf-8", Csv},
        {std::nullopt, "application/vnd.ogc.fg+json", JsonFg},
        {std::nullopt, "application/geo+json", GeoJson},
        {std::nullopt, "application/json", GeoJson},
        {std::nullopt, "*/*", GeoJson},
        {std::nullopt, "", GeoJson},
        // What none of the three is, and what cannot be read, leaves the default.
        {std::nullopt, "text/html", GeoJson},
        {std::nullopt, "image/png, text/html;q=0.9", GeoJson},
        // Preferences by quality; the most specific range names a type's quality.
        {std::nullopt, "application/geo+json;q=0.5, text/csv", Csv},
        {std::nullopt, "text/csv;q=0.4, application/vnd.ogc.fg+json;q=0.6", JsonFg},
        {std::nullopt, "text/*, application/*;q=0.2", Csv},
        {std::nullopt, "text/csv;q=0, */*", GeoJson},
        {std::nullopt, "text/csv;q=0.9, */*;q=0.1", Csv},
        {std::nullopt, "application/vnd.ogc.fg+json;q=x, text/csv;q=0.1", Csv},
        // A tie goes to GeoJSON, the default.
        {std::nullopt, "text/csv, application/geo+json", GeoJson},
        {std::nullopt, "text/csv;q=0.5, application/geo+json;q=0.5", GeoJson},
    };
    for (const auto& geval : gevallen) {
        SCOPED_TRACE(std::string(geval.f.value_or("-")) + " " +
                     std::string(geval.accept.value_or("-")));
        EXPECT_EQ(KiesFormaat(geval.f, geval.accept), geval.verwacht);
    }
}

// f must match a name exactly, in case and without spaces. An empty f counts as given, so it is
// refused and does not fall back to the usable Accept passed here.
TEST(OpenFormaat, RefusesAnotherF) {
    for (const std::string_view f : {"", "geojson", "JSON", "html", "csv ", "xml"}) {
        SCOPED_TRACE(f);
        EXPECT_THROW(KiesFormaat(f, "text/csv"), TOngeldigeParameter);
    }
}

TEST(OpenFormaat, NamesAndTypes) {
    EXPECT_EQ(FormaatType(TFormaat::GeoJson), "application/geo+json");
    EXPECT_EQ(FormaatType(TFormaat::JsonFg), "application/vnd.ogc.fg+json");
    EXPECT_EQ(FormaatType(TFormaat::Csv), "text/csv; charset=utf-8; header=present");
    // Each name, given back as f, must choose the same format again, so links built with
    // FormaatNaam can be followed.
    for (const TFormaat formaat : {TFormaat::GeoJson, TFormaat::JsonFg, TFormaat::Csv})
        EXPECT_EQ(KiesFormaat(FormaatNaam(formaat), std::nullopt), formaat);
}

}  // namespace
}  // namespace zr::open
