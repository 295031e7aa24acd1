// What the open view's item publishes of a party, with and without OpenData_Personen.

#include "publication/open/UOpenPartij.h"

#include <gtest/gtest.h>

#include <string>

namespace zr::open {
namespace {

using json = nlohmann::ordered_json;

TObjContactadres Partij(std::string bedrijfsnaam) {
    TObjContactadres partij;
    partij.FBedrijfsnaam = std::move(bedrijfsnaam);
    partij.FVoorletters = "J.";
    partij.FTussenvoegsel = "de";
    partij.FAchternaam = "Vries";
    partij.FStraat = "Dorpsstraat";
    partij.FHuisnummer = "12";
    partij.FHuisletter = "a";
    partij.FHuisnrToevoeging = "bis";
    partij.ZetPostcode("1234 AB");
    partij.FPlaats = "Zwolle";
    return partij;
}

// Without the setting only the town and a company name that holds a letter or digit go out:
// a name field that holds none of them ("-", a no-break or zero-width space) is no company's,
// and the address goes for every party, so a one-person business's home stays private however
// its name reads.
TEST(OpenPartij, WithoutThePersonsSettingOnlyTownAndARealCompanyName) {
    const struct {
        const char* bedrijfsnaam;
        const char* gepubliceerd;
    } gevallen[] = {
        {"", ""},
        {"   ", ""},
        {"-", ""},
        {"\xC2\xA0", ""},                // U+00A0 no-break space
        {"\xE2\x80\x8B", ""},            // U+200B zero-width space
        {"\xC2\xA0-\xE2\x80\x8B.", ""},  // only blanks and punctuation
        {"\xEF\xBF\xBE\xC3", ""},        // a noncharacter and a cut sequence
        {"n.v.t.", "n.v.t."},            // letters, so a name by the rule; it names nobody
        {"Timmerbedrijf J. de Vries", "Timmerbedrijf J. de Vries"},  // a one-person business
        {"Bouwbedrijf Jansen B.V.", "Bouwbedrijf Jansen B.V."},
        {"3M", "3M"},
        {"\xD8\xB4\xD8\xB1\xD9\x83\xD8\xA9", "\xD8\xB4\xD8\xB1\xD9\x83\xD8\xA9"},  // Arabic
        {"\xE6\xA0\xAA\xE5\xBC\x8F\xE4\xBC\x9A\xE7\xA4\xBE",
         "\xE6\xA0\xAA\xE5\xBC\x8F\xE4\xBC\x9A\xE7\xA4\xBE"},  // CJK
    };
    for (const auto& geval : gevallen) {
        SCOPED_TRACE(::testing::PrintToString(std::string(geval.bedrijfsnaam)));
        EXPECT_EQ(open::Partij(Partij(geval.bedrijfsnaam), false),
                  (json{{"bedrijfsnaam", geval.gepubliceerd}, {"plaats", "Zwolle"}}));
    }
}

TEST(OpenPartij, WithThePersonsSettingWhatTheDetailWrites) {
    for (const char* bedrijfsnaam : {"", "-", "Bouwbedrijf Jansen B.V."}) {
        SCOPED_TRACE(bedrijfsnaam);
        EXPECT_EQ(open::Partij(Partij(bedrijfsnaam), true), (json{{"bedrijfsnaam", bedrijfsnaam},
                                                                  {"plaats", "Zwolle"},
                                                                  {"voorletters", "J."},
                                                                  {"tussenvoegsel", "de"},
                                                                  {"achternaam", "Vries"},
                                                                  {"straat", "Dorpsstraat"},
                                                                  {"huisnummer", "12"},
                                                                  {"huisletter", "a"},
                                                                  {"huisnummertoevoeging", "bis"},
                                                                  {"postcode", "1234AB"}}));
    }
}

}  // namespace
}  // namespace zr::open
