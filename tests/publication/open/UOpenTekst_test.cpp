#include "publication/open/UOpenTekst.h"

#include <gtest/gtest.h>

#include <string>

namespace zr::open {
namespace {

TEST(OpenTekst, LettersAndDigitsOfEveryScript) {
    const struct {
        const char* tekst;
        bool heeft;
    } gevallen[] = {
        {"", false},
        {"- . , / & ( )", false},
        {"\xC2\xA0\xE2\x80\x8B\xE2\x80\x83\xEF\xBB\xBF", false},  // NBSP, ZWSP, em space, BOM
        {"\xCC\x81", false},                                      // a combining mark alone
        {"\xE2\x82\xAC\xC2\xA9\xE2\x84\xA2", false},              // euro, copyright, trade mark
        {"\xC2\xB2\xC2\xBD", false},                              // superscript two, one half
        {"\xFF\xFE\xC3", false},                                  // no UTF-8
        {"a", true},
        {"7", true},
        {"\xC3\xA9", true},           // é
        {"\xC2\xAA", true},           // feminine ordinal: a letter (Lo)
        {"\xCE\xA9", true},           // Greek Omega
        {"\xD0\x96", true},           // Cyrillic Zhe
        {"\xD7\x90", true},           // Hebrew Alef
        {"\xD9\xA3", true},           // Arabic-Indic digit three
        {"\xE0\xA4\x95", true},       // Devanagari Ka
        {"\xE3\x81\x82", true},       // Hiragana A
        {"\xEF\xBC\xA1", true},       // fullwidth A
        {"\xF0\x9D\x90\x80", true},   // mathematical bold A
        {"\xF0\xA0\x80\x80", true},   // CJK extension B
        {"\xF0\x9F\x98\x80", false},  // an emoji
        {"\xE2\x80\x8B-\xE2\x80\x8Bx", true},
    };
    for (const auto& geval : gevallen) {
        SCOPED_TRACE(::testing::PrintToString(std::string(geval.tekst)));
        EXPECT_EQ(HeeftLetterOfCijfer(geval.tekst), geval.heeft);
    }
}

TEST(OpenTekst, HtmlTextIsEscapedAndHoldsOnlyWhatXmlCarries) {
    const struct {
        std::string tekst;
        std::string html;
    } gevallen[] = {
        {"Kaart & <b>'data'</b> \"x\"",
         "Kaart &amp; &lt;b&gt;&#39;data&#39;&lt;/b&gt; &quot;x&quot;"},
        {"\xC2\xA9 Kadaster", "\xC2\xA9 Kadaster"},
        {"a\r\nb\rc\td", "a&#13;&#10;b&#13;c&#9;d"},
        {"''", "&#39;&#39;"},
        {std::string("\xC3\xFF\xFE\x80\xEF\xBF\xBE\xEF\xBF\xBF\x01\0", 12),
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
         "\xEF\xBF\xBD"},
    };
    for (const auto& geval : gevallen) {
        SCOPED_TRACE(::testing::PrintToString(geval.tekst));
        EXPECT_EQ(HtmlTekst(geval.tekst), geval.html);
    }
}

}  // namespace
}  // namespace zr::open
