#include "publication/open/URdWgs84.h"

#include <gtest/gtest.h>

namespace zr::open {
namespace {

struct Referentiepunt {
    const char* naam;
    TRdPunt rd;
    TLengteBreedte wgs84;
    double marge;  // degrees
};

// Published RDNAPTRANS positions. Without the correction grid PROJ applies the Helmert
// transformation, which stays within about a metre (1e-5 degree) near Amersfoort and a few
// metres at the edges of the country.
const Referentiepunt kPunten[] = {
    {"Amersfoort, origin of the grid", {155000, 463000}, {5.38720621, 52.15517440}, 1e-5},
    {"Amsterdam, Westertoren", {120700.723, 487525.501}, {4.88352559, 52.37453253}, 3e-5},
    {"Groningen, Martinitoren", {233883.131, 582065.167}, {6.56820053, 53.21938317}, 3e-5},
};

TEST(RdWgs84, ReferencePointsBothWays) {
    const TRdWgs84 projectie;
    for (const Referentiepunt& punt : kPunten) {
        SCOPED_TRACE(punt.naam);
        const auto wgs84 = projectie.NaarWgs84(punt.rd);
        ASSERT_TRUE(wgs84);
        EXPECT_NEAR(wgs84->lon, punt.wgs84.lon, punt.marge);
        EXPECT_NEAR(wgs84->lat, punt.wgs84.lat, punt.marge);
        const auto rd = projectie.NaarRd(*wgs84);
        ASSERT_TRUE(rd);
        EXPECT_NEAR(rd->x, punt.rd.x, 0.01);
        EXPECT_NEAR(rd->y, punt.rd.y, 0.01);
    }
}

}  // namespace
}  // namespace zr::open
