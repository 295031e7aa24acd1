#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/soap/SoapFault.h"
#include "platform/soap/SoapInterface.h"

namespace zr::soap {

// One RPC call read from a request: the operation and one UTF-8 argument per parameter.
struct SoapCall {
    const Operation* operation = nullptr;  // inside the InterfaceInfo the request was read with
    std::vector<std::string> arguments;    // in the operation's parameter order
    SoapVersion version = SoapVersion::Soap11;
};

// What of an HTTP request the SOAP layer looks at.
struct SoapHttpRequest {
    std::string_view body;
    std::optional<std::string_view> soapAction;  // the header as sent; absent when not sent
    std::string_view contentType;
};

// Reads the call: the operation is the Body's first element, matched by local name whatever its
// prefix; parameters are matched by local name in any order, xsi:type is not required. UTF-8,
// US-ASCII, ISO-8859-1 and UTF-16 bodies are read. Throws Fault(Client) for a body over the size
// bound, XML that is not well-formed, a DTD, nesting or parameters past their bounds, no SOAP
// envelope or body, an unknown operation, a missing, repeated or non-text parameter, or a
// SOAPAction that names another operation.
SoapCall ParseRequest(const InterfaceInfo& info, const SoapHttpRequest& request);

// True when the header is absent, empty (quoted or not) or names "<namespace>#<operation>".
bool SoapActionMatches(const InterfaceInfo& info, const Operation& operation,
                       std::optional<std::string_view> soapAction);

}  // namespace zr::soap
