#include "service/FMain.h"

#include "infrastructure/UConfiguratie.h"
#include "infrastructure/ULog.h"
#include "platform/soap/InfoPage.h"
#include "platform/soap/Wsdl.h"
#include "platform/text/AsciiCase.h"
#include "service/PublicatieZaroServiceImpl.h"
#include "service/PublicatieZaroServiceIntf.h"

namespace zr {

namespace {

// Whether the path after this library's prefix starts with word, ignoring letter case.
bool PathStartsWith(std::string_view pathInfo, std::string_view word) {
    if (!pathInfo.empty() && pathInfo.front() == '/') pathInfo.remove_prefix(1);
    return StartsWithIgnoringCase(pathInfo, word);
}

void LogWeb(std::string_view text) {
    TktvLog::Instance().Log(7, TWebModule1::kLogSource, text);
}

}  // namespace

TWebModule1::TWebModule1(const WebModuleSettings& settings) : settings_(settings) {
    WebModuleCreate();
}

TWebModule1::~TWebModule1() {
    WebModuleDestroy();
}

void TWebModule1::WebModuleCreate() {
    bool ok = false;
    // A failed load stays the process-wide configuration: later workers then report that no
    // service is configured instead of loading it again.
    const auto configuratie = TkvtConfiguratie::Laden(Configuratie::ProgrammaMap(), kKoltIni, ok);
    Configuratie::Publiceer(configuratie);
    if (!ok) {
        if (settings_.requestTerminate) {
            settings_.requestTerminate(std::string(kKoltIni) + " in " +
                                       Configuratie::ProgrammaMap().string() +
                                       " could not be loaded or configures no usable service");
        }
        return;
    }
    TktvLog::Instance().SetLog(configuratie->LogBestand, configuratie->LogLevel);
    targetNamespace_ = configuratie->TargetNameSpace;
}

void TWebModule1::WebModuleDestroy() {
    Configuratie::Vrijgeven();
}

void TWebModule1::LogRequest(const WebRequest& request) {
    LogWeb("Request SOAP-service");
    LogWeb(request.body);
}

void TWebModule1::WebModuleBeforeDispatch(const WebRequest& request) {
    LogRequest(request);
}

void TWebModule1::WebModuleAfterDispatch(const WebRequest& request) {
    LogRequest(request);
}

WebResponse TWebModule1::Dispatch(const WebRequest& request) {
    WebModuleBeforeDispatch(request);
    WebResponse response;
    if (request.method == "POST" && PathStartsWith(request.pathInfo, "soap")) {
        response = SoapDispatch(request);
    } else if (PathStartsWith(request.pathInfo, "wsdl")) {
        response = WsdlPublish(request);
    } else {
        response = DefaultHandlerAction(request);
    }
    WebModuleAfterDispatch(request);
    return response;
}

bool TWebModule1::IsHeavy(const WebRequest& request) noexcept {
    constexpr std::string_view kList = "zr_getpublicatie_lijst";
    if (request.method != "POST" || !PathStartsWith(request.pathInfo, "soap")) return false;
    const std::string_view action =
        request.soapAction ? std::string_view(*request.soapAction) : std::string_view();
    const std::string_view named =
        action.find_first_not_of("\" ") == std::string_view::npos ? request.body : action;
    return named.find(kList) != std::string_view::npos;
}

WebResponse TWebModule1::SoapDispatch(const WebRequest& request) {
    const soap::SoapHttpRequest soapRequest{
        request.body,
        request.soapAction ? std::optional<std::string_view>(*request.soapAction) : std::nullopt,
        request.contentType};
    // A new service object, and with it a new worker and connection, for every call.
    WebResponse response =
        soap::Dispatch(PublicatieZaroServiceInfo(), soapRequest,
                       [this, &request](const soap::Operation& operation,
                                        const std::vector<std::string>& arguments) {
                           if (request.report) request.report->operation = operation.name;
                           TPublicatieZaroService service(settings_.dllNaam);
                           std::string result = Invoke(service, operation, arguments);
                           if (request.report)
                               request.report->processingCode = service.Verwerkingscode();
                           return result;
                       });
    SoapAfterDispatch(response);
    return response;
}

void TWebModule1::SoapAfterDispatch(const WebResponse& response) {
    LogWeb("Response SOAP-service");
    LogWeb(response.body);
}

WebResponse TWebModule1::WsdlPublish(const WebRequest& request) const {
    const soap::InterfaceInfo& info = PublicatieZaroServiceInfo();
    return WebResponse{
        200, "text/xml; charset=utf-8",
        soap::WriteWsdl(info, targetNamespace_,
                        soap::ServiceLocation(request.host, request.scriptName, info))};
}

WebResponse TWebModule1::DefaultHandlerAction(const WebRequest& request) const {
    return WebResponse{200, "text/html; charset=utf-8",
                       soap::WriteInfoPage({&PublicatieZaroServiceInfo()}, request.scriptName)};
}

}  // namespace zr
