#include "publication/open/UCrs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zr::open {
namespace {

// Amersfoort, the grid's origin, in every system. ETRS89 and WGS84 differ by well under a metre
// here, and PROJ's transformation between them is EPSG's null one.
TEST(Crs, AmersfoortInEverySystemInItsAxisOrder) {
    const TRdWgs84 rd;
    const TCrsProjectie projectie(rd);
    const TLengteBreedte amersfoort{5.38720621, 52.15517440};
    const struct {
        TCrs crs;
        double eerste, tweede, marge;
    } gevallen[] = {
        {TCrs::Crs84, 5.38720621, 52.15517440, 1e-7},
        {TCrs::Wgs84, 52.15517440, 5.38720621, 1e-7},
        {TCrs::Etrs89, 52.15517440, 5.38720621, 1e-5},
        {TCrs::Rd, 155000, 463000, 1.5},
    };
    for (const auto& geval : gevallen) {
        SCOPED_TRACE(std::string(CrsUri(geval.crs)));
        const auto punt = projectie.Projecteer(amersfoort, geval.crs);
        ASSERT_TRUE(punt);
        EXPECT_NEAR((*punt)[0], geval.eerste, geval.marge);
        EXPECT_NEAR((*punt)[1], geval.tweede, geval.marge);
        // The east-north form is the same point in the other order where latitude comes first.
        const auto oostNoord = projectie.NaarCrs(amersfoort, geval.crs);
        ASSERT_TRUE(oostNoord);
        const bool om = BreedteEerst(geval.crs);
        EXPECT_NEAR(om ? oostNoord->noord : oostNoord->oost, (*punt)[0], 1e-2);
        EXPECT_NEAR(om ? oostNoord->oost : oostNoord->noord, (*punt)[1], 1e-2);
    }
}

TEST(Crs, AnswersAreRoundedToACentimetre) {
    const TRdWgs84 rd;
    const TCrsProjectie projectie(rd);
    const auto graden = projectie.Projecteer({5.123456789, 52.987654321}, TCrs::Crs84);
    ASSERT_TRUE(graden);
    EXPECT_DOUBLE_EQ((*graden)[0], 5.1234568);
    EXPECT_DOUBLE_EQ((*graden)[1], 52.9876543);
    const auto meters = projectie.Projecteer({5.38720621, 52.15517440}, TCrs::Rd);
    ASSERT_TRUE(meters);
    EXPECT_DOUBLE_EQ((*meters)[0] * 100, std::round((*meters)[0] * 100));
}

TEST(Crs, EveryListedSystemHasItsUri) {
    for (const TCrs crs : kCrsLijst) {
        SCOPED_TRACE(std::string(CrsUri(crs)));
        EXPECT_EQ(CrsVan(CrsUri(crs)), crs);
        EXPECT_TRUE(CrsUri(crs).starts_with("http://www.opengis.net/def/crs/"));
    }
    EXPECT_FALSE(CrsVan("http://www.opengis.net/def/crs/EPSG/0/3857"));
    EXPECT_FALSE(CrsVan("EPSG:4326"));
    EXPECT_FALSE(CrsVan(""));
}

}  // namespace
}  // namespace zr::open
