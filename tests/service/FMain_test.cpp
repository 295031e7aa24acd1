/*
 * Drives the web module inside the test process: a test builds a WebRequest by hand, passes it to
 * Dispatch and inspects the response, the log or the terminate message. The module takes its
 * configuration from the service home that exists when it is constructed, so the home, and any
 * change to its KOLT.INI, comes before the module. Tests that need other settings put a second
 * home over the fixture's. Together they pin down the routing by path, the addresses in the
 * answers, the security headers, the handling of a missing KOLT.INI and the log lines per level.
 */
#include "service/FMain.h"

#include <gtest/gtest.h>

#include "Version.h"
#include "infrastructure/ULog.h"
#include "service/ServiceHome.h"

namespace zr {
namespace {

using test::ServiceHome;
using test::TestDatabase;

// The operation element is in the service's namespace but its parameters are in none. The rpc
// interface accepts that; the literal one expects qualified parameters and answers with a fault,
// which is how the dispatch test tells the two apart.
const std::string kLijstCall =
    "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
    "<n:zr_getpublicatie_lijst xmlns:n=\"urn:PublicatieZaroServiceIntf-IPublicatieZaroService\">"
    "<PcsDatumVanaf>2009-01-01</PcsDatumVanaf><PcsDatumTotMet>2009-01-31</PcsDatumTotMet>"
    "</n:zr_getpublicatie_lijst></s:Body></s:Envelope>";

class WebModuleTest : public ::testing::Test {
  protected:
    WebModuleSettings Settings() {
        WebModuleSettings settings;
        settings.dllNaam = test::kServiceDll;
        // Captures the fixture, so the settings and a module made from them must not outlive it. A
        // non-empty terminate_ means that the module asked its host to stop.
        settings.requestTerminate = [this](const std::string& message) { terminate_ = message; };
        return settings;
    }
    // The body comes in as a view; the callers pass kLijstCall, which lives as long as the
    // program.
    WebRequest Request(std::string method, std::string path, std::string_view body = {}) {
        WebRequest request;
        request.method = std::move(method);
        request.pathInfo = std::move(path);
        request.host = "example.org:8080";
        request.body = body;
        return request;
    }

    TestDatabase db_{test::Backend::Sqlite};
    // Takes db_ in its constructor, so it must stay declared after it.
    ServiceHome home_{db_};
    std::string terminate_;
};

TEST_F(WebModuleTest, DispatchesByPath) {
    enum Kind { Soap, LiteralSoap, Wsdl, LiteralWsdl, Page };
    // Paths are matched without regard to case. A POST whose path begins with /soap is an rpc
    // call, even /soapy, unless the whole path is that of the literal interface: one extra slash
    // or letter makes it rpc again. Paths beginning with /wsdl give a WSDL for GET and POST alike,
    // with the same exact match for the literal one. The rest gets the service page, including GET
    // on a SOAP path and /x/soap, where the prefix is not at the start.
    const struct {
        const char* method;
        const char* path;
        Kind kind;
    } cases[] = {
        {"POST", "/soap/IPublicatieZaroService", Soap},
        {"POST", "/soap", Soap},
        {"POST", "/SOAP/x", Soap},
        {"POST", "/soapy", Soap},
        {"POST", "/soap/IPublicatieZaroServiceLiteral", LiteralSoap},
        {"POST", "/SOAP/ipublicatiezaroserviceliteral", LiteralSoap},
        {"POST", "/soap/IPublicatieZaroServiceLiteral/", Soap},
        {"POST", "/soap/IPublicatieZaroServiceLiteralX", Soap},
        {"GET", "/soap/IPublicatieZaroServiceLiteral", Page},
        {"GET", "/wsdl/IPublicatieZaroServiceLiteral", LiteralWsdl},
        {"POST", "/WSDL/IPUBLICATIEZAROSERVICELITERAL", LiteralWsdl},
        {"GET", "/wsdl/IPublicatieZaroServiceLiteral.wsdl", Wsdl},
        {"GET", "/soap/IPublicatieZaroService", Page},
        {"GET", "/wsdl", Wsdl},
        {"GET", "/wsdl/IPublicatieZaroService", Wsdl},
        {"POST", "/WSDL", Wsdl},
        {"GET", "/", Page},
        {"GET", "", Page},
        {"GET", "/other", Page},
        {"POST", "/x/soap", Page},
    };
    const WebModuleSettings settings = Settings();
    // One module serves all the cases in turn, so an answer may not depend on the request before
    // it.
    TWebModule1 module(settings);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        // An rpc call: the rpc endpoint answers it, the literal one refuses its parameters.
        const WebResponse response = module.Dispatch(Request(c.method, c.path, kLijstCall));
        switch (c.kind) {
            case Soap:
                EXPECT_EQ(response.status, 200);
                EXPECT_NE(response.body.find("<return xsi:type=\"xsd:string\">"),
                          std::string::npos);
                break;
            case LiteralSoap:
                // The status alone would not show which endpoint refused the call; the qualified
                // name in the fault text does, since only the literal interface expects it.
                EXPECT_EQ(response.status, 500);
                EXPECT_NE(response.body.find("Expected element '{urn:PublicatieZaroServiceIntf-"
                                             "IPublicatieZaroService}PcsDatumVanaf'"),
                          std::string::npos)
                    << response.body;
                break;
            case Wsdl:
            case LiteralWsdl:
                EXPECT_EQ(response.status, 200);
                // The binding style is what tells the two descriptions apart: rpc for the plain
                // interface, document for the literal one.
                EXPECT_NE(response.body.find(c.kind == Wsdl ? "<soap:binding style=\"rpc\""
                                                            : "<soap:binding style=\"document\""),
                          std::string::npos);
                break;
            case Page:
                // Unknown paths also end here, so they get status 200 and the page instead of a
                // 404.
                EXPECT_EQ(response.status, 200);
                EXPECT_EQ(response.contentType, "text/html; charset=utf-8");
                EXPECT_NE(response.body.find("IPublicatieZaroService"), std::string::npos);
        }
    }
}

TEST_F(WebModuleTest, TheServicePageShowsTheConfiguredDescriptionVersionAndBothInterfaces) {
    const WebModuleSettings settings = Settings();
    TWebModule1 module(settings);
    WebRequest request = Request("GET", "/");
    // The links on the page must start with the script name, or they would miss the library when
    // the host serves it under a path of its own.
    request.scriptName = "/Zr_Publicatie";
    const std::string page = module.Dispatch(request).body;
    // The elements are all made std::string, because a braced list in a range-for needs a single
    // element type.
    for (const std::string& expected :
         {std::string("<h1>Publicatie van vergunningen</h1>"),
          "<p>Version " + std::string(kDllVersie) + "</p>",
          std::string("href=\"/Zr_Publicatie/wsdl/IPublicatieZaroService\""),
          std::string("href=\"/Zr_Publicatie/wsdl/IPublicatieZaroServiceLiteral\"")}) {
        EXPECT_NE(page.find(expected), std::string::npos) << expected << "\n" << page;
    }
}

TEST_F(WebModuleTest, TheWsdlCarriesTheConfiguredNamespaceAndTheRequestsAddress) {
    const WebModuleSettings settings = Settings();
    TWebModule1 module(settings);
    // The namespace is known as soon as the module is constructed, before any request.
    EXPECT_EQ(module.TargetNamespace(), "urn:test:target");
    WebRequest request = Request("GET", "/wsdl/IPublicatieZaroService");
    request.scriptName = "/Zr_Publicatie.dll";
    const std::string wsdl = module.Dispatch(request).body;
    EXPECT_NE(wsdl.find("targetNamespace=\"urn:test:target\""), std::string::npos);
    // The address is put together from the request's host, the script name and the SOAP path of
    // the interface asked for.
    EXPECT_NE(wsdl.find("location=\"http://example.org:8080/Zr_Publicatie.dll/soap/"
                        "IPublicatieZaroService\""),
              std::string::npos);
    // The same module asked for another address, and for the other interface, answers each.
    request.host = "other.example:81";
    EXPECT_NE(
        module.Dispatch(request).body.find(
            "location=\"http://other.example:81/Zr_Publicatie.dll/soap/IPublicatieZaroService\""),
        std::string::npos);
    request.pathInfo = "/wsdl/IPublicatieZaroServiceLiteral";
    const std::string literal = module.Dispatch(request).body;
    EXPECT_NE(literal.find("IPublicatieZaroServiceLiteral"), std::string::npos);
    EXPECT_NE(literal, wsdl);
    request.pathInfo = "/wsdl/IPublicatieZaroService";
    request.host = "example.org:8080";
    // Back at the first host and interface, the text must equal the first answer byte for byte, so
    // the requests in between have left nothing behind in it.
    EXPECT_EQ(module.Dispatch(request).body, wsdl);
    EXPECT_TRUE(terminate_.empty());
}

// Every answer that names a URL takes it from one rule: PublicUrl, else what a trusted proxy
// forwarded, else Host.
TEST_F(WebModuleTest, EveryAnswerThatNamesAUrlFollowsThePublicAddress) {
    const struct Case {
        const char* name;
        const char* keys;  // [KoltServer] lines
        const char* peer;
        const char* base;
    } cases[] = {
        {"Host alone", "", "127.0.0.1", "http://example.org:8080"},
        {"trusted proxy", "TrustedProxies=127.0.0.1", "127.0.0.1",
         "https://www.gemeente.example/publicatie"},
        {"untrusted peer", "TrustedProxies=127.0.0.1", "192.0.2.7", "http://example.org:8080"},
        {"fixed URL", "TrustedProxies=127.0.0.1\nPublicUrl=https://vast.example/p", "127.0.0.1",
         "https://vast.example/p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The key lines follow the target namespace into [KoltServer].
        ServiceHome home(db_, 0, std::string("urn:test:target\n") + c.keys);
        // The inner home hides the fixture's and has to exist before the module is built, as its
        // KOLT.INI holds the keys of this case. The 0 is the log level.
        const WebModuleSettings settings = Settings();
        TWebModule1 module(settings);
        // Sends the same forwarded headers in each case, so only the peer address and the
        // configured keys can make the outcome differ.
        const auto ask = [&](const char* path) {
            WebRequest request = Request("GET", path);
            request.scriptName = "/Zr_Publicatie.dll";
            request.peerAddress = c.peer;
            request.headers = {{"X-Forwarded-Proto", "https"},
                               {"X-Forwarded-Host", "www.gemeente.example"},
                               {"X-Forwarded-Prefix", "/publicatie"}};
            return module.Dispatch(request);
        };
        const std::string base = std::string(c.base) + "/Zr_Publicatie.dll";
        EXPECT_NE(ask("/wsdl/IPublicatieZaroService")
                      .body.find("location=\"" + base + "/soap/IPublicatieZaroService\""),
                  std::string::npos);
        const std::string landing = ask("/open/v1/").body;
        EXPECT_NE(landing.find("\"href\":\"" + base + "/open/v1/collections\""), std::string::npos)
            << landing;
        // Where a proxy or a fixed URL replaces the host, the internal name may not turn up in any
        // link of the landing page. In the cases that fall back to Host it belongs there, so the
        // check is skipped.
        if (base.find("example.org") == std::string::npos) {
            EXPECT_EQ(landing.find("example.org"), std::string::npos) << landing;
        }
        const std::string api = ask("/open/v1/api").body;
        EXPECT_NE(api.find("\"url\":\"" + base + "/open/v1\""), std::string::npos);
    }
}

TEST_F(WebModuleTest, HtmlAnswersForbidInlineScriptAndTypeGuessing) {
    const WebModuleSettings settings = Settings();
    TWebModule1 module(settings);
    for (const char* path : {"/", "/kaart", "/open/v1/api.html", "/wsdl", "/open/v1/"}) {
        SCOPED_TRACE(path);
        const WebResponse response = module.Dispatch(Request("GET", path));
        // Gives an empty string for a header that is absent, so one comparison covers both "must
        // have this value" and "must not be there".
        const auto header = [&](std::string_view name) {
            for (const auto& [key, value] : response.headers) {
                if (key == name) return value;
            }
            return std::string();
        };
        const bool html = response.contentType.starts_with("text/html");
        // The list mixes HTML pages with other content types on purpose: the header is required on
        // the first and must be absent on the others.
        EXPECT_EQ(header("X-Content-Type-Options"), html ? "nosniff" : "");
        // Scripts only from the page's own origin, none inline, whatever else the policy says.
        const std::string policy = header("Content-Security-Policy");
        const auto script = policy.find("script-src ");
        EXPECT_EQ(script != std::string::npos, html) << policy;
        if (script != std::string::npos) {
            // Cuts out the one directive, up to the next semicolon. If it is the last in the
            // policy, find returns npos and substr clamps the oversized length to the end of the
            // string.
            EXPECT_EQ(policy.substr(script, policy.find(';', script) - script),
                      "script-src 'self'");
        }
    }
}

TEST_F(WebModuleTest, WithoutTargetNamespaceTheWsdlUsesThePlaceholder) {
    // An empty third argument leaves the target namespace without a value, which must count as not
    // configured.
    ServiceHome home(db_, 0, "");
    const WebModuleSettings settings = Settings();
    TWebModule1 module(settings);
    EXPECT_EQ(module.TargetNamespace(), kPlaceholderNamespace);
}

TEST_F(WebModuleTest, AMissingIniAsksTheHostToStopAndSkipsTheRest) {
    // Has to happen before the module is constructed, because the constructor reads the file; the
    // message is there before any request is sent.
    home_.RemoveIni();
    const WebModuleSettings settings = Settings();
    TWebModule1 module(settings);
    EXPECT_NE(terminate_.find("KOLT.INI"), std::string::npos);
    EXPECT_EQ(module.TargetNamespace(), kPlaceholderNamespace);
    // The log settings are in the missing file too, so nothing may have been logged by now.
    EXPECT_FALSE(std::filesystem::exists(home_.LogFile()));
    // The failed configuration stays published, so calls still answer, with code 999.
    const WebResponse response = module.Dispatch(Request("POST", "/soap", kLijstCall));
    // The failure is told inside the result, as code 999, and not by an HTTP error or a SOAP
    // fault.
    EXPECT_EQ(response.status, 200);
    EXPECT_NE(response.body.find("&lt;Verwerkingscode&gt;999&lt;/Verwerkingscode&gt;"),
              std::string::npos)
        << response.body;
}

TEST_F(WebModuleTest, LogsRequestAndResponseBodiesOnceEachAtLevel7) {
    const WebModuleSettings settings = Settings();
    TWebModule1 module(settings);
    const WebResponse response = module.Dispatch(Request("POST", "/soap", kLijstCall));
    ASSERT_EQ(response.status, 200) << response.body;
    const std::string log = home_.Log();
    const std::string request = "TWebModule - Request SOAP-service\r\n";
    const auto first = log.find(request);
    ASSERT_NE(first, std::string::npos) << log;
    // Both sides go through EscapeLogData, as the log does not hold the raw body.
    const std::string bodyLine = "! TWebModule - " + EscapeLogData(kLijstCall) + "\r\n";
    const auto body = log.find(bodyLine, first);
    // Each search starts at the previous hit, so finding them all proves the order as well. If one
    // line is missing, its npos becomes the next start and the later searches fail too; the first
    // npos is the one to look into.
    const auto entry = log.find("! TPublicatieZaroService - zr_getpublicatie_lijst\r\n", body);
    const auto terug = log.find("! TPublicatieZaroService - result terug\r\n", entry);
    const auto responseLine = log.find("! TWebModule - Response SOAP-service\r\n", terug);
    const auto responseBody =
        log.find("! TWebModule - " + EscapeLogData(response.body) + "\r\n", responseLine);
    // After the dispatch the request's line comes again, without its body.
    const auto again = log.find(request, responseBody);
    for (const auto at : {body, entry, terug, responseLine, responseBody, again}) {
        EXPECT_NE(at, std::string::npos) << log;
    }
    // Searching from one past the first hit finds a second copy of the body, if there is one.
    EXPECT_EQ(log.find(bodyLine, body + 1), std::string::npos) << log;
}

TEST_F(WebModuleTest, LogLevelsChooseTheLines) {
    // The operation lines begin at level 2, the result text at level 4 and the SOAP bodies at
    // level 7. Level 4 therefore logs the call and its result but no request or response lines,
    // and level 1 logs none of these.
    const struct {
        int level;
        bool operation, result, bodies;
    } cases[] = {
        {7, true, true, true},    {6, true, true, false},  {4, true, true, false},
        {3, true, false, false},  {2, true, false, false}, {1, false, false, false},
        {0, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // A fresh database and home for each level, so the log holds only the lines written at
        // that level.
        TestDatabase db(test::Backend::Sqlite);
        ServiceHome home(db, c.level);
        const WebModuleSettings settings = Settings();
        TWebModule1 module(settings);
        module.Dispatch(Request("POST", "/soap", kLijstCall));
        const std::string log = home.Log();
        const auto has = [&](const std::string& text) {
            return log.find(text) != std::string::npos;
        };
        EXPECT_EQ(has("TPublicatieZaroService - zr_getpublicatie_lijst\r\n"), c.operation);
        // The line that marks the return follows the same threshold as the call; only the result
        // text itself needs a higher level.
        EXPECT_EQ(has("TPublicatieZaroService - result terug\r\n"), c.operation);
        // The result is an XML document, so its line is recognised by the declaration it starts
        // with.
        EXPECT_EQ(has("TPublicatieZaroService - <?xml"), c.result);
        EXPECT_EQ(has("TWebModule - Request SOAP-service"), c.bodies);
        EXPECT_EQ(has("TWebModule - Response SOAP-service"), c.bodies);
    }
}

}  // namespace
}  // namespace zr
