#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/DatabaseVerslag.h"
#include "platform/db/DateTime.h"
#include "platform/soap/SoapDispatcher.h"
#include "platform/soap/SoapStream.h"
#include "publication/model/UInvoer.h"
#include "service/HealthCheck.h"
#include "service/PublicAddress.h"

namespace zr::open {
class TOpenDienst;
}

namespace zr {

// What a call reports back to the host for its access log and metrics.
struct CallReport {
    std::string interface;  // "soap" or "open" once one of them took the call; else empty
    std::string operation;
    std::string processingCode;
    bool databaseError = false;  // a database error ended the call (a SOAP fault)
    TDatabaseVerslag database;   // its logons, failed statements and health check
    bool streamed = false;       // the answer went out through WebRequest::output
    bool broken = false;         // and broke off after its first bytes
    std::string clientAddress;   // the client a trusted proxy forwarded the call for
};

// A request as the web module sees it: the prefix that selected this library, the rest of the
// path, and the parts the SOAP layer and the WSDL address need.
struct WebRequest {
    std::string method;
    std::string scriptName;  // "" or "/Zr_Publicatie.dll"
    std::string pathInfo;    // "/soap/IPublicatieZaroService", "/wsdl", ...
    std::string query;       // after "?", undecoded
    std::string host;
    std::string contentType;
    std::optional<std::string> soapAction;
    std::string_view body;
    std::string peerAddress;
    std::vector<std::pair<std::string, std::string>> headers;  // as received, in order
    CallReport* report = nullptr;
    // Where a long list may stream its answer; when the answer went there, the report says so.
    soap::AnswerOutput* output = nullptr;  // filled by a SOAP call when set
};

using WebResponse = soap::HttpAnswer;

// What every web module gets from the library's start.
struct WebModuleSettings {
    // Asks the host program to stop; called when a module cannot load its configuration.
    std::function<void(const std::string& message)> requestTerminate;
    // The library file name the service objects pick their configured service by.
    std::string dllNaam;
    // Answers GET /health; shared by every module. Without it /health is the service page.
    std::shared_ptr<THealthCheck> health;
    // The clock that dates the SOAP answers; a test fixes it.
    DagKlok vandaag = &Today;
};

inline constexpr const char* kPlaceholderNamespace = "http://tempuri.org/";

// One web module: loads the configuration when created and answers requests by path:
// POST soap* to the SOAP dispatcher, wsdl* to the WSDL, /open/v1 and /kaart to the open-data
// view, anything else to the service page.
// "soap/IPublicatieZaroServiceLiteral" and "wsdl/IPublicatieZaroServiceLiteral" exactly (any
// letter case) are the document/literal binding's.
// Used by one request at a time (the pool hands it out).
class TWebModule1 {
  public:
    explicit TWebModule1(const WebModuleSettings& settings);  // runs WebModuleCreate
    ~TWebModule1();                                           // runs WebModuleDestroy
    TWebModule1(const TWebModule1&) = delete;
    TWebModule1& operator=(const TWebModule1&) = delete;

    // Before-dispatch, the handler the path selects, after-dispatch. A failing SOAP call becomes
    // a fault answer.
    WebResponse Dispatch(const WebRequest& request);

    // Whether the request is a list call, judged without parsing: by a SOAPAction that names the
    // list, or without one by the list's element name anywhere in the body. Quick; never throws.
    static bool IsHeavy(const WebRequest& request) noexcept;
    // Whether the request goes to the SOAP dispatcher (and so may wait on the database); every
    // other request is a WSDL or the service page, answered at once. Quick; never throws.
    static bool IsSoapCall(const WebRequest& request) noexcept;

    // The WSDL's target namespace: the configured one, or the placeholder when loading failed.
    const std::string& TargetNamespace() const { return targetNamespace_; }

    static constexpr std::string_view kLogSource = "TWebModule";

  private:
    void WebModuleCreate();
    void WebModuleDestroy();
    void WebModuleBeforeDispatch(const WebRequest& request);
    void WebModuleAfterDispatch(const WebRequest& request);
    using WsdlWriter = std::string (*)(const soap::InterfaceInfo&, std::string_view targetNamespace,
                                       std::string_view location);
    WebResponse SoapDispatch(const WebRequest& request, const soap::InterfaceInfo& info,
                             const soap::Binding& binding);
    // Logs the answer, of which head holds the first bytes and size the length.
    void SoapAfterDispatch(std::string_view head, std::size_t size);
    WebResponse WsdlPublish(const WebRequest& request, const soap::InterfaceInfo& info,
                            WsdlWriter write);
    WebResponse DefaultHandlerAction(const WebRequest& request) const;
    WebResponse HealthAnswer(const WebRequest& request) const;
    WebResponse OpenData(const WebRequest& request);
    // Where clients reach this host's paths: the public origin and the proxy's prefix
    // ("https://www.example.nl/publicatie"), the library's own prefix not included.
    std::string PublicBase(const WebRequest& request) const;

    const WebModuleSettings& settings_;
    std::unique_ptr<open::TOpenDienst> open_;
    std::string targetNamespace_ = kPlaceholderNamespace;
    TPublicAddressRule addressRule_;
    // The last WSDL written per writer: a module serves one request at a time, and its clients
    // ask for the same address again and again.
    struct GeschrevenWsdl {
        WsdlWriter write = nullptr;
        std::string location;
        std::string text;
    };
    std::array<GeschrevenWsdl, 2> wsdl_;
};

}  // namespace zr
