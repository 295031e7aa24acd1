#include "publication/model/UInstellingenSectie.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/ZaakDbTest.h"

namespace zr::test {
namespace {

class InstellingenSectieTest : public ZaakDbTest {};

// More items than one statement takes are read in several; each answers as its own lookup
// would: the text, the logical and the number of its row, matched ignoring case, and no row
// as the empty text and no number.
TEST_P(InstellingenSectieTest, ManyItemsInSeveralStatements) {
    std::vector<std::string> namen;
    for (std::size_t i = 0; i < TInstellingenSectie::kItemsPerStatement + 50; ++i)
        namen.push_back("Item_" + std::to_string(i));
    Instelling("item_0", "eerste");
    Getal(namen[TInstellingenSectie::kItemsPerStatement], "2.5");
    Logisch(namen.back(), "T");
    Insert(
        "TBINITIALISATIE",
        {{"DVSECTIE", Q("Andere sectie")}, {"DVITEM", Q(namen[1])}, {"DVSTRING", Q("niet deze")}});
    const std::vector<std::string_view> items(namen.begin(), namen.end());
    TInstellingenSectie sectie;
    sectie.Laden(Dm().TblInstel, "RUVO-PUBLICATIELIJST", items);
    EXPECT_FALSE(Dm().TblInstel.Active());

    EXPECT_EQ(sectie.Tekst("ITEM_0"), "eerste");
    EXPECT_EQ(sectie.Getal(namen[0]), 0.0);
    EXPECT_EQ(sectie.Tekst(namen[1]), "");
    EXPECT_EQ(sectie.Getal(namen[1]), std::nullopt);
    EXPECT_EQ(sectie.Getal(namen[TInstellingenSectie::kItemsPerStatement]), 2.5);
    EXPECT_EQ(sectie.Logic(namen.back()), "T");
    EXPECT_EQ(sectie.Tekst("Niet gevraagd"), "");
}

ZR_DB_TEST_SUITE(InstellingenSectieTest);

}  // namespace
}  // namespace zr::test
