/*
 * Checks the two WSDL writers, the endpoint address and the HTML info page against the small
 * interfaces of SoapTestInterface.h. A fixture writes a WSDL in SetUp, parses it with pugixml and
 * lets the tests query the tree by XPath; a derived fixture does the same for the document/literal
 * form. The expected names are built from the interface's own operations and parameters, so the
 * loops follow when that interface changes. Where the exact escaping or markup matters, the tests
 * search the written text instead of a tree.
 */
#include "platform/soap/Wsdl.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "platform/soap/InfoPage.h"
#include "platform/soap/SoapTestInterface.h"

namespace zr::soap {
namespace {

using test::TestInterface;
using test::TestLiteralInterface;

// Holds one WSDL both as text and as a parsed tree. The text is kept so that a parse failure can
// show it.
class WsdlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The ampersand in the namespace has to be escaped for the document to parse, and must
        // read back as a plain ampersand.
        text_ = WriteWsdl(TestInterface(), "http://example.org/ns?a=1&b=2",
                          "http://host:8080/Zr_Publicatie.dll/soap/IPublicatieZaroService");
        // A fatal failure in SetUp makes Google Test skip the test body, so no query runs on a
        // tree that did not parse.
        ASSERT_TRUE(document_.load_string(text_.c_str())) << text_;
    }
    // Gives the value of the first match. If nothing matches, pugixml hands back an empty
    // attribute whose value is "", so a missing attribute shows up as a difference from the
    // expected text and not as a crash. pugixml compares names as written, without resolving
    // namespaces, so the paths also fix the prefixes, such as soap and xs.
    std::string Query(const char* xpath) const {
        return document_.select_node(xpath).attribute().value();
    }
    // Used where Query would not do: to prove that something is absent, or that there are no more
    // matches than expected.
    std::size_t Count(const char* xpath) const { return document_.select_nodes(xpath).size(); }

    std::string text_;
    pugi::xml_document document_;
};

TEST_F(WsdlTest, NamesEverythingAfterTheInterface) {
    EXPECT_EQ(Query("/definitions/@targetNamespace"), "http://example.org/ns?a=1&b=2");
    // XPath does not count namespace declarations as attributes, so this one is read from the tree
    // directly.
    EXPECT_EQ(std::string(document_.child("definitions").attribute("xmlns:tns").value()),
              "http://example.org/ns?a=1&b=2");
    // The derived names are the interface name plus a fixed ending: service, binding and Port, the
    // last one with a capital. The references in port and binding carry the tns prefix, which is
    // bound to the target namespace checked above.
    EXPECT_EQ(Query("/definitions/@name"), "IPublicatieZaroServiceservice");
    EXPECT_EQ(Query("/definitions/service/@name"), "IPublicatieZaroServiceservice");
    EXPECT_EQ(Query("/definitions/service/port/@name"), "IPublicatieZaroServicePort");
    EXPECT_EQ(Query("/definitions/service/port/@binding"), "tns:IPublicatieZaroServicebinding");
    EXPECT_EQ(Query("/definitions/service/port/soap:address/@location"),
              "http://host:8080/Zr_Publicatie.dll/soap/IPublicatieZaroService");
    EXPECT_EQ(Query("/definitions/binding/@name"), "IPublicatieZaroServicebinding");
    EXPECT_EQ(Query("/definitions/binding/@type"), "tns:IPublicatieZaroService");
    EXPECT_EQ(Query("/definitions/portType/@name"), "IPublicatieZaroService");
    EXPECT_EQ(Query("/definitions/binding/soap:binding/@style"), "rpc");
    EXPECT_EQ(Query("/definitions/binding/soap:binding/@transport"),
              "http://schemas.xmlsoap.org/soap/http");
}

// Follows each operation through its three places: the messages with their parts, the binding with
// its SOAP details, and the port type that ties the operation to its messages.
TEST_F(WsdlTest, DescribesEachOperationRpcEncoded) {
    for (const Operation& operation : TestInterface().operations) {
        SCOPED_TRACE(operation.name);
        const std::string request = "/definitions/message[@name='" + operation.name + "Request']";
        const std::string response = "/definitions/message[@name='" + operation.name + "Response']";
        // The count must match first, as the loop below checks only the parts it expects and would
        // not notice an extra one.
        ASSERT_EQ(Count((request + "/part").c_str()), operation.parameters.size());
        for (std::size_t i = 0; i < operation.parameters.size(); ++i) {
            // XPath positions start at 1 and the vector at 0, hence the + 1. The order of the
            // parts is thereby checked against that of the parameters.
            const std::string part = request + "/part[" + std::to_string(i + 1) + "]";
            EXPECT_EQ(Query((part + "/@name").c_str()), operation.parameters[i]);
            EXPECT_EQ(Query((part + "/@type").c_str()), "xs:string");
        }
        EXPECT_EQ(Query((response + "/part/@name").c_str()), "return");
        EXPECT_EQ(Query((response + "/part/@type").c_str()), "xs:string");

        const std::string binding =
            "/definitions/binding/operation[@name='" + operation.name + "']";
        // The action is the interface's namespace, a hash and the operation name. The namespace is
        // that of the interface, not the target namespace given to the writer.
        EXPECT_EQ(Query((binding + "/soap:operation/@soapAction").c_str()),
                  "urn:PublicatieZaroServiceIntf-IPublicatieZaroService#" + operation.name);
        for (const char* direction : {"input", "output"}) {
            // WSDL 1.1 allows the message attribute in the port type only.
            EXPECT_EQ(Count((binding + "/" + direction + "[@message]").c_str()), 0u);
            // In the rpc/encoded form each body states its encoding and namespace itself, for the
            // request as well as for the answer.
            const std::string body = binding + "/" + direction + "/soap:body";
            EXPECT_EQ(Query((body + "/@use").c_str()), "encoded");
            EXPECT_EQ(Query((body + "/@encodingStyle").c_str()),
                      "http://schemas.xmlsoap.org/soap/encoding/");
            EXPECT_EQ(Query((body + "/@namespace").c_str()),
                      "urn:PublicatieZaroServiceIntf-IPublicatieZaroService");
        }
        const std::string port = "/definitions/portType/operation[@name='" + operation.name + "']";
        EXPECT_EQ(Query((port + "/input/@message").c_str()), "tns:" + operation.name + "Request");
        EXPECT_EQ(Query((port + "/output/@message").c_str()), "tns:" + operation.name + "Response");
    }
}

// The prefix goes between the host and /soap/ just as it is given, with its own leading slash. An
// empty host becomes localhost, so the address stays complete.
TEST(ServiceLocationTest, BuildsTheEndpointFromHostAndPrefix) {
    EXPECT_EQ(ServiceLocation("example.org:81", "", TestInterface()),
              "http://example.org:81/soap/IPublicatieZaroService");
    EXPECT_EQ(ServiceLocation("h", "/Zr_Publicatie.dll", TestInterface()),
              "http://h/Zr_Publicatie.dll/soap/IPublicatieZaroService");
    EXPECT_EQ(ServiceLocation("", "", TestInterface()),
              "http://localhost/soap/IPublicatieZaroService");
}

// Written raw, the quote in this host would end the location attribute and the rest would become
// an element x. The test therefore asks for both: the value reads back unchanged, and the tree
// holds no such element.
TEST(WsdlEscapingTest, AHostileHostHeaderStaysInsideTheAttribute) {
    const std::string wsdl =
        WriteWsdl(TestInterface(), "urn:t", ServiceLocation("a\"/><x y=\"", "", TestInterface()));
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(wsdl.c_str()));
    EXPECT_EQ(std::string(document.select_node("//soap:address/@location").attribute().value()),
              "http://a\"/><x y=\"/soap/IPublicatieZaroService");
    EXPECT_TRUE(document.select_nodes("//x").empty());
}

// Every value is escaped by the one rule of the XML text writer, in both bindings; a NUL, which
// the tree cannot hold, is replaced as the writer replaces every other control character.
TEST(WsdlEscapingTest, ValuesThatXmlCannotCarryAreReplaced) {
    // Both writers have the same signature, so one loop over function pointers puts them through
    // the same check.
    for (const auto write : {&WriteWsdl, &WriteLiteralWsdl}) {
        // The length is given because the value holds a NUL, at which a plain C string would end:
        // urn:a is 5 bytes, and the 8 that follow make 13. The literal is split before the c
        // because c is a hexadecimal digit and would be read as part of \x01.
        const std::string wsdl = write(TestInterface(),
                                       std::string("urn:a\0b\x01"
                                                   "c\xFF<&\"",
                                                   13),
                                       "http://h/soap/IPublicatieZaroService");
        // NUL, 0x01 and the stray byte 0xFF each become one U+FFFD. The search runs over the raw
        // text, since a parser would undo the escapes; it also fixes that xmlns:tns follows
        // targetNamespace directly.
        EXPECT_NE(wsdl.find("targetNamespace=\"urn:a\xEF\xBF\xBD"
                            "b\xEF\xBF\xBD"
                            "c\xEF\xBF\xBD"
                            "&lt;&amp;&quot;\" xmlns:tns=\""),
                  std::string::npos)
            << wsdl;
        pugi::xml_document document;
        EXPECT_TRUE(document.load_string(wsdl.c_str()));
    }
}

// Borrows the query helpers but replaces SetUp without calling that of the base, so the text and
// the tree hold only the document/literal WSDL.
class LiteralWsdlTest : public WsdlTest {
  protected:
    void SetUp() override {
        text_ = WriteLiteralWsdl(TestLiteralInterface(), "http://example.org/ns?a=1&b=2",
                                 "http://host/soap/IPublicatieZaroServiceLiteral");
        ASSERT_TRUE(document_.load_string(text_.c_str())) << text_;
    }
    // The schema's global element of that name.
    std::string Element(const std::string& name) const {
        // Returns a path, not a node, for the caller to extend. It goes down step by step from the
        // root, so an element nested in a wrapper cannot be taken for a global one.
        return "/definitions/types/xs:schema/xs:element[@name='" + name + "']";
    }
};

// The endings are the same as in the rpc form; because the interface name differs, the names of
// service, port, binding and port type differ between the two WSDLs as well.
TEST_F(LiteralWsdlTest, NamesEverythingAfterTheInterface) {
    EXPECT_EQ(Query("/definitions/@targetNamespace"), "http://example.org/ns?a=1&b=2");
    EXPECT_EQ(Query("/definitions/service/@name"), "IPublicatieZaroServiceLiteralservice");
    EXPECT_EQ(Query("/definitions/service/port/@name"), "IPublicatieZaroServiceLiteralPort");
    EXPECT_EQ(Query("/definitions/service/port/@binding"),
              "tns:IPublicatieZaroServiceLiteralbinding");
    EXPECT_EQ(Query("/definitions/service/port/soap:address/@location"),
              "http://host/soap/IPublicatieZaroServiceLiteral");
    EXPECT_EQ(Query("/definitions/binding/@name"), "IPublicatieZaroServiceLiteralbinding");
    EXPECT_EQ(Query("/definitions/binding/@type"), "tns:IPublicatieZaroServiceLiteral");
    EXPECT_EQ(Query("/definitions/portType/@name"), "IPublicatieZaroServiceLiteral");
    EXPECT_EQ(Query("/definitions/binding/soap:binding/@style"), "document");
}

TEST_F(LiteralWsdlTest, TheSchemaHoldsAWrapperPerOperationAndItsResponse) {
    // The schema lives in the namespace of the interface, while the WSDL around it keeps the
    // target namespace it was given. Messages reach the schema's elements through the prefix ns1,
    // checked below.
    EXPECT_EQ(Query("/definitions/types/xs:schema/@targetNamespace"),
              "urn:PublicatieZaroServiceIntf-IPublicatieZaroService");
    EXPECT_EQ(Query("/definitions/types/xs:schema/@elementFormDefault"), "qualified");
    EXPECT_EQ(std::string(document_.child("definitions").attribute("xmlns:ns1").value()),
              "urn:PublicatieZaroServiceIntf-IPublicatieZaroService");
    // Two global elements per operation and nothing else: with the two test operations, that makes
    // four.
    EXPECT_EQ(Count("/definitions/types/xs:schema/*"), 2 * TestInterface().operations.size());
    for (const Operation& operation : TestInterface().operations) {
        SCOPED_TRACE(operation.name);
        // The request wrapper bears the bare operation name while its message ends in Request; for
        // the answer, element and message share one name.
        const struct {
            std::string element;
            std::vector<std::string> children;
            std::string message;
        } wrappers[] = {
            {operation.name, operation.parameters, operation.name + "Request"},
            {operation.name + "Response", {"return"}, operation.name + "Response"},
        };
        for (const auto& w : wrappers) {
            const std::string sequence = Element(w.element) + "/xs:complexType/xs:sequence";
            ASSERT_EQ(Count((sequence + "/xs:element").c_str()), w.children.size());
            for (std::size_t i = 0; i < w.children.size(); ++i) {
                const std::string child = sequence + "/xs:element[" + std::to_string(i + 1) + "]";
                EXPECT_EQ(Query((child + "/@name").c_str()), w.children[i]);
                EXPECT_EQ(Query((child + "/@type").c_str()), "xs:string");
            }
            const std::string part = "/definitions/message[@name='" + w.message + "']/part";
            // Unlike the rpc form, which has a part per parameter, each message here has a single
            // part that points to a wrapper by element and not by type.
            ASSERT_EQ(Count(part.c_str()), 1u);
            EXPECT_EQ(Query((part + "/@name").c_str()), "parameters");
            EXPECT_EQ(Query((part + "/@element").c_str()), "ns1:" + w.element);
        }
        const std::string binding =
            "/definitions/binding/operation[@name='" + operation.name + "']";
        EXPECT_EQ(Query((binding + "/soap:operation/@soapAction").c_str()),
                  "urn:PublicatieZaroServiceIntf-IPublicatieZaroService#" + operation.name);
        EXPECT_EQ(Query((binding + "/soap:operation/@style").c_str()), "document");
        for (const char* direction : {"input", "output"}) {
            const std::string body = binding + "/" + direction + "/soap:body";
            ASSERT_EQ(Count(body.c_str()), 1u);
            EXPECT_EQ(Query((body + "/@use").c_str()), "literal");
        }
    }
}

TEST(InfoPageTest, ShowsDescriptionVersionAndEveryInterfaceWithItsLinks) {
    // The page receives pointers to the interfaces; they stay valid because both functions return
    // a static object.
    const std::string page = WriteInfoPage(
        "Publicatie <vergunningen>", "3.1.2.1",
        {{&TestInterface(), "rpc/encoded"}, {&TestLiteralInterface(), "document/literal"}},
        "/Zr_Publicatie.dll");
    // Each table row is searched for as a whole, so the order of its cells and the prefix in both
    // the POST path and the WSDL link are fixed too.
    for (const std::string expected : {
             "<title>Publicatie &lt;vergunningen&gt;</title>",
             "<h1>Publicatie &lt;vergunningen&gt;</h1>",
             "<p>Version 3.1.2.1</p>",
             "<tr><td>IPublicatieZaroService</td><td>rpc/encoded</td>"
             "<td>zr_getpublicatie_lijst<br>zr_getpublicatie_detail</td>"
             "<td>POST /Zr_Publicatie.dll/soap/IPublicatieZaroService</td>"
             "<td><a href=\"/Zr_Publicatie.dll/wsdl/IPublicatieZaroService\">WSDL</a></td></tr>",
             "<tr><td>IPublicatieZaroServiceLiteral</td><td>document/literal</td>"
             "<td>zr_getpublicatie_lijst<br>zr_getpublicatie_detail</td>"
             "<td>POST /Zr_Publicatie.dll/soap/IPublicatieZaroServiceLiteral</td>"
             "<td><a href=\"/Zr_Publicatie.dll/wsdl/IPublicatieZaroServiceLiteral\">WSDL</a>"
             "</td></tr>",
         }) {
        EXPECT_NE(page.find(expected), std::string::npos) << expected << "\n" << page;
    }
}

TEST(InfoPageTest, WithoutDescriptionTheTitleIsWebServices) {
    const std::string page = WriteInfoPage("", "1", {{&TestInterface(), "rpc/encoded"}}, "");
    EXPECT_NE(page.find("<h1>Web Services</h1>"), std::string::npos) << page;
}

TEST(InfoPageTest, EscapesThePrefix) {
    // The prefix ends up in text and in a link's attribute, so it has to be escaped in both. The
    // page has no script element of its own, which lets the plain search below decide.
    const std::string page =
        WriteInfoPage("d", "1", {{&TestInterface(), "rpc/encoded"}}, "/\"><script>");
    EXPECT_EQ(page.find("<script>"), std::string::npos);
}

}  // namespace
}  // namespace zr::soap
