/*
 * Feeds whole HTTP requests to Dispatch, with a lambda standing in for the service, and checks the
 * status, content type and body that come back. The path under test runs from the size check
 * through parsing and argument lookup to the invoker, and then to a response or a fault. Expected
 * bodies mostly come from WriteResponse, WriteLiteralResponse and WriteFault, so these tests pin
 * which writer is used with which values, while the exact XML is left to the writers' own tests.
 * Lambdas record what they were given, or fail the test if they run at all.
 */
#include "platform/soap/SoapDispatcher.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/soap/SoapResponse.h"
#include "platform/soap/SoapTestInterface.h"

namespace zr::soap {
namespace {

using test::TestInterface;
using test::TestLiteralInterface;

// A valid SOAP 1.1 call with unqualified names. The service-failure cases reuse it because it gets
// past parsing, so the outcome depends on the invoker alone.
const std::string kDetailCall =
    "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
    "<zr_getpublicatie_detail><PcsSleutel>12</PcsSleutel><PcsModule>B</PcsModule>"
    "</zr_getpublicatie_detail></s:Body></s:Envelope>";

TEST(SoapDispatcherTest, CallsTheInvokerAndAnswersItsResult) {
    std::string called;
    std::vector<std::string> seen;
    const HttpAnswer answer =
        Dispatch(TestInterface(), SoapHttpRequest{kDetailCall, std::nullopt, "text/xml"},
                 [&](const Operation& operation, const std::vector<std::string>& arguments) {
                     called = operation.name;
                     seen = arguments;
                     return std::string("<r/>");
                 });
    EXPECT_EQ(called, "zr_getpublicatie_detail");
    EXPECT_EQ(seen, (std::vector<std::string>{"12", "B"}));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.contentType, "text/xml; charset=utf-8");
    // The body must be built from operations[1], the detail operation that was called; another
    // index would put a different response element around the result.
    EXPECT_EQ(answer.body, WriteResponse(TestInterface(), TestInterface().operations[1], "<r/>"));
}

TEST(SoapDispatcherTest, AnswersFaultsWithStatus500) {
    // Each row pairs what the service does with the complete fault body expected. Only the first
    // row fails in the parser, so its invoke never decides the outcome.
    const struct {
        const char* name;
        std::string body;
        std::function<std::string()> invoke;
        std::string fault;
    } cases[] = {
        {"malformed", "<x", [] { return std::string(); },
         WriteFault(FaultCode::Client,
                    "Malformed XML request: Error parsing start element tag at offset 1")},
        {"serviceFails", kDetailCall,
         []() -> std::string {
             // The text of a std::exception reaches the caller unchanged as a Server fault. A
             // thrown Fault keeps its own code instead, and a thrown int, which has no text,
             // becomes "Unknown error".
             throw std::runtime_error("ORA-00942: table or view does not exist");
         },
         WriteFault(FaultCode::Server, "ORA-00942: table or view does not exist")},
        {"serviceRefuses", kDetailCall,
         []() -> std::string { throw Fault(FaultCode::Client, "no"); },
         WriteFault(FaultCode::Client, "no")},
        {"unknownThrow", kDetailCall, []() -> std::string { throw 42; },
         WriteFault(FaultCode::Server, "Unknown error")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpAnswer answer =
            Dispatch(TestInterface(), SoapHttpRequest{c.body, std::nullopt, ""},
                     [&](const Operation&, const std::vector<std::string>&) { return c.invoke(); });
        EXPECT_EQ(answer.status, 500);
        EXPECT_EQ(answer.contentType, "text/xml; charset=utf-8");
        EXPECT_EQ(answer.body, c.fault);
    }
}

TEST(SoapDispatcherTest, FaultsSpeakTheRequestsSoapVersionOnceItsEnvelopeIsRead) {
    const std::string soap12 =
        "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body>";
    // The version is the one the fault must be written in. The first three rows have a readable
    // SOAP 1.2 envelope and are answered in 1.2; the last has no known envelope namespace, so the
    // answer falls back to 1.1.
    const struct {
        const char* name;
        std::string body;
        SoapVersion version;
        std::string message;
    } cases[] = {
        {"unknownOperation", soap12 + "<zr_x/></e:Body></e:Envelope>", SoapVersion::Soap12,
         "Operation 'zr_x' is not supported by interface 'IPublicatieZaroService'"},
        {"missingParameter",
         soap12 + "<zr_getpublicatie_detail><PcsSleutel>1</PcsSleutel></zr_getpublicatie_detail>"
                  "</e:Body></e:Envelope>",
         SoapVersion::Soap12, "Parameter 'PcsModule' of zr_getpublicatie_detail is missing"},
        {"noBody", "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"/>",
         SoapVersion::Soap12, "The SOAP envelope has no Body"},
        {"envelopeUnknown", "<Envelope/>", SoapVersion::Soap11,
         "The request's envelope namespace '' is not SOAP's"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpAnswer answer =
            Dispatch(TestInterface(), SoapHttpRequest{c.body, std::nullopt, ""},
                     [](const Operation&, const std::vector<std::string>&) {
                         // Unknown operations and missing parameters have to be found before the
                         // service is called, so reaching this line fails the test.
                         ADD_FAILURE() << "invoked";
                         return std::string();
                     });
        EXPECT_EQ(answer.status, 500);
        EXPECT_EQ(answer.contentType, ContentType(c.version));
        EXPECT_EQ(answer.body, WriteFault(FaultCode::Client, c.message, c.version));
    }
}

TEST(SoapDispatcherTest, TheLiteralBindingReadsAndAnswersLiteralAndFaultsInSoap11) {
    // The literal call qualifies the operation and its parameters with the interface namespace,
    // unlike kDetailCall, which leaves them bare.
    const std::string ns = "urn:PublicatieZaroServiceIntf-IPublicatieZaroService";
    const std::string call =
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
        "<n:zr_getpublicatie_detail xmlns:n=\"" +
        ns +
        "\"><n:PcsSleutel>12</n:PcsSleutel><n:PcsModule>B</n:PcsModule>"
        "</n:zr_getpublicatie_detail></s:Body></s:Envelope>";
    std::vector<std::string> seen;
    const Invoker invoke = [&](const Operation&, const std::vector<std::string>& arguments) {
        seen = arguments;
        return std::string("<r/>");
    };
    const HttpAnswer answer = Dispatch(TestLiteralInterface(), kDocumentLiteral,
                                       SoapHttpRequest{call, std::nullopt, "text/xml"}, invoke);
    // Checked before the later dispatches, since the shared invoker overwrites seen whenever it
    // runs.
    EXPECT_EQ(seen, (std::vector<std::string>{"12", "B"}));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.contentType, "text/xml; charset=utf-8");
    EXPECT_EQ(answer.body, WriteLiteralResponse(TestLiteralInterface(),
                                                TestLiteralInterface().operations[1], "<r/>"));

    // A SOAP 1.2 envelope sent to the literal binding gets a SOAP 1.1 fault: text/xml and a
    // faultcode element, where the default binding above would answer in 1.2.
    const std::string soap12 =
        "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body/></e:Envelope>";
    const HttpAnswer refused = Dispatch(TestLiteralInterface(), kDocumentLiteral,
                                        SoapHttpRequest{soap12, std::nullopt, ""}, invoke);
    EXPECT_EQ(refused.status, 500);
    EXPECT_EQ(refused.contentType, "text/xml; charset=utf-8");
    EXPECT_NE(refused.body.find("<faultcode>SOAP-ENV:Client</faultcode>"), std::string::npos);

    const HttpAnswer failed =
        Dispatch(TestLiteralInterface(), kDocumentLiteral, SoapHttpRequest{call, std::nullopt, ""},
                 [](const Operation&, const std::vector<std::string>&) -> std::string {
                     throw std::runtime_error("no such table: X");
                 });
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.body, WriteFault(FaultCode::Server, "no such table: X"));
}

TEST(SoapDispatcherTest, ATooLargeBodyIsRefusedWith413BeforeTheInvoker) {
    bool called = false;
    // These 2,097,152 bytes are not XML either. Were the body parsed before its size was checked,
    // the answer would be a 500 for malformed XML instead of 413.
    const std::string huge(2 * 1024 * 1024, 'x');
    const HttpAnswer answer = Dispatch(TestInterface(), SoapHttpRequest{huge, std::nullopt, ""},
                                       [&](const Operation&, const std::vector<std::string>&) {
                                           called = true;
                                           return std::string();
                                       });
    EXPECT_FALSE(called);
    EXPECT_EQ(answer.status, 413);
    EXPECT_NE(answer.body.find("SOAP-ENV:Client"), std::string::npos);
}

}  // namespace
}  // namespace zr::soap
