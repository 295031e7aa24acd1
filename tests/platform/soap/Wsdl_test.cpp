#include "platform/soap/Wsdl.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "platform/soap/InfoPage.h"
#include "platform/soap/SoapTestInterface.h"

namespace zr::soap {
namespace {

using test::TestInterface;

class WsdlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        text_ = WriteWsdl(TestInterface(), "http://example.org/ns?a=1&b=2",
                          "http://host:8080/Zr_Publicatie.dll/soap/IPublicatieZaroService");
        ASSERT_TRUE(document_.load_string(text_.c_str())) << text_;
    }
    std::string Query(const char* xpath) const {
        return document_.select_node(xpath).attribute().value();
    }
    std::size_t Count(const char* xpath) const { return document_.select_nodes(xpath).size(); }

    std::string text_;
    pugi::xml_document document_;
};

TEST_F(WsdlTest, NamesEverythingAfterTheInterface) {
    EXPECT_EQ(Query("/definitions/@targetNamespace"), "http://example.org/ns?a=1&b=2");
    EXPECT_EQ(std::string(document_.child("definitions").attribute("xmlns:tns").value()),
              "http://example.org/ns?a=1&b=2");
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

TEST_F(WsdlTest, DescribesEachOperationRpcEncoded) {
    for (const Operation& operation : TestInterface().operations) {
        SCOPED_TRACE(operation.name);
        const std::string request = "/definitions/message[@name='" + operation.name + "Request']";
        const std::string response = "/definitions/message[@name='" + operation.name + "Response']";
        ASSERT_EQ(Count((request + "/part").c_str()), operation.parameters.size());
        for (std::size_t i = 0; i < operation.parameters.size(); ++i) {
            const std::string part = request + "/part[" + std::to_string(i + 1) + "]";
            EXPECT_EQ(Query((part + "/@name").c_str()), operation.parameters[i]);
            EXPECT_EQ(Query((part + "/@type").c_str()), "xs:string");
        }
        EXPECT_EQ(Query((response + "/part/@name").c_str()), "return");
        EXPECT_EQ(Query((response + "/part/@type").c_str()), "xs:string");

        const std::string binding =
            "/definitions/binding/operation[@name='" + operation.name + "']";
        EXPECT_EQ(Query((binding + "/soap:operation/@soapAction").c_str()),
                  "urn:PublicatieZaroServiceIntf-IPublicatieZaroService#" + operation.name);
        for (const char* direction : {"input", "output"}) {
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

TEST(ServiceLocationTest, BuildsTheEndpointFromHostAndPrefix) {
    EXPECT_EQ(ServiceLocation("example.org:81", "", TestInterface()),
              "http://example.org:81/soap/IPublicatieZaroService");
    EXPECT_EQ(ServiceLocation("h", "/Zr_Publicatie.dll", TestInterface()),
              "http://h/Zr_Publicatie.dll/soap/IPublicatieZaroService");
    EXPECT_EQ(ServiceLocation("", "", TestInterface()),
              "http://localhost/soap/IPublicatieZaroService");
}

TEST(WsdlEscapingTest, AHostileHostHeaderStaysInsideTheAttribute) {
    const std::string wsdl =
        WriteWsdl(TestInterface(), "urn:t", ServiceLocation("a\"/><x y=\"", "", TestInterface()));
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(wsdl.c_str()));
    EXPECT_EQ(std::string(document.select_node("//soap:address/@location").attribute().value()),
              "http://a\"/><x y=\"/soap/IPublicatieZaroService");
    EXPECT_TRUE(document.select_nodes("//x").empty());
}

TEST(InfoPageTest, ListsTheInterfaceWithItsOperationsAndWsdlLink) {
    const std::string page = WriteInfoPage({&TestInterface()}, "/Zr_Publicatie.dll");
    EXPECT_NE(page.find("<td>IPublicatieZaroService</td>"), std::string::npos) << page;
    EXPECT_NE(page.find("zr_getpublicatie_lijst<br>zr_getpublicatie_detail"), std::string::npos);
    EXPECT_NE(page.find("<a href=\"/Zr_Publicatie.dll/wsdl/IPublicatieZaroService\">WSDL</a>"),
              std::string::npos);
    EXPECT_NE(page.find("POST /Zr_Publicatie.dll/soap/IPublicatieZaroService"), std::string::npos);
}

TEST(InfoPageTest, EscapesThePrefix) {
    const std::string page = WriteInfoPage({&TestInterface()}, "/\"><script>");
    EXPECT_EQ(page.find("<script>"), std::string::npos);
}

}  // namespace
}  // namespace zr::soap
