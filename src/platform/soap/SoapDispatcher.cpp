#include "platform/soap/SoapDispatcher.h"

#include <exception>

#include "platform/soap/SoapResponse.h"

namespace zr::soap {

namespace {

HttpAnswer FaultAnswer(FaultCode code, const std::string& message, SoapVersion version,
                       int status = 500) {
    return HttpAnswer{status, ContentType(version), WriteFault(code, message, version)};
}

}  // namespace

HttpAnswer Dispatch(const InterfaceInfo& info, const SoapHttpRequest& request,
                    const Invoker& invoke) {
    SoapCall call;
    try {
        call = ParseRequest(info, request);
    } catch (const Fault& fault) {
        return FaultAnswer(fault.Code(), fault.what(), fault.Version(), fault.HttpStatus());
    }
    try {
        const std::string result = invoke(*call.operation, call.arguments);
        return HttpAnswer{200, ContentType(call.version),
                          WriteResponse(info, *call.operation, result, call.version)};
    } catch (const Fault& fault) {
        return FaultAnswer(fault.Code(), fault.what(), call.version, fault.HttpStatus());
    } catch (const std::exception& e) {
        return FaultAnswer(FaultCode::Server, e.what(), call.version);
    } catch (...) {
        return FaultAnswer(FaultCode::Server, "Unknown error", call.version);
    }
}

}  // namespace zr::soap
