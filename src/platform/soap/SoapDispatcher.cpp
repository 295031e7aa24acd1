/*
 * Carries one request through a binding: its reader makes the call, the invoker runs the operation
 * and its writer wraps the result. Dispatch knows nothing of the wire style, which sits in the two
 * function pointers of the binding. Reading and running have separate try blocks because the SOAP
 * version of a fault comes from a different place in each.
 */
#include "platform/soap/SoapDispatcher.h"

#include <exception>

#include "platform/soap/LiteralRequest.h"
#include "platform/soap/SoapResponse.h"

namespace zr::soap {

namespace {

HttpAnswer FaultAnswer(FaultCode code, const std::string& message, SoapVersion version,
                       int status = 500) {
    return HttpAnswer{status, ContentType(version), WriteFault(code, message, version)};
}

}  // namespace

const Binding kRpcEncoded{ParseRequest, [](const InterfaceInfo& info, const Operation& operation,
                                           std::string_view result, SoapVersion version) {
                              return WriteResponse(info, operation, result, version);
                          }};

// The version is ignored because the literal reader yields SOAP 1.1 calls only.
const Binding kDocumentLiteral{
    ParseLiteralRequest,
    [](const InterfaceInfo& info, const Operation& operation, std::string_view result,
       SoapVersion) { return WriteLiteralResponse(info, operation, result); }};

HttpAnswer Dispatch(const InterfaceInfo& info, const Binding& binding,
                    const SoapHttpRequest& request, const Invoker& invoke) {
    SoapCall call;
    try {
        call = binding.read(info, request);
    } catch (const Fault& fault) {
        // The call was not filled in, so the fault itself has to tell the version.
        return FaultAnswer(fault.Code(), fault.what(), fault.Version(), fault.HttpStatus());
    }
    try {
        const std::string result = invoke(*call.operation, call.arguments);
        return HttpAnswer{200, ContentType(call.version),
                          binding.write(info, *call.operation, result, call.version)};
    } catch (const Fault& fault) {
        // Fault is a std::exception too, so this handler must come first or its code and status
        // would be lost. The call's version is used, since an invoker's Fault may carry just the
        // default one.
        return FaultAnswer(fault.Code(), fault.what(), call.version, fault.HttpStatus());
    } catch (const std::exception& e) {
        return FaultAnswer(FaultCode::Server, e.what(), call.version);
    } catch (...) {
        return FaultAnswer(FaultCode::Server, "Unknown error", call.version);
    }
}

}  // namespace zr::soap
