/*
 * Turns the query string of an open request into typed values and checks that text which cannot be
 * read ends in TOngeldigeParameter. LeesQuery splits and decodes the string into name and value
 * pairs; the other readers take one value, or the whole query, and give a day range, a box, a
 * coordinate system, a number or a set of letters. LeesFeatureId answers a wrong id with an empty
 * optional instead of a throw. The longer tests walk a table of cases, with SCOPED_TRACE naming
 * the case that fails.
 */
#include "publication/open/UOpenParameters.h"

#include <gtest/gtest.h>

namespace zr::open {
namespace {

TEST(OpenParameters, QueryIsDecodedAndRefusesWhatCannotBeRead) {
    // The doubled '&' gives no pair of its own, so three pairs come out. An escaped and a bare
    // comma end up alike in the value, and '+' becomes a blank.
    const TQuery query = LeesQuery("bbox=4.8%2C52.3,5,53&module=B+W&&leeg=");
    // ASSERT, since the lines below index the pairs and would read past the end of a shorter
    // query.
    ASSERT_EQ(query.size(), 3u);
    EXPECT_EQ(query[0], (std::pair<std::string, std::string>{"bbox", "4.8,52.3,5,53"}));
    EXPECT_EQ(query[1].second, "B W");
    EXPECT_EQ(query[2].second, "");
    // An escape cut short, an escape that is not hexadecimal, and a name given twice.
    for (const char* fout : {"a=%4", "a=%zz", "a=1&a=2"}) {
        SCOPED_TRACE(fout);
        EXPECT_THROW(LeesQuery(fout), TOngeldigeParameter);
    }
    // Names in the query must be in the list; a listed name that the query lacks, as offset below,
    // is no error.
    EXPECT_THROW(WeigerOnbekend(LeesQuery("limit=1&foo=2"), {"limit"}), TOngeldigeParameter);
    EXPECT_NO_THROW(WeigerOnbekend(LeesQuery("limit=1"), {"limit", "offset"}));
}

// Both days belong to the range, so a single day is written twice.
struct DatetimeGeval {
    const char* tekst;
    const char* van;     // "" open
    const char* totMet;  // "" open
};

TEST(OpenParameters, DatetimeBoundsAreAmsterdamDays) {
    // In the row with +05:00 the instant is 20:00 UTC on the 9th, 22:00 in Amsterdam, so the day
    // is the 9th although the text says the 10th.
    const DatetimeGeval gevallen[] = {
        {"2024-06-10/2024-06-16", "2024-06-10", "2024-06-16"},
        {"2024-06-12", "2024-06-12", "2024-06-12"},
        // 22:30 UTC in summer is 00:30 the next day in Amsterdam; in winter 23:30 the same day.
        {"2024-06-09T22:30:00Z/2024-06-16T21:59:59Z", "2024-06-10", "2024-06-16"},
        {"2024-01-09T22:30:00Z", "2024-01-09", "2024-01-09"},
        {"2024-06-10T01:00:00+05:00", "2024-06-09", "2024-06-09"},
        {"2024-06-10t12:00:00.250z", "2024-06-10", "2024-06-10"},
        {"../2024-06-16", "", "2024-06-16"},
        {"2024-06-10/..", "2024-06-10", ""},
        {"/2024-06-16", "", "2024-06-16"},
        {"../..", "", ""},
    };
    for (const DatetimeGeval& geval : gevallen) {
        SCOPED_TRACE(geval.tekst);
        const TDatumFilter filter = LeesDatetime(geval.tekst);
        EXPECT_EQ(filter.van ? DagTekst(*filter.van) : "", geval.van);
        EXPECT_EQ(filter.totMet ? DagTekst(*filter.totMet) : "", geval.totMet);
    }
    // A month of one digit, a day that even a leap year lacks, hour 25, a time without a zone,
    // ends in reverse order, an open end without its slash, a word, and three parts.
    for (const char* fout :
         {"2024-6-10", "2024-02-30", "2024-06-10T25:00:00Z", "2024-06-10T12:00:00",
          "2024-06-16/2024-06-10", "..", "morgen", "2024-06-10/2024-06-11/x"}) {
        SCOPED_TRACE(fout);
        EXPECT_THROW(LeesDatetime(fout), TOngeldigeParameter);
    }
}

constexpr const char* kUriRd = "http://www.opengis.net/def/crs/EPSG/0/28992";
constexpr const char* kUri84 = "http://www.opengis.net/def/crs/OGC/1.3/CRS84";
constexpr const char* kUri4326 = "http://www.opengis.net/def/crs/EPSG/0/4326";
constexpr const char* kUri4258 = "http://www.opengis.net/def/crs/EPSG/0/4258";

// A box is held east and north whatever its system's axis order: EPSG:4326 and EPSG:4258 give
// their latitudes first, so the same area reads the same box in all three systems of degrees.
TEST(OpenParameters, BboxInEachListedSystem) {
    // Rows of six numbers carry a height in third and sixth place; the box drops both.
    const struct {
        const char* bbox;
        const char* crs;  // nullptr: no bbox-crs
        TCrs systeem;
        double minX, minY, maxX, maxY;
    } gevallen[] = {
        {"4.7,52.2,5.0,52.5", nullptr, TCrs::Crs84, 4.7, 52.2, 5.0, 52.5},
        {"4.7,52.2,5.0,52.5", kUri84, TCrs::Crs84, 4.7, 52.2, 5.0, 52.5},
        {"52.2,4.7,52.5,5.0", kUri4326, TCrs::Wgs84, 4.7, 52.2, 5.0, 52.5},
        {"52.2,4.7,52.5,5.0", kUri4258, TCrs::Etrs89, 4.7, 52.2, 5.0, 52.5},
        {"52.2,4.7,0,52.5,5.0,10", kUri4326, TCrs::Wgs84, 4.7, 52.2, 5.0, 52.5},
        {"100000,400000,0,200000,500000,10", kUriRd, TCrs::Rd, 100000, 400000, 200000, 500000},
    };
    for (const auto& geval : gevallen) {
        SCOPED_TRACE(std::string(geval.bbox) + " " + (geval.crs ? geval.crs : "-"));
        const auto crs = geval.crs ? std::optional<std::string_view>(geval.crs) : std::nullopt;
        const TBbox box = LeesBbox(geval.bbox, crs);
        // The doubles can be compared exactly, because the box holds the numbers as read, at most
        // in swapped order, and never converts them to another system.
        EXPECT_EQ(box.crs, geval.systeem);
        EXPECT_EQ(box.minX, geval.minX);
        EXPECT_EQ(box.minY, geval.minY);
        EXPECT_EQ(box.maxX, geval.maxX);
        EXPECT_EQ(box.maxY, geval.maxY);
    }
    const TBbox wgs = LeesBbox("4.7,52.2,5.0,52.5", std::nullopt);
    // This point is the corner of minX and maxY: the edges belong to the box.
    EXPECT_TRUE(wgs.Bevat(4.7, 52.5));
    EXPECT_FALSE(wgs.Bevat(5.01, 52.3));
    const TBbox rd = LeesBbox("100000,400000,0,200000,500000,10", kUriRd);
    EXPECT_TRUE(rd.Bevat(155000, 463000));
    // In degrees a west side of 170 and an east side of -170 is a box across the 180th meridian,
    // so Bevat takes longitudes from 170 up and from -170 down.
    const TBbox antimeridiaan = LeesBbox("170,-10,-170,10", kUri84);
    EXPECT_TRUE(antimeridiaan.Bevat(175, 0));
    EXPECT_TRUE(antimeridiaan.Bevat(-175, 0));
    EXPECT_FALSE(antimeridiaan.Bevat(0, 0));
    // Wrong counts, no numbers, a south side above the north side, latitudes beyond 90, and an
    // empty number.
    for (const char* fout : {"1,2,3", "a,b,c,d", "4,53,5,52", "0,91,1,92", "1,2,3,4,5", "1,,3,4"}) {
        SCOPED_TRACE(fout);
        EXPECT_THROW(LeesBbox(fout, std::nullopt), TOngeldigeParameter);
    }
    // Longitude-first numbers in a latitude-first system name a box near the equator.
    EXPECT_FALSE(LeesBbox("4.7,52.2,5.0,52.5", kUri4326).Bevat(4.9, 52.37));
    // EPSG:4258 gives latitude first, so 91 is out of range here; read longitude first the same
    // text would fit.
    EXPECT_THROW(LeesBbox("91,4,92,5", kUri4258), TOngeldigeParameter);
    EXPECT_THROW(LeesBbox("1,2,3,4", "http://www.opengis.net/def/crs/EPSG/0/3857"),
                 TOngeldigeParameter);
    // The short form of a listed system is refused; only the full URI names it.
    EXPECT_THROW(LeesBbox("1,2,3,4", "EPSG:4326"), TOngeldigeParameter);
    // Metres do not wrap round, so a west side beyond the east side is an error in this system.
    EXPECT_THROW(LeesBbox("200000,1,100000,2", kUriRd), TOngeldigeParameter);
}

TEST(OpenParameters, OutputCrsIsOneOfTheListedSystems) {
    // Without a crs parameter the output is CRS84; an empty one, as below, is refused instead.
    EXPECT_EQ(LeesUitvoerCrs(LeesQuery("")), TCrs::Crs84);
    const struct {
        const char* uri;
        TCrs crs;
    } gevallen[] = {{kUri84, TCrs::Crs84},
                    {kUriRd, TCrs::Rd},
                    {kUri4258, TCrs::Etrs89},
                    {kUri4326, TCrs::Wgs84}};
    for (const auto& geval : gevallen) {
        SCOPED_TRACE(geval.uri);
        EXPECT_EQ(LeesUitvoerCrs(LeesQuery(std::string("crs=") + geval.uri)), geval.crs);
        EXPECT_EQ(CrsUri(geval.crs), geval.uri);
        EXPECT_EQ(ContentCrs(geval.crs), "<" + std::string(geval.uri) + ">");
    }
    // The URI has to match in full: one trailing slash is enough to refuse it.
    for (const char* fout : {"crs=http://www.opengis.net/def/crs/EPSG/0/3857", "crs=EPSG:28992",
                             "crs=", "crs=http://www.opengis.net/def/crs/OGC/1.3/CRS84/"}) {
        SCOPED_TRACE(fout);
        EXPECT_THROW(LeesUitvoerCrs(LeesQuery(fout)), TOngeldigeParameter);
    }
}

TEST(OpenParameters, LimitOffsetAndLetters) {
    EXPECT_EQ(LeesLimit("1"), 1);
    EXPECT_EQ(LeesLimit("10000"), 10000);
    // A limit above 10000 is lowered to it rather than refused, also when the number does not fit
    // in 64 bits.
    EXPECT_EQ(LeesLimit("10001"), 10000);
    EXPECT_EQ(LeesLimit("99999999999999999999999"), 10000);
    for (const char* fout : {"0", "-1", "", "1.5", "tien"}) {
        SCOPED_TRACE(fout);
        EXPECT_THROW(LeesLimit(fout), TOngeldigeParameter);
    }
    EXPECT_EQ(LeesOffset("0"), 0);
    EXPECT_THROW(LeesOffset("-1"), TOngeldigeParameter);
    // Lower case counts as upper and a repeated letter counts once; B comes out first although W
    // was given first.
    EXPECT_EQ(LeesLetters("module", "W,b,W", "BOMHW"), "BW");
    for (const char* fout : {"", "X", "BW", "B,,W"}) {
        SCOPED_TRACE(fout);
        EXPECT_THROW(LeesLetters("module", fout, "BOMHW"), TOngeldigeParameter);
    }
    // bbox-crs says how to read a bbox, so without one it is refused.
    EXPECT_THROW(LeesFilters(LeesQuery("bbox-crs=" + std::string(kUriRd))), TOngeldigeParameter);
}

// One id per case: the key as the features write it; any other spelling of the same key names
// no feature, so a cache or a client never holds one case under two ids.
TEST(OpenParameters, FeatureIdsHaveOneSpellingPerCase) {
    // The first dash separates module and key, a second one is the key's sign: "M--5" is key -5.
    // Refused are leading zeros, a plus, minus zero, blanks, and 2147483648, one more than
    // std::int32_t holds.
    const struct {
        const char* id;
        char module;  // 0: no feature
        std::int32_t sleutel;
    } gevallen[] = {
        {"B-1075", 'B', 1075},  {"W-0", 'W', 0},      {"O-2147483647", 'O', 2147483647},
        {"M--5", 'M', -5},      {"B-00001075", 0, 0}, {"B-01", 0, 0},
        {"B-00", 0, 0},         {"B--0", 0, 0},       {"B-+1075", 0, 0},
        {"B- 1075", 0, 0},      {"B-1075 ", 0, 0},    {"B-1075x", 0, 0},
        {"B-2147483648", 0, 0}, {"B-", 0, 0},         {"b-1075", 0, 0},
        {"X-1075", 0, 0},       {"B1075", 0, 0},      {"B_1075", 0, 0},
    };
    for (const auto& geval : gevallen) {
        SCOPED_TRACE(geval.id);
        const std::optional<TFeatureId> id = LeesFeatureId(geval.id);
        ASSERT_EQ(id.has_value(), geval.module != 0);
        if (id) {
            EXPECT_EQ(id->module, geval.module);
            EXPECT_EQ(id->sleutel, geval.sleutel);
        }
    }
}

}  // namespace
}  // namespace zr::open
