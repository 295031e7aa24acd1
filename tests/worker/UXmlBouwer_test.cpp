/*
 * Checks the exact XML text that TXmlBouwer writes for a tree built through CreateDocument,
 * AddItem and AddValue. Single values run as input and expected-element pairs through EenWaarde,
 * which builds a small document around each one. Further tests cover order in the tree, replaced
 * text and a restart of the document. Lijst builds one list document either whole or streamed, so
 * that the pieces handed out by Flush and GetXML can be compared with the unstreamed text.
 */
#include "worker/UXmlBouwer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <span>
#include <string>
#include <vector>

namespace zr {
namespace {

// The line break belongs to the declaration; the elements after it are expected with no break
// between them.
const std::string kDeclaratie = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n";

// A document with one child `X` holding the value, as written.
std::string EenWaarde(std::string_view waarde) {
    TXmlBouwer parser;
    parser.CreateDocument("Document");
    // A null parent puts the item directly under the root, so X ends up inside Document.
    parser.AddValue(nullptr, "X", waarde);
    return parser.GetXML();
}

struct Waarde {
    const char* waarde;
    const char* element;  // the element X as written
};

void ControleerWaarden(std::span<const Waarde> cases) {
    for (const Waarde& c : cases) {
        // The input is added to the failure message because the table cases share this one line.
        EXPECT_EQ(EenWaarde(c.waarde), kDeclaratie + "<Document>" + c.element + "</Document>")
            << c.waarde;
    }
}

TEST(TXmlBouwer, EnvelopeOnOneLine) {
    TXmlBouwer parser;
    TXMLItem& root = parser.CreateDocument("Document");
    parser.AddValue(&root, "Versie", "3.2");
    EXPECT_EQ(parser.GetXML(), kDeclaratie + "<Document><Versie>3.2</Versie></Document>");
}

TEST(TXmlBouwer, ValuesAsWritten) {
    // A value of only spaces and control characters gives an empty element, so its CR LF yields no
    // break tag; with any other character present, outer spaces stay. Only the pair CR LF becomes
    // a break: in "a\r\r\nb" the first CR is kept and the following pair turns into <br/>.
    const Waarde cases[] = {
        {"", "<X/>"},
        {"   ", "<X/>"},
        {" \t\r\n\x01", "<X/>"},
        {"  a", "<X>  a</X>"},
        {"a  ", "<X>a  </X>"},
        {"A & B < C", "<X>A &amp; B &lt; C</X>"},
        {"x > \"y\"", "<X>x &gt; &quot;y&quot;</X>"},
        {"l'eau", "<X>l'eau</X>"},
        {"&amp;", "<X>&amp;amp;</X>"},
        {"een\r\ntwee", "<X>een<br/>twee</X>"},
        {"een\rtwee\ndrie", "<X>een\rtwee\ndrie</X>"},
        {"\r\n\r\nx", "<X><br/><br/>x</X>"},
        {"a\r\r\nb", "<X>a\r<br/>b</X>"},
        {"caf\xc3\xa9", "<X>caf\xc3\xa9</X>"},
    };
    ControleerWaarden(cases);
}

// Only a text that is one whole CDATA section goes out as markup; whatever merely begins like
// one is text, so that no value can leave a section open or add elements after it.
TEST(TXmlBouwer, OnlyOneWholeCdataSectionPassesUnescaped) {
    // The opening mark must start the value and the first closing mark must end it.
    // "<![CDATA[]]]>" passes with "]" as its content, while "<![CDATA[x]]>]]>" is escaped because
    // its section closes early. One space before or after the section also makes it plain text.
    const Waarde cases[] = {
        {"<![CDATA[a < b & c]]>", "<X><![CDATA[a < b & c]]></X>"},
        {"<![CDATA[]]>", "<X><![CDATA[]]></X>"},
        {"<![CDATA[]]]>", "<X><![CDATA[]]]></X>"},
        {"<![CDATA[een\r\ntwee]]>", "<X><![CDATA[een\r\ntwee]]></X>"},
        {"<![CDATA[", "<X>&lt;![CDATA[</X>"},
        {"<![CDATA[]>", "<X>&lt;![CDATA[]&gt;</X>"},
        {"<![CDATA[tekst die na honderd tekens is afgekapt",
         "<X>&lt;![CDATA[tekst die na honderd tekens is afgekapt</X>"},
        {"<![cdata[x<y]]>", "<X>&lt;![cdata[x&lt;y]]&gt;</X>"},
        {"<![CDATA[x]]><y/>", "<X>&lt;![CDATA[x]]&gt;&lt;y/&gt;</X>"},
        {"<![CDATA[x]]>]]>", "<X>&lt;![CDATA[x]]&gt;]]&gt;</X>"},
        {"<![CDATA[a]]><![CDATA[b]]>", "<X>&lt;![CDATA[a]]&gt;&lt;![CDATA[b]]&gt;</X>"},
        {" <![CDATA[x<y]]>", "<X> &lt;![CDATA[x&lt;y]]&gt;</X>"},
        {"<![CDATA[x<y]]> ", "<X>&lt;![CDATA[x&lt;y]]&gt; </X>"},
    };
    ControleerWaarden(cases);
}

TEST(TXmlBouwer, TreeOrderTextBeforeChildrenAndReplacedText) {
    TXmlBouwer parser;
    TXMLItem& root = parser.CreateDocument("Document");
    TXMLItem& code = parser.AddValue(&root, "Verwerkingscode", "999");
    TXMLItem& lijst = parser.AddItem(nullptr, "Aanvragen");
    parser.AddItem(&lijst, "Aanvraag");
    TXMLItem& tweede = parser.AddValue(&lijst, "Aanvraag", "tekst");
    parser.AddValue(&tweede, "Kind", "k");
    parser.AddItem(nullptr, "Leeg");
    // The reference from AddValue is used after siblings were added, so items must keep their
    // address while the tree grows.
    code.SetText("0");
    EXPECT_EQ(parser.GetXML(),
              kDeclaratie +
                  "<Document><Verwerkingscode>0</Verwerkingscode><Aanvragen><Aanvraag/>"
                  "<Aanvraag>tekst<Kind>k</Kind></Aanvraag></Aanvragen><Leeg/></Document>");
    EXPECT_EQ(tweede.Parent(), &lijst);
    code.SetText("  ");
    // A second GetXML after the change must show the new state, with blank text collapsing to an
    // empty element.
    EXPECT_NE(parser.GetXML().find("<Verwerkingscode/>"), std::string::npos);
}

TEST(TXmlBouwer, CreateDocumentStartsAfresh) {
    TXmlBouwer parser;
    TXMLItem& eerste = parser.CreateDocument("Eerste");
    parser.AddValue(&eerste, "A", "1");
    // The old root gets both a child and text, so either one surviving the restart would show up.
    eerste.SetText("tekst");
    parser.CreateDocument("Document");
    EXPECT_EQ(parser.GetXML(), kDeclaratie + "<Document/>");
}

TEST(TXmlBouwer, EscapeElementText) {
    EXPECT_EQ(EscapeElementText("a&b<c>d\"e'f\r\ng"), "a&amp;b&lt;c&gt;d&quot;e'f<br/>g");
    EXPECT_EQ(EscapeElementText("<![CDATA["), "&lt;![CDATA[");
    EXPECT_EQ(EscapeElementText("\r\n\r\nab\r"), "<br/><br/>ab\r");
    // Bytes above 127 pass unchanged, both as a pair and alone; only the ampersand between them is
    // escaped.
    EXPECT_EQ(EscapeElementText("\xC3\xA9&\xE9"), "\xC3\xA9&amp;\xE9");
    EXPECT_EQ(EscapeElementText("<![CDATA"), "&lt;![CDATA");
}

// A list document as the list operation builds it; flush: write out each entry as it is done.
std::string Lijst(bool flush, std::vector<std::string>* pieces) {
    TXmlBouwer bouwer;
    // The sink is set before the document is created. Each piece is copied into a string, and the
    // pointer may be null when flush is false because it is then never used.
    if (flush) bouwer.StreamInto([pieces](std::string_view piece) { pieces->emplace_back(piece); });
    TXMLItem& document = bouwer.CreateDocument("Document");
    TXMLItem& envelop = bouwer.AddItem(&document, "Envelop");
    bouwer.AddValue(&envelop, "Verwerkingscode", "0");
    bouwer.AddValue(&document, "Leeg", "");
    TXMLItem& aanvragen = bouwer.AddItem(&document, "Aanvragen");
    for (int i = 0; i < 3; ++i) {
        TXMLItem& aanvraag = bouwer.AddItem(&aanvragen, "Aanvraag");
        bouwer.AddValue(&aanvraag, "Omschrijving", "a & b\r\n<" + std::to_string(i) + ">");
        bouwer.AddValue(&aanvraag, "Leeg", " ");
        // Runs in both modes. When streaming, this drops the finished entry, so the aanvraag
        // reference must not be used afterwards, while aanvragen stays open for the next one.
        bouwer.Flush(aanvragen);
        if (flush) {
            EXPECT_TRUE(aanvragen.Children().empty()) << "a written entry is dropped";
        }
    }
    // When streaming, this call also sends the closing tags to the sink, so it must come before
    // the pieces are added up. It still returns the whole text.
    const std::string laatste = bouwer.GetXML();
    if (flush) {
        EXPECT_EQ(laatste, std::accumulate(pieces->begin(), pieces->end(), std::string()));
        EXPECT_EQ(bouwer.StreamedSize(), laatste.size());
    }
    return laatste;
}

TEST(TXmlBouwer, AStreamedDocumentIsTheSameTextInPieces) {
    std::vector<std::string> pieces;
    const std::string heel = Lijst(false, nullptr);
    Lijst(true, &pieces);
    // An assertion that stops the test, since back() below needs a non-empty vector.
    ASSERT_EQ(pieces.size(), 4u);  // the start with the first entry, two entries, the end
    EXPECT_EQ(std::accumulate(pieces.begin(), pieces.end(), std::string()), heel);
    EXPECT_EQ(pieces.back(), "</Aanvragen></Document>");
}

}  // namespace
}  // namespace zr
