/*
 * Routes an HTTP request to the SOAP interfaces, their WSDLs, the open-data view, the health check
 * or an information page. Making a module takes the running configuration, or loads one when there
 * is none usable, and fixes the target namespace and address rule for the module's life. Dispatch
 * logs, picks the route and returns a response, while the call's outcome travels beside it in the
 * request's optional report. A SOAP call gets a fresh service, and a long list may leave through
 * the request's output instead of the response. IsHeavy and IsSoapCall read the same paths
 * beforehand, without a module.
 */
#include "service/FMain.h"

#include "Version.h"
#include "infrastructure/UConfiguratie.h"
#include "infrastructure/ULog.h"
#include "platform/soap/InfoPage.h"
#include "platform/soap/Wsdl.h"
#include "platform/text/AsciiCase.h"
#include "publication/open/UOpenDienst.h"
#include "service/PublicatieZaroServiceImpl.h"
#include "service/PublicatieZaroServiceIntf.h"

namespace zr {

namespace {

// Whether the path after this library's prefix starts with word, ignoring letter case.
bool PathStartsWith(std::string_view pathInfo, std::string_view word) {
    // One leading slash is dropped, so /soap and soap match alike. This is a bare prefix test:
    // soapx matches too.
    if (!pathInfo.empty() && pathInfo.front() == '/') pathInfo.remove_prefix(1);
    return StartsWithIgnoringCase(pathInfo, word);
}

// The document/literal interface answers on exactly "soap/<name>" and "wsdl/<name>" after the
// prefix, in any letter case; every other path keeps the rpc interface.
bool IsLiteralPath(std::string_view pathInfo, std::string_view word) {
    // The whole rest must match: one more character after the name and the path falls to the rpc
    // test.
    if (!pathInfo.empty() && pathInfo.front() == '/') pathInfo.remove_prefix(1);
    return EqualsIgnoringCase(pathInfo,
                              std::string(word) + "/" + PublicatieZaroServiceLiteralInfo().name);
}

void LogWeb(std::string_view text) {
    TktvLog::Instance().Log(7, TWebModule1::kLogSource, text);
}

}  // namespace

TWebModule1::TWebModule1(const WebModuleSettings& settings)
    : settings_(settings), open_(std::make_unique<open::TOpenDienst>(settings.dllNaam)) {
    WebModuleCreate();
}

TWebModule1::~TWebModule1() {
    WebModuleDestroy();
}

void TWebModule1::WebModuleCreate() {
    // A module made while a configuration runs takes it: KOLT.INI is read again only by a reload,
    // so that a file being edited reaches no request before the operator asks for it.
    auto configuratie = Configuratie::Huidige();
    // A configuration without services counts as none here, so the file is read again.
    bool ok = configuratie && !configuratie->Services.empty();
    if (!ok) {
        // A failed load stays the process-wide configuration: later workers then report that no
        // service is configured instead of loading it again.
        configuratie = TkvtConfiguratie::Laden(Configuratie::ProgrammaMap(), kKoltIni, ok);
        Configuratie::Publiceer(configuratie);
    }
    // The module still comes into being: the host is asked to stop, and until it does this module
    // runs without a target namespace or address rule from the file.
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
    addressRule_ = TPublicAddressRule(configuratie->TrustedProxies, configuratie->PublicUrl);
    for (const std::string& problem : addressRule_.Problems()) {
        TktvLog::Instance().Log(1, kLogSource, "KOLT.INI [KoltServer] " + problem + "; left out");
    }
}

void TWebModule1::WebModuleDestroy() {
    // The configuration stays published: a reload replaces modules while others serve, and the
    // pool releases it when the last module goes.
}

void TWebModule1::WebModuleBeforeDispatch(const WebRequest& request) {
    LogWeb("Request SOAP-service");
    TktvLog::Instance().LogData(7, kLogSource, request.body);
}

void TWebModule1::WebModuleAfterDispatch(const WebRequest&) {
    // The body was written before the dispatch; once is enough to read it, and a large body
    // twice would double what one call may put in the log.
    LogWeb("Request SOAP-service");
}

WebResponse TWebModule1::Dispatch(const WebRequest& request) {
    WebModuleBeforeDispatch(request);
    if (request.report) {
        request.report->clientAddress =
            addressRule_.ClientAddress(request.peerAddress, request.headers);
    }
    WebResponse response;
    // Order decides here. The literal path also starts with soap or wsdl, so its test must come
    // before the prefix test, or the rpc interface would take it. A GET on soap fits neither SOAP
    // route, as both want a POST. The health path is matched exactly, letter case included.
    if (settings_.health && request.pathInfo == "/health" &&
        (request.method == "GET" || request.method == "HEAD")) {
        response = HealthAnswer(request);
    } else if (request.method == "POST" && IsLiteralPath(request.pathInfo, "soap")) {
        response =
            SoapDispatch(request, PublicatieZaroServiceLiteralInfo(), soap::kDocumentLiteral);
    } else if (request.method == "POST" && PathStartsWith(request.pathInfo, "soap")) {
        response = SoapDispatch(request, PublicatieZaroServiceInfo(), soap::kRpcEncoded);
    } else if (open::TOpenDienst::IsOpenPad(request.pathInfo)) {
        response = OpenData(request);
    } else if (IsLiteralPath(request.pathInfo, "wsdl")) {
        response = WsdlPublish(request, PublicatieZaroServiceLiteralInfo(), soap::WriteLiteralWsdl);
    } else if (PathStartsWith(request.pathInfo, "wsdl")) {
        response = WsdlPublish(request, PublicatieZaroServiceInfo(), soap::WriteWsdl);
    } else {
        response = DefaultHandlerAction(request);
    }
    // Done after routing, so that an HTML answer gets these headers whichever route made it.
    if (response.contentType.starts_with("text/html")) {
        for (const auto& field : soap::kHtmlPageHeaders) response.headers.emplace_back(field);
    }
    WebModuleAfterDispatch(request);
    return response;
}

// Covers both SOAP interfaces, as the literal path starts with soap too.
bool TWebModule1::IsSoapCall(const WebRequest& request) noexcept {
    return request.method == "POST" && PathStartsWith(request.pathInfo, "soap");
}

bool TWebModule1::IsHeavy(const WebRequest& request) noexcept {
    constexpr std::string_view kList = "zr_getpublicatie_lijst";
    if (open::TOpenDienst::IsZwaar(request.pathInfo)) return true;
    if (!IsSoapCall(request)) return false;
    const std::string_view action =
        request.soapAction ? std::string_view(*request.soapAction) : std::string_view();
    // An action of just quotes and blanks names nothing, so the body is searched instead: "" with
    // the list's name in the body is heavy. An action that names another operation settles it, and
    // the body is not read.
    const std::string_view named =
        action.find_first_not_of("\" ") == std::string_view::npos ? request.body : action;
    return named.find(kList) != std::string_view::npos;
}

WebResponse TWebModule1::SoapDispatch(const WebRequest& request, const soap::InterfaceInfo& info,
                                      const soap::Binding& binding) {
    const soap::SoapHttpRequest soapRequest{
        request.body,
        request.soapAction ? std::optional<std::string_view>(*request.soapAction) : std::nullopt,
        request.contentType};
    // A new service object, and with it a new worker and connection, for every call.
    const auto invoke = [this, &request](const soap::Operation& operation,
                                         const std::vector<std::string>& arguments,
                                         soap::ResultStream* stream) {
        // Set before the service exists, so that a failing call still has its interface and
        // operation in the report.
        if (request.report) {
            request.report->interface = "soap";
            request.report->operation = operation.name;
        }
        TPublicatieZaroService service(settings_.dllNaam, settings_.vandaag);
        // Only the list grows with the database; it streams once it is long.
        if (stream && operation.name == "zr_getpublicatie_lijst") {
            // The sink holds a bare pointer, which is good for this call alone; the service goes
            // when the call ends.
            service.StreamListInto([stream](std::string_view piece) { stream->Write(piece); });
        }
        std::string result;
        try {
            result = Invoke(service, operation, arguments);
        } catch (...) {
            // The service is destroyed on the way out, so what it knows of the database must be
            // saved before the rethrow. No processing code is set then.
            if (request.report) {
                request.report->databaseError = service.DatabaseFout();
                request.report->database.VoegToe(service.DatabaseVerslag());
            }
            throw;
        }
        if (request.report) {
            request.report->processingCode = service.Verwerkingscode();
            request.report->database.VoegToe(service.DatabaseVerslag());
        }
        return result;
    };
    if (!request.output) {
        WebResponse response = soap::Dispatch(
            info, binding, soapRequest,
            [&invoke](const soap::Operation& operation, const std::vector<std::string>& arguments) {
                return invoke(operation, arguments, nullptr);
            });
        SoapAfterDispatch(response.body, response.body.size());
        return response;
    }
    soap::StreamedAnswer answer = soap::DispatchStreaming(
        info, binding, soapRequest,
        [&invoke](const soap::Operation& operation, const std::vector<std::string>& arguments,
                  soap::ResultStream& stream) { return invoke(operation, arguments, &stream); },
        *request.output);
    // DispatchStreaming can still hand back a whole answer; it then goes the same way as an
    // unstreamed one.
    if (!answer.streamed) {
        SoapAfterDispatch(answer.answer.body, answer.answer.body.size());
        return std::move(answer.answer);
    }
    // These flags tell kolt_handle_request that the bytes are gone already, and whether sending
    // them broke off.
    if (request.report) {
        request.report->streamed = true;
        request.report->broken = answer.broken;
    }
    // The log gets the kept beginning and the full size, as the streamed body itself is no longer
    // here.
    SoapAfterDispatch(answer.head, answer.size);
    // A placeholder: the real status and type went out with the stream.
    return WebResponse{200, "", ""};
}

void TWebModule1::SoapAfterDispatch(std::string_view head, std::size_t size) {
    LogWeb("Response SOAP-service");
    TktvLog::Instance().LogData(7, kLogSource, head, size);
}

std::string TWebModule1::PublicBase(const WebRequest& request) const {
    const PublicAddress address =
        addressRule_.Resolve(request.host, request.peerAddress, request.headers);
    return address.origin + address.prefix;
}

WebResponse TWebModule1::WsdlPublish(const WebRequest& request, const soap::InterfaceInfo& info,
                                     WsdlWriter write) {
    std::string location =
        soap::ServiceLocationUnder(PublicBase(request), request.scriptName, info);
    // One slot per interface, 0 for rpc and 1 for literal. A request through another host or
    // prefix gives another location and rewrites the slot, so alternating addresses rewrite it on
    // each request.
    GeschrevenWsdl& kept = wsdl_[write == &soap::WriteWsdl ? 0 : 1];
    // The target namespace is the module's own, fixed when it was made.
    if (kept.write != write || kept.location != location) {
        kept.text = write(info, targetNamespace_, location);
        kept.write = write;
        kept.location = std::move(location);
    }
    return WebResponse{200, "text/xml; charset=utf-8", kept.text};
}

// Dispatch comes here only with settings_.health set, so it is used without a test. A failed check
// answers 503, which a probe can judge without reading the JSON.
WebResponse TWebModule1::HealthAnswer(const WebRequest& request) const {
    const HealthStatus status = settings_.health->Check();
    if (request.report) request.report->database.VoegToe(status.database);
    WebResponse response{status.ok ? 200 : 503, "application/json", THealthCheck::Json(status)};
    // A probe's answer is of this moment: no cache may keep it.
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
}

WebResponse TWebModule1::OpenData(const WebRequest& request) {
    open::TOpenVerslag verslag;
    // verzoek points to verslag and the request's headers, so it is good for this call alone;
    // Behandel fills verslag before the report below reads it.
    const open::TOpenVerzoek verzoek{request.method,
                                     request.pathInfo,
                                     request.query,
                                     request.scriptName,
                                     PublicBase(request) + request.scriptName,
                                     &verslag,
                                     &request.headers,
                                     addressRule_.ForwardingHeaders()};
    WebResponse response = open_->Behandel(verzoek);
    if (request.report) {
        request.report->interface = "open";
        request.report->operation = verslag.operatie;
        // An unset code leaves the report's field as it was, so no made-up 0 appears.
        if (verslag.verwerkingscode)
            request.report->processingCode = std::to_string(*verslag.verwerkingscode);
        request.report->database.VoegToe(verslag.database);
    }
    return response;
}

WebResponse TWebModule1::DefaultHandlerAction(const WebRequest& request) const {
    // Stays empty without a configuration or without a service for this library name, and the page
    // is still written.
    std::string description;
    if (const auto configuratie = Configuratie::Huidige()) {
        if (const TWebService* service = configuratie->KiesWebService(settings_.dllNaam)) {
            description = service->Omschrijving;
        }
    }
    return WebResponse{
        200, "text/html; charset=utf-8",
        soap::WriteInfoPage(
            description, kDllVersie,
            {{&PublicatieZaroServiceInfo(), "rpc/encoded"},
             {&PublicatieZaroServiceLiteralInfo(), "document/literal"}},
            addressRule_.Resolve(request.host, request.peerAddress, request.headers).prefix +
                request.scriptName)};
}

}  // namespace zr
