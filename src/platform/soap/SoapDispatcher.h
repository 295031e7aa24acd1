#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/soap/SoapInterface.h"
#include "platform/soap/SoapRequest.h"

namespace zr::soap {

struct HttpAnswer {
    int status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers{};  // extra header fields
};

// Runs one operation with its arguments (in parameter order) and returns the result text.
using Invoker = std::function<std::string(const Operation&, const std::vector<std::string>&)>;

// How a binding reads its calls and writes its answers.
struct Binding {
    SoapCall (*read)(const InterfaceInfo& info, const SoapHttpRequest& request);
    std::string (*write)(const InterfaceInfo& info, const Operation& operation,
                         std::string_view result, SoapVersion version);
};

// SOAP 1.1 or 1.2, rpc style, encoded: the interface's first binding.
extern const Binding kRpcEncoded;
// SOAP 1.1, document style, literal, wrapped (WS-I Basic Profile 1.1).
extern const Binding kDocumentLiteral;

// Reads the call, runs the invoker and writes the answer. A refused request answers a Client
// fault; an exception from the invoker a Server fault carrying its message (HTTP 500). Never
// throws, but for memory exhaustion while writing the fault itself.
HttpAnswer Dispatch(const InterfaceInfo& info, const Binding& binding,
                    const SoapHttpRequest& request, const Invoker& invoke);
inline HttpAnswer Dispatch(const InterfaceInfo& info, const SoapHttpRequest& request,
                           const Invoker& invoke) {
    return Dispatch(info, kRpcEncoded, request, invoke);
}

}  // namespace zr::soap
