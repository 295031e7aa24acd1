/*
 * Checks how items are written as CSV and as JSON-FG, with items built in memory, so no database
 * is needed. Item makes one and the same case with or without a point, and the tests hand it to
 * CsvItems, JsonFgFeature or Feature together with a projection. The TRdWgs84 converter comes
 * first in each of these tests, because both the projection and Item take it. Texts and member
 * order are compared exactly; converted coordinates only within a margin or by their first digits.
 */
#include "publication/open/UOpenCsv.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/db/DateTime.h"
#include "publication/open/UOpenJsonFg.h"

namespace zr::open {
namespace {

// A comma, a double quote or a line break puts the cell in quotes, with quotes inside doubled. A
// text that starts with =, +, - or @ gets an apostrophe in front, and that comes before the
// quoting: in the HYPERLINK case the apostrophe stands inside the outer quotes. An = further on,
// as in a=b, changes nothing.
TEST(OpenCsv, WritesACellAsRfc4180AndNoFormula) {
    const struct {
        std::string_view tekst;
        std::string_view verwacht;
    } gevallen[] = {
        {"", ""},
        {"Dorpsstraat", "Dorpsstraat"},
        {"a,b", "\"a,b\""},
        {"zeg \"ja\"", "\"zeg \"\"ja\"\"\""},
        {"twee\r\nregels", "\"twee\r\nregels\""},
        {"een\nregel", "\"een\nregel\""},
        {"=1+1", "'=1+1"},
        {"+31 20", "'+31 20"},
        {"-2", "'-2"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"=HYPERLINK(\"x\",\"y\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
        {"a=b", "a=b"},
        {"'al", "'al"},
        {"Ütrechtseweg", "Ütrechtseweg"},
        {"x\xff", "x\xEF\xBF\xBD"},  // no UTF-8: U+FFFD
    };
    for (const auto& geval : gevallen) {
        SCOPED_TRACE(geval.tekst);
        EXPECT_EQ(CsvCel(geval.tekst), geval.verwacht);
    }
}

// The names must keep the order in which the projection gives its two numbers, or latitudes would
// end up under lon.
TEST(OpenCsv, TheCoordinateColumnsFollowTheAxes) {
    EXPECT_EQ(CoordinaatKolommen(TCrs::Crs84), (std::array<std::string_view, 2>{"lon", "lat"}));
    EXPECT_EQ(CoordinaatKolommen(TCrs::Wgs84), (std::array<std::string_view, 2>{"lat", "lon"}));
    EXPECT_EQ(CoordinaatKolommen(TCrs::Etrs89), (std::array<std::string_view, 2>{"lat", "lon"}));
    EXPECT_EQ(CoordinaatKolommen(TCrs::Rd), (std::array<std::string_view, 2>{"x", "y"}));
}

// A module-B case at the Amersfoort tower, stored in the grid, listed under A and V.
TItem Item(const TRdWgs84& rd, bool metPlaats) {
    // FVergunning and FPerceeladres are dereferenced right after construction, so a new request
    // has to bring both objects along.
    TItem item;
    item.verzoek = std::make_unique<TObjPublicatieVerzoek>();
    TObjBouwverg& zaak = *item.verzoek->FVergunning;
    zaak.FModule = "B";
    zaak.FSleutel = 12;
    zaak.FCategorie = "A";
    zaak.FOntvangstdatum = *EncodeDate(2026, 12, 1);
    zaak.FBesluitdatum = *EncodeDate(2026, 12, 9);
    // The leading = makes the description pass through the formula guard, as the comma in the
    // street below makes that cell need quotes.
    zaak.FWerkzaamheid = "=bouwen";
    zaak.FFase = "vergunning verleend";
    TObjPerceeladres& adres = *item.verzoek->FPerceeladres;
    adres.FStraat = "Lange, Straat";
    adres.FHuisnummer = "1";
    adres.FPostcode = "3811 AA";
    // Without coordinates positie keeps its default, which the writers show as two empty cells or
    // as a null geometry.
    if (metPlaats) {
        adres.FXCoordinaat = "155000";
        adres.FYCoordinaat = "463000";
        item.positie = Positie(adres, "R", rd);
    }
    item.categorieen = "AV";
    return item;
}

// The columns follow the order of the list, not a fixed one, with id in front and the coordinates
// at the end.
TEST(OpenCsv, OneRowPerItemWithItsPointInTheAskedSystem) {
    const TRdWgs84 rd;
    const TCrsProjectie projectie(rd);
    std::vector<TItem> items;
    items.push_back(Item(rd, true));
    items.push_back(Item(rd, false));
    const std::vector<std::string_view> kolommen = {
        "module",     "categorieen",   "omschrijving",        "straat",
        "zaaknummer", "bezwaarBeroep", "ontwerpbesluitdatum", "ipmActiviteiten"};
    // Each row has 11 cells: id, the eight asked for, x and y. The second item has no point and
    // still ends in its empty cells, so the columns stay aligned. The categories AV become one
    // quoted cell, "A,V".
    EXPECT_EQ(CsvItems(items, {}, "http://h/c", TCrs::Rd, projectie, kolommen),
              "id,module,categorieen,omschrijving,straat,zaaknummer,bezwaarBeroep,"
              "ontwerpbesluitdatum,ipmActiviteiten,x,y\r\n"
              "B-12,B,\"A,V\",'=bouwen ,\"Lange, Straat\",12,false,,,155000.0,463000.0\r\n"
              "B-12,B,\"A,V\",'=bouwen ,\"Lange, Straat\",12,false,,,,\r\n");
    // An empty list of columns leaves id and the coordinates, here with latitude first: the row
    // starts with B-12,52.15.
    const std::string wgs84 = CsvItems(items, {}, "http://h/c", TCrs::Wgs84, projectie, {});
    EXPECT_EQ(wgs84.substr(0, wgs84.find("\r\n")), "id,lat,lon");
    EXPECT_TRUE(wgs84.find("\r\nB-12,52.15") != std::string::npos) << wgs84;
}

TEST(OpenJsonFg, PlaceAsStoredGeometryInCrs84TimeFromTheDate) {
    const TRdWgs84 rd;
    const TCrsProjectie projectie(rd);
    const TItem item = Item(rd, true);
    // The last argument says that the coordinates are stored in the grid. Only then is place
    // filled, with the stored 155000 and 463000 unchanged, while geometry carries the same point
    // converted to longitude and latitude.
    const auto feature = JsonFgFeature(item, {}, "http://h/c", projectie, true);
    EXPECT_EQ(feature["featureType"], kFeatureType);
    // Both dates are set, and the date of receipt, 1 December, is taken rather than that of the
    // decision, 9 December.
    EXPECT_EQ(feature["time"], nlohmann::ordered_json({{"date", "2026-12-01"}}));
    EXPECT_EQ(feature["place"]["coordinates"], nlohmann::ordered_json::array({155000.0, 463000.0}));
    const auto geometrie = feature["geometry"]["coordinates"];
    EXPECT_NEAR(geometrie[0].get<double>(), 5.387, 0.01);
    EXPECT_NEAR(geometrie[1].get<double>(), 52.155, 0.01);
    // The GeoJSON feature's members all stay, with JSON-FG's before the geometry.
    std::vector<std::string> namen;
    for (const auto& [naam, _] : feature.items()) namen.push_back(naam);
    EXPECT_EQ(namen, (std::vector<std::string>{"type", "id", "featureType", "time", "place",
                                               "geometry", "properties"}));
    EXPECT_EQ(feature["properties"],
              Feature(item, {}, "http://h/c", TCrs::Crs84, projectie)["properties"]);

    // Stored in WGS84 the geometry says it all; without coordinates there is neither.
    EXPECT_TRUE(JsonFgFeature(item, {}, "http://h/c", projectie, false)["place"].is_null());
    const auto zonder = JsonFgFeature(Item(rd, false), {}, "http://h/c", projectie, true);
    EXPECT_TRUE(zonder["place"].is_null());
    EXPECT_TRUE(zonder["geometry"].is_null());
    // Both dates are emptied, so that neither is left to fill time.
    TItem zonderDatum = Item(rd, false);
    zonderDatum.verzoek->FVergunning->FOntvangstdatum = {};
    zonderDatum.verzoek->FVergunning->FBesluitdatum = {};
    EXPECT_TRUE(JsonFgFeature(zonderDatum, {}, "http://h/c", projectie, true)["time"].is_null());
}

TEST(OpenJsonFg, TheCollectionNamesItsClassesTypeAndSystem) {
    for (const bool opslagRd : {true, false}) {
        nlohmann::ordered_json collectie = {{"type", "FeatureCollection"},
                                            {"numberMatched", 0},
                                            {"features", nlohmann::ordered_json::array()}};
        // The collection is changed in place. The three new members must land between type and
        // numberMatched, not at the end, which an ordered_json makes visible because it keeps the
        // order of insertion.
        MaakJsonFgCollectie(collectie, opslagRd);
        std::vector<std::string> namen;
        for (const auto& [naam, _] : collectie.items()) namen.push_back(naam);
        EXPECT_EQ(namen, (std::vector<std::string>{"type", "conformsTo", "featureType",
                                                   "coordRefSys", "numberMatched", "features"}));
        EXPECT_EQ(collectie["conformsTo"][0],
                  "http://www.opengis.net/spec/json-fg-1/0.2/conf/core");
        EXPECT_EQ(collectie["coordRefSys"], opslagRd
                                                ? "http://www.opengis.net/def/crs/EPSG/0/28992"
                                                : "http://www.opengis.net/def/crs/OGC/1.3/CRS84");
    }
}

}  // namespace
}  // namespace zr::open
