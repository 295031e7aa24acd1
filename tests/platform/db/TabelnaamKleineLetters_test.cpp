#include <gtest/gtest.h>

#include "platform/db/TabelnaamKleineLetters.h"

namespace zr::db {
namespace {

TEST(TabelnaamKleineLettersTest, LowersTheFirstTableNameAndJoinsTheLines) {
    const struct {
        const char* sql;
        const char* sent;
    } cases[] = {
        {"select * from TBINITIALISATIE where DVSECTIE = 'A'",
         "select * from tbinitialisatie where DVSECTIE = 'A'"},
        {"SELECT X FROM   VwFrm_Aanvragen A WHERE B = 1",
         "SELECT X FROM   vwfrm_aanvragen A WHERE B = 1"},
        {"select a\r\nfrom TB_A\r\nwhere x in (select y From TB_B)",
         "select a  from tb_a  where x in (select y From TB_B)"},
        {"select a\nFrom TB_A", "select a From tb_a"},
        {"select a from TB_A", "select a from tb_a"},
        {"select 1\nwhere 2 = 2", "select 1 where 2 = 2"},
        {"select DATUMFROM, b from TB", "select DATUMFROM, b from TB"},
        {"select A_FROM TB_X from TB", "select A_FROM tb_x from TB"},
        {"select a from", "select a from"},
        {"", ""},
    };
    // The letters "from" count anywhere, also inside a longer name (the A_FROM case), and then
    // the word after them is lowered.
    for (const auto& c : cases) EXPECT_EQ(TabelnaamKleineLetters(c.sql), c.sent) << c.sql;
}

}  // namespace
}  // namespace zr::db
