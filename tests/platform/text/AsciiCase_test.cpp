/*
 * Tests case folding and case-blind comparison that touch only the letters A to Z and leave all
 * other bytes alone.
 */
#include "platform/text/AsciiCase.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

TEST(AsciiCaseTest, FoldsAsciiLettersOnly) {
    // "Éé" in UTF-8 and in code page 1252: their bytes stay as they are.
    EXPECT_EQ(AsciiLowerCase("AzZ@[`{ \xC3\x89\xC3\xA9 \xC9"), "azz@[`{ \xC3\x89\xC3\xA9 \xC9");
    // The signs @, [, ` and { lie directly beside the letter ranges, so a bound that is off by one
    // shows here.
    EXPECT_EQ(AsciiUpperCase("aZz@[`{ \xC3\xA9 \xE9"), "AZZ@[`{ \xC3\xA9 \xE9");
}

TEST(AsciiCaseTest, ComparesIgnoringCase) {
    // "@" and "`" differ only in the bit that separates upper from lower case, so folding by that
    // bit alone would wrongly match them.
    const struct {
        const char* text;
        const char* other;
        bool equal;
        bool startsWith;
    } cases[] = {
        {"RuVo-Publicatielijst", "RUVO-PUBLICATIELIJST", true, true},
        {"Zr_Publicatie.DLL", "zr_publicatie", false, true},
        {"Zr", "zr_publicatie", false, false},
        {"", "", true, true},
        {"\xC3\x89", "\xC3\xA9", false, false},
        {"@", "`", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EqualsIgnoringCase(c.text, c.other), c.equal) << c.text << " / " << c.other;
        EXPECT_EQ(StartsWithIgnoringCase(c.text, c.other), c.startsWith)
            << c.text << " / " << c.other;
    }
    // FROM starts at index 9. From 12 only three characters remain, too few for the word, and a
    // position past the end fails even for an empty word.
    EXPECT_TRUE(MatchesIgnoringCaseAt("select a FROM b", 9, "from"));
    EXPECT_FALSE(MatchesIgnoringCaseAt("select a FROM b", 12, "from"));
    EXPECT_FALSE(MatchesIgnoringCaseAt("ab", 3, ""));
}

}  // namespace
}  // namespace zr
