#include "publication/model/UPublAanvrSoorten.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr {
namespace {

std::vector<std::string> Zichtbaar(const TPublAanvrSoorten& soorten) {
    std::vector<std::string> uit;
    for (const TPublAanvrSoort* rij : soorten.Zichtbaar()) uit.push_back(rij->DvKeySoort);
    return uit;
}

TEST(PublAanvrSoorten, FilterShowsTheRowsOfOneKindInTableOrder) {
    TPublAanvrSoorten soorten;
    soorten.VoegToe("B", "2", 2LL);
    soorten.VoegToe("PB", "9", 9LL);
    soorten.VoegToe("B", "1", 1LL);
    soorten.VoegToe("B", "2", 2LL);
    soorten.ZetFilter("B");
    EXPECT_EQ(Zichtbaar(soorten), (std::vector<std::string>{"2", "1", "2"}));
    // A key listed twice makes two entries of one case row.
    EXPECT_EQ(soorten.AantalZichtbaar("2"), 2u);
    EXPECT_EQ(soorten.AantalZichtbaar("9"), 0u);
    soorten.ZetFilter("PB");
    EXPECT_EQ(Zichtbaar(soorten), (std::vector<std::string>{"9"}));
    // The comparison is exact: another letter case or padding is another kind.
    soorten.ZetFilter("pb");
    EXPECT_TRUE(soorten.Zichtbaar().empty());
    soorten.Leeg();
    EXPECT_TRUE(soorten.IsEmpty());
}

TEST(PublAanvrSoorten, LongTextsAreCutToTheFieldWidthsInCharacters) {
    TPublAanvrSoorten soorten;
    soorten.VoegToe("ééééééééééé", "1234567890", 1234567890LL);
    soorten.VoegToe("W", "ABC", std::string("ABC"));
    const TPublAanvrSoort& lang = soorten.Rijen().at(0);
    EXPECT_EQ(lang.DvVanToepOp, "éééééééééé");
    EXPECT_EQ(lang.DvKeySoort, "123456789");
    // A cut key is bound back as the text it is compared as.
    EXPECT_EQ(std::get<std::string>(lang.Sleutel), "123456789");
    EXPECT_EQ(std::get<std::string>(soorten.Rijen().at(1).Sleutel), "ABC");
    soorten.ZetFilter("éééééééééé");
    EXPECT_EQ(soorten.AantalZichtbaar("123456789"), 1u);
}

}  // namespace
}  // namespace zr
