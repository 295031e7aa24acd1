/*
 * Runs ParseRequest and SoapActionMatches over request texts and checks the operation, arguments
 * and SOAP version read, or the Fault thrown. Small builders assemble the texts: ListCall makes a
 * call element, Envelope wraps it, and Parse hands the result to ParseRequest with the test
 * interface. The tables cover accepted message forms, character encodings, refusals and the exact
 * edges of the size, depth and parameter bounds. Arguments are expected as UTF-8 in the
 * operation's own parameter order, whatever order or encoding the client used.
 */
#include "platform/soap/SoapRequest.h"

#include <gtest/gtest.h>

#include "platform/soap/SoapLimits.h"
#include "platform/soap/SoapTestInterface.h"

namespace zr::soap {
namespace {

using test::TestInterface;

// Kept apart from Envelope because several cases build their own envelope, with another prefix, a
// Header or a missing Body, yet need the same namespace.
const std::string kEnv11 = "http://schemas.xmlsoap.org/soap/envelope/";

// A SOAP 1.1 request with the given Body content.
std::string Envelope(const std::string& body, const std::string& declaration = "") {
    // The declaration goes first with nothing before it, as XML demands. The xsi and xsd prefixes
    // are bound here so that bodies can use xsi:type and xsi:nil without declaring them.
    return declaration + "<soapenv:Envelope xmlns:soapenv=\"" + kEnv11 +
           "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soapenv:Body>" +
           body + "</soapenv:Body></soapenv:Envelope>";
}

// Both values are inserted unescaped, so a caller can pass entities, CDATA, child elements or raw
// bytes in a chosen encoding.
std::string ListCall(const std::string& vanaf, const std::string& totmet) {
    return "<urn:zr_getpublicatie_lijst "
           "xmlns:urn=\"urn:PublicatieZaroServiceIntf-IPublicatieZaroService\">"
           "<PcsDatumVanaf xsi:type=\"xsd:string\">" +
           vanaf + "</PcsDatumVanaf><PcsDatumTotMet xsi:type=\"xsd:string\">" + totmet +
           "</PcsDatumTotMet></urn:zr_getpublicatie_lijst>";
}

// The default action is nullopt, meaning no SOAPAction at all, which is distinct from an empty
// one. The default content type names no charset, so the body alone settles the encoding.
SoapCall Parse(const std::string& body, std::optional<std::string_view> action = std::nullopt,
               std::string_view contentType = "text/xml") {
    return ParseRequest(TestInterface(), SoapHttpRequest{body, action, contentType});
}

TEST(SoapRequestTest, ReadsOperationAndArgumentsInParameterOrder) {
    const SoapCall call = Parse(Envelope(ListCall("2009-01-01", "2009-01-31")));
    // An assertion that ends the test, because the next line dereferences the pointer.
    ASSERT_NE(call.operation, nullptr);
    EXPECT_EQ(call.operation->name, "zr_getpublicatie_lijst");
    EXPECT_EQ(call.arguments, (std::vector<std::string>{"2009-01-01", "2009-01-31"}));
    EXPECT_EQ(call.version, SoapVersion::Soap11);
}

TEST(SoapRequestTest, AcceptsTheFormsClientsSend) {
    // Arguments are listed in the operation's parameter order, not the order sent: the first row
    // sends PcsModule B before PcsSleutel 42 and expects {"42", "B"}. In multiRefParameters,
    // PcsSleutel points to #id1 and so gets 12, although the element with id0 comes first. Nil and
    // empty elements both give an empty string, and blanks are kept as sent.
    const struct {
        const char* name;
        std::string body;
        std::vector<std::string> arguments;
    } cases[] = {
        {"reversedOrderNoTypesDefaultNamespace",
         Envelope("<zr_getpublicatie_detail xmlns=\"urn:x\"><PcsModule>B</PcsModule>"
                  "<PcsSleutel>42</PcsSleutel></zr_getpublicatie_detail>"),
         {"42", "B"}},
        {"prefixedParametersAndHeader",
         "<e:Envelope xmlns:e=\"" + kEnv11 +
             "\"><e:Header><h:x xmlns:h=\"urn:h\"/></e:Header><e:Body>\n  "
             "<n:zr_getpublicatie_detail xmlns:n=\"urn:n\">\n    <n:PcsSleutel>7</n:PcsSleutel>"
             "<n:PcsModule>W</n:PcsModule></n:zr_getpublicatie_detail></e:Body></e:Envelope>",
         {"7", "W"}},
        {"blanksKept", Envelope(ListCall("   ", " x ")), {"   ", " x "}},
        {"emptyElements",
         Envelope("<zr_getpublicatie_detail><PcsSleutel/><PcsModule></PcsModule>"
                  "</zr_getpublicatie_detail>"),
         {"", ""}},
        {"escapesAndCdata",
         Envelope(ListCall("a&amp;b&#233;", "<![CDATA[<x>]]>")),
         {"a&b\xC3\xA9", "<x>"}},
        {"nil",
         Envelope("<zr_getpublicatie_detail><PcsSleutel xsi:nil=\"true\"/><PcsModule>B</PcsModule>"
                  "</zr_getpublicatie_detail>"),
         {"", "B"}},
        {"multiRefParameters",
         Envelope("<zr_getpublicatie_detail><PcsSleutel href=\"#id1\"/><PcsModule href=\"#id0\"/>"
                  "</zr_getpublicatie_detail><multiRef id=\"id0\" xsi:type=\"xsd:string\">B"
                  "</multiRef><multiRef id=\"id1\" xsi:type=\"xsd:int\">12</multiRef>"),
         {"12", "B"}},
        {"otherSchemaTypes",
         Envelope(
             "<zr_getpublicatie_detail xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\">"
             "<PcsSleutel xsi:type=\"xsd:int\">3</PcsSleutel>"
             "<PcsModule xsi:type=\"enc:string\">O</PcsModule></zr_getpublicatie_detail>"),
         {"3", "O"}},
        {"unknownParameterIgnored",
         Envelope("<zr_getpublicatie_detail><Extra>1</Extra><PcsSleutel>1</PcsSleutel>"
                  "<PcsModule>B</PcsModule></zr_getpublicatie_detail>"),
         {"1", "B"}},
        {"latin1Declared",
         Envelope(ListCall("caf\xE9", "x"), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
         {"caf\xC3\xA9", "x"}},
        {"utf8Declared",
         Envelope(ListCall("caf\xC3\xA9", "x"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
         {"caf\xC3\xA9", "x"}},
        {"soap12",
         "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>" +
             ListCall("a", "b") + "</env:Body></env:Envelope>",
         {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parse(c.body).arguments, c.arguments);
    }
}

TEST(SoapRequestTest, ReadsUtf16WithByteOrderMark) {
    const std::string utf8 = Envelope(ListCall("2009-01-01", "x"));
    // FF FE is the byte order mark for little-endian UTF-16, so the low byte of each unit comes
    // first.
    std::string utf16 = "\xFF\xFE";
    // Adding a zero byte after each char is a correct conversion only while the text is plain
    // ASCII, as it is here.
    for (char c : utf8) {
        utf16 += c;
        utf16 += '\0';
    }
    EXPECT_EQ(Parse(utf16).arguments[0], "2009-01-01");
}

TEST(SoapRequestTest, TakesTheCharsetFromTheContentTypeWhenTheBodyDeclaresNothing) {
    // Byte 80 tells the two charsets apart: ISO-8859-1 maps it to U+0080, in UTF-8 C2 80, while
    // windows-1252 maps it to the euro sign, E2 82 AC. Byte E9 is é in both.
    const std::string body = Envelope(ListCall("\x80\xE9", "x"));
    const struct {
        const char* contentType;
        const char* first;
    } cases[] = {
        {"text/xml; charset=\"ISO-8859-1\"", "\xC2\x80\xC3\xA9"},
        {"text/xml; charset=windows-1252", "\xE2\x82\xAC\xC3\xA9"},
        {"text/xml; charset=CP1252", "\xE2\x82\xAC\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentType);
        EXPECT_EQ(Parse(body, std::nullopt, c.contentType).arguments[0], c.first);
    }
}

TEST(SoapRequestTest, ADeclaredEncodingOutranksTheContentType) {
    // The literal is split after \x93 because a hex escape takes every hex digit that follows, and
    // c, a and f are hex digits.
    const std::string body = Envelope(ListCall("\x93"
                                               "caf\xE9\x94",
                                               "x"),
                                      "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>");
    // Bytes 93 and 94 are curly quotes in windows-1252 but control characters in ISO-8859-1.
    // Getting U+201C and U+201D back proves that the XML declaration was followed and not the
    // header.
    EXPECT_EQ(Parse(body, std::nullopt, "text/xml; charset=ISO-8859-1").arguments[0],
              "\xE2\x80\x9C"
              "caf\xC3\xA9\xE2\x80\x9D");
}

TEST(SoapRequestTest, KnowsTheSoap12Envelope) {
    const std::string body =
        "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>" +
        ListCall("a", "b") + "</env:Body></env:Envelope>";
    EXPECT_EQ(Parse(body).version, SoapVersion::Soap12);
}

// Builds depth elements inside one another, with a loop so that a depth of 100000 costs no stack
// here. A depth of 0 gives an empty string.
std::string Nested(std::size_t depth) {
    std::string open, close;
    for (std::size_t i = 0; i < depth; ++i) {
        open += "<d>";
        close += "</d>";
    }
    return open + close;
}

std::string ManyParameters(std::size_t count) {
    std::string body =
        "<zr_getpublicatie_detail><PcsSleutel>1</PcsSleutel><PcsModule>B</PcsModule>";
    // Counting starts at 2 because the two real parameters are already in the body, so count is
    // the total number of children. The added x elements match no parameter, but they still count
    // towards the bound.
    for (std::size_t i = 2; i < count; ++i) body += "<x/>";
    return Envelope(body + "</zr_getpublicatie_detail>");
}

TEST(SoapRequestTest, RefusesMalformedRequestsAsClientFaults) {
    // Rows run from the outside of a request inwards: bytes, envelope, Body, operation,
    // parameters, references, encoding, bounds and action. The unclosed row keeps 120 characters,
    // which end inside the Envelope start tag. The binary row passes its length of 6 because its
    // first byte is zero and would otherwise end the string.
    const struct {
        const char* name;
        std::string body;
        // Written as {} when the request has no SOAPAction. The last two rows set one: the first
        // names another operation of the interface, the second the right operation under a foreign
        // namespace.
        std::optional<std::string_view> action;
        std::string message;  // a part of the fault text
        // Rows that leave this out expect 500; only tooLarge differs, with 413.
        int status = 500;
    } cases[] = {
        {"empty", "", {}, "no body"},
        {"notXml", "hello", {}, "Malformed XML request: "},
        {"unclosed", Envelope(ListCall("a", "b")).substr(0, 120), {}, "at offset"},
        {"binary", std::string("\x00\xFF\x13\x37<\x01", 6), {}, "Malformed XML"},
        {"notEnvelope", "<Envelope/>", {}, "namespace '' is not SOAP's"},
        {"otherRoot", "<x:Body xmlns:x=\"" + kEnv11 + "\"/>", {}, "no SOAP envelope"},
        {"wrongEnvelopeNamespace",
         "<e:Envelope xmlns:e=\"urn:other\"><e:Body>" + ListCall("a", "b") +
             "</e:Body></e:Envelope>",
         {},
         "'urn:other' is not SOAP's"},
        {"noBody", "<e:Envelope xmlns:e=\"" + kEnv11 + "\"/>", {}, "has no Body"},
        {"bodyInOtherNamespace",
         "<e:Envelope xmlns:e=\"" + kEnv11 + "\"><Body>" + ListCall("a", "b") +
             "</Body></e:Envelope>",
         {},
         "has no Body"},
        {"emptyBody", Envelope(" "), {}, "holds no call"},
        {"unknownOperation",
         Envelope("<n:zr_delete xmlns:n=\"urn:n\"/>"),
         {},
         "Operation 'zr_delete' is not supported by interface 'IPublicatieZaroService'"},
        {"operationCaseMatters", Envelope("<ZR_GETPUBLICATIE_LIJST/>"), {}, "not supported"},
        {"missingParameter",
         Envelope(
             "<zr_getpublicatie_lijst><PcsDatumVanaf>a</PcsDatumVanaf></zr_getpublicatie_lijst>"),
         {},
         "Parameter 'PcsDatumTotMet' of zr_getpublicatie_lijst is missing"},
        {"repeatedParameter",
         Envelope("<zr_getpublicatie_detail><PcsSleutel>1</PcsSleutel><PcsSleutel>2</PcsSleutel>"
                  "<PcsModule>B</PcsModule></zr_getpublicatie_detail>"),
         {},
         "Parameter 'PcsSleutel' is given twice"},
        {"structuredParameter",
         Envelope(ListCall("<a>1</a>", "b")),
         {},
         "Parameter 'PcsDatumVanaf' is not a text value"},
        {"referenceToNothing",
         Envelope("<zr_getpublicatie_detail><PcsSleutel href=\"#gone\"/><PcsModule>B</PcsModule>"
                  "</zr_getpublicatie_detail>"),
         {},
         "Parameter 'PcsSleutel' refers to '#gone', which the Body lacks"},
        {"referenceChain",
         Envelope("<zr_getpublicatie_detail><PcsSleutel href=\"#a\"/><PcsModule>B</PcsModule>"
                  "</zr_getpublicatie_detail><multiRef id=\"a\" href=\"#a\"/>"),
         {},
         "refers to a reference"},
        {"referenceNotLocal",
         Envelope("<zr_getpublicatie_detail><PcsSleutel href=\"http://x/y\"/>"
                  "<PcsModule>B</PcsModule></zr_getpublicatie_detail>"),
         {},
         "has an unusable reference"},
        {"invalidUtf8", Envelope(ListCall("caf\xE9", "b")), {}, "is not valid text"},
        {"unsupportedEncoding",
         Envelope(ListCall("a", "b"), "<?xml version=\"1.0\" encoding=\"EBCDIC-CP-US\"?>"),
         {},
         "Unsupported character encoding 'EBCDIC-CP-US'"},
        {"doctype",
         "<!DOCTYPE e:Envelope [<!ENTITY x \"y\">]>" + Envelope(ListCall("a", "b")),
         {},
         "document type declaration"},
        {"tooDeep", Envelope(ListCall(Nested(kMaxElementDepth), "b")), {}, "deeper than"},
        // As deep as the size bound allows: read and refused without recursion.
        {"farTooDeep", Envelope(ListCall(Nested(100000), "b")), {}, "deeper than"},
        {"tooManyParameters", ManyParameters(kMaxParameters + 1), {}, "more than"},
        {"tooLarge", std::string(kMaxRequestBytes + 1, ' '), {}, "larger than", 413},
        {"otherOperationsAction", Envelope(ListCall("a", "b")),
         "\"urn:PublicatieZaroServiceIntf-IPublicatieZaroService#zr_getpublicatie_detail\"",
         "does not name operation 'zr_getpublicatie_lijst'"},
        {"otherNamespaceAction", Envelope(ListCall("a", "b")), "urn:x#zr_getpublicatie_lijst",
         "does not name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Parse(c.body, c.action);
            // Reached only if Parse returns. The failure is recorded without ending the loop, so
            // the remaining rows still run.
            ADD_FAILURE() << "no fault";
        } catch (const Fault& fault) {
            EXPECT_EQ(fault.Code(), FaultCode::Client);
            // Matching a part of the text leaves room for details such as offsets and limits; on a
            // mismatch the full message is printed.
            EXPECT_NE(std::string(fault.what()).find(c.message), std::string::npos) << fault.what();
            EXPECT_EQ(fault.HttpStatus(), c.status);
        }
    }
}

TEST(SoapRequestTest, AcceptsTheDepthAndParameterBoundsAndNoMore) {
    // Exactly kMaxParameters children pass and one more is refused, which makes the bound
    // inclusive. The padding elements are unknown to the operation, so the count covers ignored
    // children too.
    EXPECT_NO_THROW(Parse(ManyParameters(kMaxParameters)));
    EXPECT_THROW(Parse(ManyParameters(kMaxParameters + 1)), Fault);
    // Envelope, Body, call and the ignored element hold four levels.
    const auto nestedIn = [](std::size_t depth) {
        return Envelope(
            "<zr_getpublicatie_detail><PcsSleutel>1</PcsSleutel><PcsModule>B</PcsModule><x>" +
            Nested(depth) + "</x></zr_getpublicatie_detail>");
    };
    // With the four outer levels, kMaxElementDepth - 4 nested elements come to exactly the maximum
    // and pass; one more makes maximum + 1 and is refused. The depth sits in an ignored element,
    // so unknown parameters are held to the bound as well.
    EXPECT_NO_THROW(Parse(nestedIn(kMaxElementDepth - 4)));
    EXPECT_THROW(Parse(nestedIn(kMaxElementDepth - 3)), Fault);
}

TEST(SoapRequestTest, DoesNotExpandEntities) {
    // pugixml knows only the predefined entities; an undeclared one stays as written.
    const std::string body = Envelope(ListCall("&x;", "b"));
    // A request cannot declare an entity of its own either, since a document type declaration is
    // refused in the table above.
    EXPECT_EQ(Parse(body).arguments[0], "&x;");
}

TEST(SoapActionTest, AcceptsAbsentEmptyAndMatchingActions) {
    const InterfaceInfo& info = TestInterface();
    const Operation& lijst = info.operations[0];
    // An absent, empty or quoted empty action matches any call. Otherwise the value, without outer
    // blanks and its pair of quotes, has to be the interface namespace, # and the operation name.
    // The bare operation name is not enough, and a lone quote mark does not pass as empty.
    const struct {
        std::optional<std::string_view> action;
        bool matches;
    } cases[] = {
        {std::nullopt, true},
        {"", true},
        {"\"\"", true},
        {"urn:PublicatieZaroServiceIntf-IPublicatieZaroService#zr_getpublicatie_lijst", true},
        {"\"urn:PublicatieZaroServiceIntf-IPublicatieZaroService#zr_getpublicatie_lijst\"", true},
        {" \"urn:PublicatieZaroServiceIntf-IPublicatieZaroService#zr_getpublicatie_lijst\" ", true},
        {"urn:PublicatieZaroServiceIntf-IPublicatieZaroService#zr_getpublicatie_detail", false},
        {"zr_getpublicatie_lijst", false},
        {"\"", false},
    };
    for (const auto& c : cases) {
        // The failure message tests the optional first, because dereferencing an absent action is
        // undefined.
        EXPECT_EQ(SoapActionMatches(info, lijst, c.action), c.matches)
            << (c.action ? *c.action : "<absent>");
    }
}

}  // namespace
}  // namespace zr::soap
