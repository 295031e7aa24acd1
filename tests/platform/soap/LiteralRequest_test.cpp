/*
 * Parses SOAP 1.1 requests against a test interface and checks the operation, the arguments and
 * the faults. Envelope wraps a body in the usual outer elements, and Parse hands the text over as
 * text/xml, with or without a SOAP action. The wrapper element in the Body selects the operation,
 * and its children fill the arguments. Elements are matched by namespace and local name, so the
 * prefix a client picks makes no difference.
 */
#include "platform/soap/LiteralRequest.h"

#include <gtest/gtest.h>

#include "platform/soap/SoapTestInterface.h"

namespace zr::soap {
namespace {

using test::TestLiteralInterface;

const std::string kNs = "urn:PublicatieZaroServiceIntf-IPublicatieZaroService";
const std::string kEnv11 = "http://schemas.xmlsoap.org/soap/envelope/";

// Bodies may use the prefixes soapenv, urn and xsi, which are declared here. The xsd prefix is
// not, yet "xsd:int" can occur as an attribute value, because a prefix inside a value does not
// affect whether the XML is well formed.
std::string Envelope(const std::string& body) {
    return "<soapenv:Envelope xmlns:soapenv=\"" + kEnv11 + "\" xmlns:urn=\"" + kNs +
           "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soapenv:Header/>"
           "<soapenv:Body>" +
           body + "</soapenv:Body></soapenv:Envelope>";
}

// Without an action the wrapper element alone decides the operation, which is what the tests of
// the body itself rely on.
SoapCall Parse(const std::string& body, std::optional<std::string_view> action = std::nullopt) {
    return ParseLiteralRequest(TestLiteralInterface(), SoapHttpRequest{body, action, "text/xml"});
}

TEST(LiteralRequestTest, AcceptsQualifiedParametersInTheFormsClientsWrite) {
    const struct {
        const char* name;
        std::string body;
        const char* operation;
        std::vector<std::string> arguments;
    } cases[] = {
        {"prefixed",
         Envelope("<urn:zr_getpublicatie_lijst><urn:PcsDatumVanaf>2009-01-01</urn:PcsDatumVanaf>"
                  "<urn:PcsDatumTotMet>2009-01-31</urn:PcsDatumTotMet>"
                  "</urn:zr_getpublicatie_lijst>"),
         "zr_getpublicatie_lijst",
         {"2009-01-01", "2009-01-31"}},
        {"defaultNamespaceReversedWithWhitespace",
         Envelope("\n  <zr_getpublicatie_detail xmlns=\"" + kNs +
                  "\">\n    <PcsModule>B</PcsModule>\n    <PcsSleutel>12</PcsSleutel>\n  "
                  "</zr_getpublicatie_detail>\n"),
         "zr_getpublicatie_detail",
         {"12", "B"}},
        {"xsiTypeIgnoredNilEmpty",
         Envelope("<urn:zr_getpublicatie_detail>"
                  "<urn:PcsSleutel xsi:type=\"xsd:int\">7</urn:PcsSleutel>"
                  "<urn:PcsModule xsi:nil=\"true\"/></urn:zr_getpublicatie_detail>"),
         "zr_getpublicatie_detail",
         {"7", ""}},
        {"otherPrefixesCdataAndEscapes",
         "<e:Envelope xmlns:e=\"" + kEnv11 + "\"><e:Body><p:zr_getpublicatie_lijst xmlns:p=\"" +
             kNs + "\"><q:PcsDatumVanaf xmlns:q=\"" + kNs +
             "\"><![CDATA[<a>]]>&amp;</q:PcsDatumVanaf>"
             "<p:PcsDatumTotMet> </p:PcsDatumTotMet></p:zr_getpublicatie_lijst></e:Body>"
             "</e:Envelope>",
         "zr_getpublicatie_lijst",
         {"<a>&", " "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SoapCall call = Parse(c.body);
        // This has to stop the test, since the next line follows the pointer.
        ASSERT_NE(call.operation, nullptr);
        EXPECT_EQ(call.operation->name, c.operation);
        // Arguments come in the order of the interface, not of the document: PcsModule B sent
        // before PcsSleutel 12 still gives "12", "B". A nil element gives an empty text. White
        // space between elements is dropped, but a parameter holding one space keeps it, and CDATA
        // and escapes join into one text, "<a>&".
        EXPECT_EQ(call.arguments, c.arguments);
        EXPECT_EQ(call.version, SoapVersion::Soap11);
    }
}

TEST(LiteralRequestTest, RefusesWhatTheSchemaDoesNotDescribeNamingTheExpectedElement) {
    const std::string lijst = "'{" + kNs + "}zr_getpublicatie_lijst'";
    // Both operations are named when the local name fits neither. When it fits one but the
    // namespace is wrong, only that one is named, which points the client at the namespace.
    // Parameters follow the same rule: an unqualified PcsModule is answered with the qualified
    // PcsModule alone.
    const std::string wrappers = lijst + " or '{" + kNs + "}zr_getpublicatie_detail'";
    const struct {
        const char* name;
        std::string body;
        // The messages also fix which problem is reported first. The repeated PcsSleutel case
        // lacks PcsModule too, yet the repetition is named, and an unknown element is named before
        // the parameters that are missing.
        std::string message;
    } cases[] = {
        {"soap12Envelope",
         "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body/></e:Envelope>",
         "Expected element '{" + kEnv11 +
             "}Envelope' (SOAP 1.1), not '{http://www.w3.org/2003/05/soap-envelope}Envelope'"},
        {"noEnvelope", "<Envelope/>",
         "Expected element '{" + kEnv11 + "}Envelope' (SOAP 1.1), not 'Envelope'"},
        {"noWrapper", Envelope(""), "The SOAP Body holds no call: expected element " + wrappers},
        {"wrapperWithoutNamespace",
         Envelope("<zr_getpublicatie_lijst><PcsDatumVanaf/><PcsDatumTotMet/>"
                  "</zr_getpublicatie_lijst>"),
         "Expected element " + lijst + " in the SOAP Body, not 'zr_getpublicatie_lijst'"},
        {"wrapperInAnotherNamespace", Envelope("<x:zr_getpublicatie_lijst xmlns:x=\"urn:other\"/>"),
         "Expected element " + lijst +
             " in the SOAP Body, not '{urn:other}zr_getpublicatie_lijst'"},
        {"unknownWrapper", Envelope("<urn:zr_other/>"),
         "Expected element " + wrappers + " in the SOAP Body, not '{" + kNs + "}zr_other'"},
        {"unqualifiedParameter",
         Envelope("<urn:zr_getpublicatie_detail><urn:PcsSleutel>1</urn:PcsSleutel>"
                  "<PcsModule>B</PcsModule></urn:zr_getpublicatie_detail>"),
         "Expected element '{" + kNs + "}PcsModule' in zr_getpublicatie_detail, not 'PcsModule'"},
        {"unknownParameter",
         Envelope("<urn:zr_getpublicatie_detail><urn:Extra/></urn:zr_getpublicatie_detail>"),
         "Expected element '{" + kNs + "}PcsSleutel' or '{" + kNs +
             "}PcsModule' in zr_getpublicatie_detail, not '{" + kNs + "}Extra'"},
        {"repeatedParameter",
         Envelope("<urn:zr_getpublicatie_detail><urn:PcsSleutel>1</urn:PcsSleutel>"
                  "<urn:PcsSleutel>2</urn:PcsSleutel></urn:zr_getpublicatie_detail>"),
         "Element '{" + kNs + "}PcsSleutel' is given twice in zr_getpublicatie_detail"},
        {"missingParameter",
         Envelope("<urn:zr_getpublicatie_detail><urn:PcsModule>B</urn:PcsModule>"
                  "</urn:zr_getpublicatie_detail>"),
         "Missing element '{" + kNs + "}PcsSleutel' in zr_getpublicatie_detail"},
        {"elementValue",
         Envelope("<urn:zr_getpublicatie_detail><urn:PcsSleutel><x/></urn:PcsSleutel>"
                  "<urn:PcsModule>B</urn:PcsModule></urn:zr_getpublicatie_detail>"),
         "Parameter 'PcsSleutel' is not a text value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Parse(c.body);
            // Without this a request that is wrongly accepted would pass unnoticed, because the
            // checks stand in the handler.
            ADD_FAILURE() << "accepted";
        } catch (const Fault& fault) {
            EXPECT_EQ(fault.Code(), FaultCode::Client);
            // SOAP 1.1 over HTTP sends faults with status 500, even when the client is at fault.
            EXPECT_EQ(fault.HttpStatus(), 500);
            // The SOAP 1.2 envelope is answered with a 1.1 fault as well, since that is the
            // version this interface speaks.
            EXPECT_EQ(fault.Version(), SoapVersion::Soap11);
            EXPECT_EQ(std::string(fault.what()), c.message);
        }
    }
}

TEST(LiteralRequestTest, TheSoapActionMustNameTheWrappersOperation) {
    const std::string body = Envelope(
        "<urn:zr_getpublicatie_detail><urn:PcsSleutel>1</urn:PcsSleutel>"
        "<urn:PcsModule>B</urn:PcsModule></urn:zr_getpublicatie_detail>");
    // The quotes around the action are accepted and are not part of the name. The action is passed
    // as a view of a temporary string, which lives until the end of the full expression and so
    // outlasts the call.
    EXPECT_EQ(Parse(body, "\"" + kNs + "#zr_getpublicatie_detail\"").arguments.size(), 2u);
    // The action names the list operation while the body calls the detail one. Neither takes
    // precedence; the contradiction is refused.
    EXPECT_THROW(Parse(body, kNs + "#zr_getpublicatie_lijst"), Fault);
}

}  // namespace
}  // namespace zr::soap
