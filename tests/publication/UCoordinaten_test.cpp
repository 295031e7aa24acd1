/*
 * Follows a coordinate from its stored digits to the text in an address: scaled to degrees for
 * system W or kept in metres for R, compared with a bounding box, then written back or blanked.
 * The first two tests work without a database. Those on the fixture put the edges of the box in
 * TBINITIALISATIE before they call Initialiseer, because an object keeps the box it found at that
 * moment.
 */
#include "publication/model/UCoordinaten.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "support/ZaakDbTest.h"

namespace zr {
namespace {

TEST(TCoordinaten, ScalesStoredDigitsToDegrees) {
    struct Geval {
        std::int32_t x;
        double graden;
    };
    // The digits are stored without a decimal point, and X has one digit before it, so their count
    // decides the divisor: 512345 / 10^5 = 5.12345. The divisor stops at 10^6, which is why
    // 51234567 gives 51.234567 and not 5.1234567.
    const Geval xGevallen[] = {{5123456, 5.123456},   {512345, 5.12345},   {51234, 5.1234},
                               {51234567, 51.234567}, {1000000, 1},        {5, 5},
                               {-5123456, -5.123456}, {-512345, -5.12345}, {0, 0}};
    for (const Geval& geval : xGevallen) {
        EXPECT_DOUBLE_EQ(TCoordinaten::SchaalX(geval.x), geval.graden) << geval.x;
    }
    // Y has two digits before the point and its divisor stops at 10^7: 5212345 / 10^5 = 52.12345
    // and 521234567 / 10^7 = 52.1234567.
    const Geval yGevallen[] = {{521234567, 52.1234567}, {52123456, 52.123456},
                               {5212345, 52.12345},     {100000000, 10},
                               {-52123456, -52.123456}, {0, 0}};
    for (const Geval& geval : yGevallen) {
        EXPECT_DOUBLE_EQ(TCoordinaten::SchaalY(geval.x), geval.graden) << geval.x;
    }
    // The most negative value must end the scaling too.
    const std::int32_t kleinste = std::numeric_limits<std::int32_t>::min();
    // This value has no positive counterpart in 32 bits, so scaling may not depend on negating it.
    // With ten digits it reaches the largest divisor on both axes.
    EXPECT_DOUBLE_EQ(TCoordinaten::SchaalX(kleinste), kleinste / 1000000.0);
    EXPECT_DOUBLE_EQ(TCoordinaten::SchaalY(kleinste), kleinste / 10000000.0);
}

TEST(TCoordinaten, ConvertsStoredTextWithoutBox) {
    const TCoordinaten coordinaten;  // WGS84 until initialised
    EXPECT_EQ(coordinaten.Stelsel(), "W");
    EXPECT_FALSE(coordinaten.BoxGeladen());
    struct Geval {
        const char* tekst;
        const char* as;
        double waarde;
    };
    // Text that is not a whole 32-bit number gives 0, as does an axis other than X or Y;
    // 2147483648 is one above the largest value. A stored 0 gives the same answer, so a caller
    // cannot tell it from bad text.
    const Geval gevallen[] = {
        {"5123456", "X", 5.123456},
        {"52123456", "Y", 52.123456},
        {"5123456", "Z", 0},
        {"", "X", 0},
        {"abc", "Y", 0},
        {"155000.5", "X", 0},
        {"0", "X", 0},
        {"2147483648", "X", 0},
        {"-512345", "X", -5.12345},
    };
    for (const Geval& geval : gevallen) {
        EXPECT_DOUBLE_EQ(coordinaten.Converteer(geval.tekst, geval.as), geval.waarde)
            << geval.tekst << " " << geval.as;
    }
    // With no box loaded the check accepts even values that no coordinate can have.
    EXPECT_TRUE(coordinaten.BinnenBox(-1000, 1e9));
}

class CoordinatenTest : public test::ZaakDbTest {
  public:
    // Public because the lambdas in IncompleteBoxChecksNothing call it through a CoordinatenTest
    // reference, which protected access would refuse inside the derived test class. The value
    // enters the statement unquoted, so it must be a numeric literal.
    void Hoek(const std::string& item, const std::string& waarde,
              const std::string& sectie = "RuVo-Publicatielijst") {
        Exec("INSERT INTO TBINITIALISATIE (DVSECTIE, DVITEM, DFNUMBER2) VALUES ('" + sectie +
             "', '" + item + "', " + waarde + ")");
    }
    void Box(const std::string& xzw, const std::string& yzw, const std::string& xno,
             const std::string& yno) {
        // The items differ in case on purpose of the lookup: a box that loads from them shows that
        // they are matched ignoring case.
        Hoek("XCoordinaatZW", xzw);
        Hoek("YCOORDINAATZW", yzw);
        Hoek("xcoordinaatno", xno);
        Hoek("YCoordinaatNO", yno);
    }

  protected:
    TCoordinaten Maak(std::string_view stelsel) {
        TCoordinaten coordinaten;
        coordinaten.Initialiseer(Dm(), stelsel);
        EXPECT_FALSE(Dm().TblTbWorker.Active());
        return coordinaten;
    }
    static std::pair<std::string, std::string> Zet(const TCoordinaten& coordinaten,
                                                   const std::string& x, const std::string& y) {
        TObjPerceeladres adres;
        adres.FXCoordinaat = x;
        adres.FYCoordinaat = y;
        coordinaten.ZetPerceeladres(adres);
        return {adres.FXCoordinaat, adres.FYCoordinaat};
    }
};

TEST_P(CoordinatenTest, ConvertsAndChecksLocations) {
    // Both objects are made before the rows exist and must stay without a box after Box has run.
    const TCoordinaten zonderBoxW = Maak("W");
    const TCoordinaten zonderBoxR = Maak("R");
    Box("3.3", "50.7", "7.3", "53.6");
    const TCoordinaten metBoxW = Maak("W");
    ASSERT_TRUE(metBoxW.BoxGeladen());
    EXPECT_FALSE(zonderBoxW.BoxGeladen());

    using Paar = std::pair<std::string, std::string>;
    struct Geval {
        const TCoordinaten* coordinaten;
        const char* x;
        const char* y;
        Paar uit;
    };
    // For R the digits are not scaled, but they must still form a whole number, and 0 counts as no
    // coordinate. The box includes its edges: 73 and 536 become 7.3 and 53.6 and pass, while 731
    // becomes 7.31, just too far east, and 506 becomes 50.6, just too far south. One axis outside
    // blanks both.
    const Geval gevallen[] = {
        {&zonderBoxR, "155000", "463000", {"155000", "463000"}},
        {&zonderBoxR, "155000.5", "463000", {"", "463000"}},
        {&zonderBoxR, "0", "0", {"", ""}},
        {&zonderBoxW, "5123456", "52123456", {"5.123456", "52.123456"}},
        {&zonderBoxW, "512345", "521234567", {"5.12345", "52.1234567"}},
        {&zonderBoxW, "0", "0", {"", ""}},
        {&zonderBoxW, "", "", {"", ""}},
        // Without a box a bad coordinate loses only itself.
        {&zonderBoxW, "5.1", "52123456", {"", "52.123456"}},
        {&metBoxW, "5123456", "52123456", {"5.123456", "52.123456"}},
        {&metBoxW, "29", "52123456", {"", ""}},              // 2.9 lies west of the box
        {&metBoxW, "33", "52123456", {"3.3", "52.123456"}},  // the edge is inside
        {&metBoxW, "73", "536", {"7.3", "53.6"}},
        {&metBoxW, "731", "52123456", {"", ""}},
        {&metBoxW, "5123456", "507", {"5.123456", "50.7"}},
        {&metBoxW, "5123456", "506", {"", ""}},
        // With a box the 0 of a bad coordinate lies outside, so both are blanked.
        {&metBoxW, "5.1", "52123456", {"", ""}},
        {&metBoxW, "0", "0", {"", ""}},
    };
    for (const Geval& geval : gevallen) {
        EXPECT_EQ(Zet(*geval.coordinaten, geval.x, geval.y), geval.uit)
            << geval.x << " " << geval.y;
    }
}

TEST_P(CoordinatenTest, BoxInMetresForTheNationalGrid) {
    // The edges are in the unit of the system, here metres. 99999 is one metre too far west;
    // 200000, 400000 is the south-east corner, on two edges at once and still inside.
    Box("100000", "400000", "200000", "500000");
    const TCoordinaten rd = Maak("R");
    EXPECT_EQ(rd.Stelsel(), "R");
    EXPECT_EQ(Zet(rd, "155000", "463000"),
              (std::pair<std::string, std::string>{"155000", "463000"}));
    EXPECT_EQ(Zet(rd, "99999", "463000"), (std::pair<std::string, std::string>{"", ""}));
    EXPECT_EQ(Zet(rd, "200000", "400000"),
              (std::pair<std::string, std::string>{"200000", "400000"}));
}

// The box needs exactly four rows, one per edge; anything else switches the check off.
TEST_P(CoordinatenTest, IncompleteBoxChecksNothing) {
    struct Geval {
        const char* naam;
        void (*vul)(CoordinatenTest&);
    };
    const Geval gevallen[] = {
        {"three edges",
         [](CoordinatenTest& t) {
             t.Hoek("XCOORDINAATZW", "3.3");
             t.Hoek("YCOORDINAATZW", "50.7");
             t.Hoek("XCOORDINAATNO", "7.3");
         }},
        {"an edge twice",
         [](CoordinatenTest& t) {
             t.Box("3.3", "50.7", "7.3", "53.6");
             t.Hoek("XCOORDINAATZW", "3.4");
         }},
        {"four rows, one edge missing",
         [](CoordinatenTest& t) {
             // The number of rows is right here, so counting them is not enough to notice that
             // YCOORDINAATNO is missing.
             t.Hoek("XCOORDINAATZW", "3.3");
             t.Hoek("XCOORDINAATZW", "3.3");
             t.Hoek("YCOORDINAATZW", "50.7");
             t.Hoek("XCOORDINAATNO", "7.3");
         }},
        {"edges in another section",
         [](CoordinatenTest& t) {
             t.Hoek("XCOORDINAATZW", "3.3", "Programma");
             t.Hoek("YCOORDINAATZW", "50.7", "Programma");
             t.Hoek("XCOORDINAATNO", "7.3", "Programma");
             t.Hoek("YCOORDINAATNO", "53.6", "Programma");
         }},
    };
    for (const Geval& geval : gevallen) {
        SCOPED_TRACE(geval.naam);
        // Rows left by the previous case would otherwise complete or spoil the box of this one.
        Exec("DELETE FROM TBINITIALISATIE");
        geval.vul(*this);
        const TCoordinaten coordinaten = Maak("W");
        EXPECT_FALSE(coordinaten.BoxGeladen());
        // 29 scales to 2.9, and the single Y digit 1 stands for tens and gives 10. Both lie
        // outside the edges used above, so a check that was still on would blank them.
        EXPECT_EQ(Zet(coordinaten, "29", "1"), (std::pair<std::string, std::string>{"2.9", "10"}));
    }
}

TEST_P(CoordinatenTest, MissingSettingsTableIsAnErrorAndClosesTheDataset) {
    Exec("DROP TABLE TBINITIALISATIE");
    TCoordinaten coordinaten;
    EXPECT_THROW(coordinaten.Initialiseer(Dm(), "W"), db::DbError);
    EXPECT_FALSE(Dm().TblTbWorker.Active());
}

ZR_DB_TEST_SUITE(CoordinatenTest);

}  // namespace
}  // namespace zr
