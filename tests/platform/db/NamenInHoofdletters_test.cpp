/*
 * Checks that NamenInHoofdletters raises keywords, names and parameters to upper case but copies
 * text in single or double quotes unchanged.
 */
#include "platform/db/NamenInHoofdletters.h"

#include <gtest/gtest.h>

namespace zr::db {
namespace {

TEST(NamenInHoofdletters, UpperCasesEverythingButLiteralsAndQuotedNames) {
    // A doubled quote does not end a literal, so the x after it''s stays lower case, and an
    // unclosed literal runs to the end. Bytes outside ASCII stay as they are.
    const struct {
        std::string sql;
        std::string verzonden;
    } cases[] = {
        {"select * from TbTermijnbewStappen where DnKey = :Sleutel",
         "SELECT * FROM TBTERMIJNBEWSTAPPEN WHERE DNKEY = :SLEUTEL"},
        {"Select DvNaam from vwadm_views where Upper(DvNaam) = 'vwFrm'",
         "SELECT DVNAAM FROM VWADM_VIEWS WHERE UPPER(DVNAAM) = 'vwFrm'"},
        {"select a from t where b like '%melding%' and c = 'it''s x' and d = e",
         "SELECT A FROM T WHERE B LIKE '%melding%' AND C = 'it''s x' AND D = E"},
        {"select \"MixedCase\" from t", "SELECT \"MixedCase\" FROM T"},
        {"select x from t where y = 'open", "SELECT X FROM T WHERE Y = 'open"},
        {"select \xC3\xABx from t", "SELECT \xC3\xABX FROM T"},
    };
    for (const auto& c : cases) EXPECT_EQ(NamenInHoofdletters(c.sql), c.verzonden) << c.sql;
}

}  // namespace
}  // namespace zr::db
