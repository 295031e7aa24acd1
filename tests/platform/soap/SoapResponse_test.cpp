/*
 * Checks the XML text that WriteResponse, WriteLiteralResponse and WriteFault produce, and the
 * content type for each SOAP version. A service result is itself an XML document, yet it travels
 * as escaped text inside a return element, so the tests compare exact strings and also parse the
 * answer to see that the same characters come back. SOAP 1.1 and 1.2 differ in envelope namespace,
 * fault layout and the place of the encodingStyle attribute, and each difference is pinned here.
 */
#include "platform/soap/SoapResponse.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "platform/soap/SoapTestInterface.h"

namespace zr::soap {
namespace {

using test::TestInterface;

// The opening shared by encoded SOAP 1.1 responses and SOAP 1.1 faults. Literal responses and SOAP
// 1.2 answers open differently and cannot use it.
const std::string kEnvelopeStart =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">";

TEST(SoapResponseTest, WritesTheResultAsEscapedText) {
    const std::string document = "<?xml version=\"1.0\"?>\r\n<Document><A>x &amp; y</A></Document>";
    // The carriage return has to be written as &#13; because an XML parser turns a raw CR LF into
    // a single LF. The document's own &amp; is escaped once more to &amp;amp;, so that one round
    // of parsing restores it. Double quotes stay as they are, being harmless in element text.
    EXPECT_EQ(WriteResponse(TestInterface(), TestInterface().operations[1], document),
              kEnvelopeStart +
                  "<SOAP-ENV:Body "
                  "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                  "<NS1:zr_getpublicatie_detailResponse "
                  "xmlns:NS1=\"urn:PublicatieZaroServiceIntf-IPublicatieZaroService\">"
                  "<return xsi:type=\"xsd:string\">&lt;?xml version=\"1.0\"?&gt;&#13;\n"
                  "&lt;Document&gt;&lt;A&gt;x &amp;amp; y&lt;/A&gt;&lt;/Document&gt;</return>"
                  "</NS1:zr_getpublicatie_detailResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>");
}

TEST(SoapResponseTest, AParserReadsBackTheDocumentCharacterForCharacter) {
    // Holds what a round trip could damage: CR LF line ends, a tab, a two-byte character, a CDATA
    // section and an entity, all of which must survive as plain characters.
    const std::string document =
        "<?xml version=\"1.0\"?>\r\n<Document>\r\n<T>\xC3\xA9 <![CDATA[a]]> "
        "\t&quot;</T>\r\n</Document>";
    const std::string response =
        WriteResponse(TestInterface(), TestInterface().operations[0], document);
    pugi::xml_document parsed;
    // The default flags normalize line ends, as a client's parser would, so the comparison below
    // would fail if a carriage return had been written raw.
    ASSERT_TRUE(parsed.load_string(response.c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
    const pugi::xml_node ret = parsed.first_element_by_path(
        "SOAP-ENV:Envelope/SOAP-ENV:Body/"
        "NS1:zr_getpublicatie_lijstResponse/return");
    // child_value gives only the first text child, so equality also shows that the result arrives
    // as one unbroken text node.
    EXPECT_EQ(std::string(ret.child_value()), document);
}

TEST(LiteralResponseTest, WritesTheResultInTheQualifiedReturnWithoutEncoding) {
    const std::string document = "<?xml version=\"1.0\"?>\r\n<D>\xC3\xA9 &amp;</D>";
    const std::string response =
        WriteLiteralResponse(TestInterface(), TestInterface().operations[0], document);
    // Unlike the encoded form, return carries the NS1 prefix and no xsi:type, there is no
    // encodingStyle, and the envelope declares only its own namespace. The escaping of the result
    // is the same.
    EXPECT_EQ(response,
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
              "<SOAP-ENV:Body><NS1:zr_getpublicatie_lijstResponse "
              "xmlns:NS1=\"urn:PublicatieZaroServiceIntf-IPublicatieZaroService\"><NS1:return>"
              "&lt;?xml version=\"1.0\"?&gt;&#13;\n&lt;D&gt;\xC3\xA9 &amp;amp;&lt;/D&gt;"
              "</NS1:return></NS1:zr_getpublicatie_lijstResponse></SOAP-ENV:Body>"
              "</SOAP-ENV:Envelope>");
    pugi::xml_document parsed;
    ASSERT_TRUE(parsed.load_string(response.c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
    EXPECT_EQ(std::string(parsed
                              .first_element_by_path("SOAP-ENV:Envelope/SOAP-ENV:Body/"
                                                     "NS1:zr_getpublicatie_lijstResponse/"
                                                     "NS1:return")
                              .child_value()),
              document);
}

TEST(SoapFaultTest, WritesSoap11Faults) {
    const struct {
        FaultCode code;
        const char* faultcode;
    } cases[] = {{FaultCode::Client, "SOAP-ENV:Client"}, {FaultCode::Server, "SOAP-ENV:Server"}};
    for (const auto& c : cases) {
        // The message is escaped like a result, so text with < or & cannot break the fault's
        // markup.
        EXPECT_EQ(WriteFault(c.code, "table <X> & \"y\""),
                  kEnvelopeStart + "<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>" + c.faultcode +
                      "</faultcode><faultstring>table &lt;X&gt; &amp; \"y\"</faultstring>"
                      "</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>");
    }
}

TEST(SoapFaultTest, WritesSoap12FaultsInTheirOwnShape) {
    const std::string fault = WriteFault(FaultCode::Client, "bad", SoapVersion::Soap12);
    EXPECT_NE(fault.find("xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\""),
              std::string::npos);
    // SOAP 1.2 names the caller's fault Sender instead of Client and nests code and reason in
    // elements of their own, with a language on the text.
    EXPECT_NE(fault.find("<SOAP-ENV:Fault><SOAP-ENV:Code><SOAP-ENV:Value>SOAP-ENV:Sender"
                         "</SOAP-ENV:Value></SOAP-ENV:Code><SOAP-ENV:Reason>"
                         "<SOAP-ENV:Text xml:lang=\"en\">bad</SOAP-ENV:Text></SOAP-ENV:Reason>"
                         "</SOAP-ENV:Fault>"),
              std::string::npos);
    EXPECT_STREQ(ContentType(SoapVersion::Soap12), "application/soap+xml; charset=utf-8");
    EXPECT_STREQ(ContentType(SoapVersion::Soap11), "text/xml; charset=utf-8");
}

TEST(SoapResponseTest, Soap12PutsTheEncodingStyleOnTheResponseElement) {
    const std::string response =
        WriteResponse(TestInterface(), TestInterface().operations[0], "r", SoapVersion::Soap12);
    // SOAP 1.2 does not allow encodingStyle on Body, so it moves to the response element and takes
    // the 1.2 encoding namespace. In SOAP 1.1 it stands on Body.
    EXPECT_NE(response.find("<SOAP-ENV:Body><NS1:zr_getpublicatie_lijstResponse "
                            "xmlns:NS1=\"urn:PublicatieZaroServiceIntf-IPublicatieZaroService\" "
                            "SOAP-ENV:encodingStyle=\"http://www.w3.org/2003/05/soap-encoding\">"),
              std::string::npos)
        << response;
}

}  // namespace
}  // namespace zr::soap
