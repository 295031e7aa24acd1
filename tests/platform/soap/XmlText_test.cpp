/*
 * Checks the XML text layer from the bottom up: escaping of single values, the UTF-8 and
 * Windows-1252 helpers, and the two writers that turn a pugixml tree into text. The tests share
 * one rule: what XML cannot carry, be it a malformed byte, a control character or a noncharacter,
 * comes out as U+FFFD, so that the result is well formed whatever went in. The writers' output is
 * compared byte for byte, and the compact form is also parsed again to see what survives.
 */
#include "platform/soap/XmlText.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace zr::soap {
namespace {

// One input with its expected form in element text and in an attribute value. The input is a
// std::string so that it can hold a NUL. The name becomes part of the test's name, where Google
// Test allows only letters, digits and underscores.
struct EscapeCase {
    const char* name;
    std::string input;
    std::string text;
    std::string attribute;
};

class EscapeTest : public ::testing::TestWithParam<EscapeCase> {};

// Attributes need more references than text: a parser turns a raw tab or line feed in an attribute
// into a blank, and a raw quote would end the value. A carriage return is written as a reference
// in both, because a parser would otherwise fold CR LF into LF.
TEST_P(EscapeTest, EscapesForTextAndAttributes) {
    EXPECT_EQ(EscapeText(GetParam().input), GetParam().text);
    EXPECT_EQ(EscapeAttribute(GetParam().input), GetParam().attribute);
}

// Malformed input gives one U+FFFD per byte, so the cut-off sequence E2 82 gives two, while the
// noncharacter EF BF BE is a well-formed sequence of three bytes and gives one.
INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeTest,
    ::testing::Values(
        EscapeCase{"plain", "abc", "abc", "abc"},
        EscapeCase{"markup", "<a href=\"x\">&</a>", "&lt;a href=\"x\"&gt;&amp;&lt;/a&gt;",
                   "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;"},
        EscapeCase{"cdataEnd", "]]>", "]]&gt;", "]]&gt;"},
        EscapeCase{"crlf", "a\r\nb", "a&#13;\nb", "a&#13;&#10;b"},
        EscapeCase{"tab", "a\tb", "a\tb", "a&#9;b"},
        EscapeCase{"apostrophe", "it's", "it's", "it's"},
        // Plain runs of every length between the characters that need a hand.
        EscapeCase{"mixedRuns", "<x\"y\xC3\xA9z&\x7F\n>", "&lt;x\"y\xC3\xA9z&amp;\x7F\n&gt;",
                   "&lt;x&quot;y\xC3\xA9z&amp;\x7F&#10;&gt;"},
        EscapeCase{"utf8Kept", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                   "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        EscapeCase{"controlReplaced",
                   std::string("a\x01"
                               "b\0c",
                               5),
                   "a\xEF\xBF\xBD"
                   "b\xEF\xBF\xBD"
                   "c",
                   "a\xEF\xBF\xBD"
                   "b\xEF\xBF\xBD"
                   "c"},
        EscapeCase{"latin1ByteReplaced", "caf\xE9", "caf\xEF\xBF\xBD", "caf\xEF\xBF\xBD"},
        EscapeCase{"noncharacterReplaced", "\xEF\xBF\xBE", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
        EscapeCase{"cutSequenceReplaced", "ab\xE2\x82", "ab\xEF\xBF\xBD\xEF\xBF\xBD",
                   "ab\xEF\xBF\xBD\xEF\xBF\xBD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8Test, AcceptsWellFormedAndRefusesTheRest) {
    // The two sequences that start with F4 are neighbours on either side of the last code point.
    // In the Latin-1 case E9 announces three bytes, but the t after it is no continuation byte.
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"\xC3\xA9", true},
        {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
        {"\xC0\xAF", false},          // overlong '/'
        {"\xE0\x80\xAF", false},      // overlong, three bytes
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
        {"\x80", false},              // stray continuation
        {"\xC3", false},              // cut short
        {"\xE9t\xE9", false},         // Latin-1
    };
    for (const auto& c : cases) {
        // PrintToString shows the bytes as escapes, so that a failure on malformed text stays
        // readable.
        EXPECT_EQ(IsValidUtf8(c.text), c.valid) << ::testing::PrintToString(c.text);
    }
}

// Windows-1252 differs from Latin-1 only in the bytes 80 to 9F. The five that it leaves unassigned
// become the code points of the same number, so 81 turns into C2 81 and no byte is lost.
TEST(Windows1252Test, MapsTheCodePageToUtf8) {
    const struct {
        std::string input;
        std::string utf8;
    } cases[] = {
        {"plain", "plain"},
        {"\x80", "\xE2\x82\xAC"},                                              // euro sign
        {"\x9F", "\xC5\xB8"},                                                  // Y with diaeresis
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // unassigned
        {"\xA0\xE9\xFF", "\xC2\xA0\xC3\xA9\xC3\xBF"},                          // as Latin-1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(Windows1252ToUtf8(c.input), c.utf8);
        EXPECT_TRUE(IsValidUtf8(Windows1252ToUtf8(c.input)));
    }
}

TEST(Utf8Test, CodePointsOfEachLength) {
    // The characters take 1, 2, 3 and 4 bytes, so pos runs through 0, 1, 3 and 6 and ends at 10.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const char32_t expected[] = {U'a', 0xE9, 0x20AC, 0x1F600};
    std::size_t pos = 0;
    for (const char32_t c : expected) {
        const std::size_t length = Utf8SequenceLength(text, pos);
        // A length of 0 would leave pos where it is, so the test stops here.
        ASSERT_NE(length, 0u);
        EXPECT_EQ(Utf8CodePoint(text, pos, length), c);
        pos += length;
    }
    EXPECT_EQ(pos, text.size());
}

// A tree with stored texts that XML cannot carry as they are: the compact form replaces them,
// keeps CR as a reference in text and attribute, and a parser reads back what it can carry.
TEST(CompactXmlTest, WritesTheTreeWellFormedWhateverItsTextsHold) {
    // Seven units need replacing: the four bytes C3, FF, FE and 80, which form no sequence, then
    // two noncharacters of three bytes each, and the control character 01.
    const std::string hostile = "x\xC3\xFF\xFE\x80\xEF\xBF\xBE\xEF\xBF\xBF\x01\r\n\r<&]]>";
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    pugi::xml_node feed = document.append_child("feed");
    feed.append_attribute("xmlns") = "http://www.w3.org/2005/Atom";
    feed.append_child("title").text().set(hostile.c_str());
    feed.append_child("link").append_attribute("href") = hostile.c_str();
    feed.append_child("empty");
    const std::string replaced =
        "x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
        "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD";
    const std::string text = CompactXml(document);
    EXPECT_EQ(text,
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
              "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>" +
                  replaced + "&#13;\n&#13;&lt;&amp;]]&gt;</title><link href=\"" + replaced +
                  "&#13;&#10;&#13;&lt;&amp;]]&gt;\"/><empty/></feed>");
    EXPECT_TRUE(IsValidUtf8(text));
    pugi::xml_document parsed;
    ASSERT_TRUE(parsed.load_string(text.c_str()));
    // The carriage returns survive because they were written as references, which a parser does
    // not normalise as it does raw line ends.
    EXPECT_EQ(std::string(parsed.child("feed").child_value("title")), replaced + "\r\n\r<&]]>");
    EXPECT_EQ(std::string(parsed.child("feed").child("link").attribute("href").value()),
              replaced + "\r\n\r<&]]>");
}

// A comment node serves as the example. Both writers throw instead of leaving it out silently.
TEST(CompactXmlTest, RefusesNodesItHasNoFormFor) {
    pugi::xml_document document;
    document.append_child("a").append_child(pugi::node_comment).set_value("c");
    EXPECT_THROW(CompactXml(document), std::invalid_argument);
    EXPECT_THROW(IndentedXml(document), std::invalid_argument);
}

// The form of the WSDLs: one element a line, two blanks a level, an element with text on one
// line, values escaped as in the compact form.
TEST(IndentedXmlTest, WritesOneElementALine) {
    // An element that holds text keeps its child elements on the same line too, because line
    // breaks and blanks put between them would become part of its text.
    const struct Case {
        const char* name;
        const char* xml;  // parsed as it stands, so the tree holds no whitespace
        const char* expected;
    } cases[] = {
        {"declaration and an empty root", "<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a/>\n"},
        {"nesting", "<a x=\"1\"><b><c y=\"2\" z=\"3\"/></b><d/></a>",
         "<a x=\"1\">\n  <b>\n    <c y=\"2\" z=\"3\"/>\n  </b>\n  <d/>\n</a>\n"},
        {"an element with text stays on its line", "<a><b>t<c/>u</b></a>",
         "<a>\n  <b>t<c/>u</b>\n</a>\n"},
        {"attribute values escaped, apostrophe kept",
         "<a v=\"&amp;&lt;&gt;&quot;'&#13;&#10;&#9;\"/>",
         "<a v=\"&amp;&lt;&gt;&quot;'&#13;&#10;&#9;\"/>\n"},
        {"text escaped, quote and apostrophe kept", "<a><b>&amp;&lt;&gt;\"'&#13;</b></a>",
         "<a>\n  <b>&amp;&lt;&gt;\"'&#13;</b>\n</a>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pugi::xml_document document;
        // By default pugixml drops the declaration, so the flag is needed for the first case to
        // have one to write.
        ASSERT_TRUE(document.load_string(c.xml, pugi::parse_default | pugi::parse_declaration));
        EXPECT_EQ(IndentedXml(document), c.expected);
    }
}

TEST(IndentedXmlTest, ReplacesWhatXmlCannotCarry) {
    pugi::xml_document document;
    document.append_child("a").append_attribute("v") = "x\xFF\x01y";
    EXPECT_EQ(IndentedXml(document), "<a v=\"x\xEF\xBF\xBD\xEF\xBF\xBDy\"/>\n");
}

}  // namespace
}  // namespace zr::soap
