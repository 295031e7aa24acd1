#pragma once

#include <string>
#include <string_view>

#include "platform/soap/SoapFault.h"
#include "platform/soap/SoapInterface.h"

namespace zr::soap {

inline constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// The Content-Type of a SOAP answer: text/xml for 1.1, application/soap+xml for 1.2; UTF-8.
const char* ContentType(SoapVersion version);

// The answer to a call: <operation>Response in the interface's namespace with the result as
// escaped text in "return" (xsi:type xsd:string; CR written as "&#13;").
std::string WriteResponse(const InterfaceInfo& info, const Operation& operation,
                          std::string_view result, SoapVersion version = SoapVersion::Soap11);

// The answer to a document/literal call, SOAP 1.1: <operation>Response in the interface's
// namespace holding the result as escaped text in the element "return" of the same namespace;
// no encoding style and no xsi:type.
std::string WriteLiteralResponse(const InterfaceInfo& info, const Operation& operation,
                                 std::string_view result);

// A fault: Client/Server in SOAP 1.1, Sender/Receiver in SOAP 1.2, with the message as its text.
std::string WriteFault(FaultCode code, std::string_view message,
                       SoapVersion version = SoapVersion::Soap11);

}  // namespace zr::soap
