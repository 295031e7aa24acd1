#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/soap/SoapInterface.h"
#include "platform/soap/SoapRequest.h"

namespace zr::soap {

struct HttpAnswer {
    int status = 200;
    std::string contentType;
    std::string body;
};

// Runs one operation with its arguments (in parameter order) and returns the result text.
using Invoker = std::function<std::string(const Operation&, const std::vector<std::string>&)>;

// Reads the call, runs the invoker and writes the answer. A refused request answers a Client
// fault; an exception from the invoker a Server fault carrying its message (HTTP 500). Never
// throws, but for memory exhaustion while writing the fault itself.
HttpAnswer Dispatch(const InterfaceInfo& info, const SoapHttpRequest& request,
                    const Invoker& invoke);

}  // namespace zr::soap
