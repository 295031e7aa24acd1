#include "platform/db/Utf16.h"

#include <gtest/gtest.h>

namespace zr::db {
namespace {

TEST(Utf16Test, ConvertsBothWaysAndReplacesWhatIsNoCharacter) {
    const struct {
        std::string utf8;
        std::u16string utf16;
        std::string back;  // UTF-8 of utf16; the same as utf8 unless utf8 was invalid
    } cases[] = {
        {"", u"", ""},
        {"Laan \xC3\xAB \xE2\x82\xAC \xF0\x9F\x8F\xA0", u"Laan \u00EB \u20AC \U0001F3E0",
         "Laan \xC3\xAB \xE2\x82\xAC \xF0\x9F\x8F\xA0"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        // A lone continuation byte, a cut sequence, an overlong "/", an encoded surrogate and a
        // code point past U+10FFFF each give one U+FFFD per byte that starts nothing valid.
        {"\x80", u"\uFFFD", "\xEF\xBF\xBD"},
        {"x\xC3", u"x\uFFFD", "x\xEF\xBF\xBD"},
        {"\xC0\xAF", u"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(Utf8(c.utf16), c.back) << c.utf8;
    }
}

TEST(Utf16Test, UnpairedSurrogatesBecomeReplacementCharacters) {
    EXPECT_EQ(Utf8(std::u16string{u'a', char16_t{0xD800}}), "a\xEF\xBF\xBD");
    EXPECT_EQ(Utf8(std::u16string{char16_t{0xDC00}, u'b'}),
              "\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(Utf8(std::u16string{char16_t{0xD83C}, char16_t{0xDFE0}}), "\xF0\x9F\x8F\xA0");
}

}  // namespace
}  // namespace zr::db
