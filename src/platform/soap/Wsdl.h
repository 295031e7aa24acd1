#pragma once

#include <string>
#include <string_view>

#include "platform/soap/SoapInterface.h"

namespace zr::soap {

// The endpoint of an interface as a client must call it: http://<host><prefix>/soap/<name>.
// An empty host gives "localhost".
std::string ServiceLocation(std::string_view host, std::string_view prefix,
                            const InterfaceInfo& info);
// The same under a base URL given whole ("https://www.example.nl/publicatie", no trailing "/"):
// <base><prefix>/soap/<name>.
std::string ServiceLocationUnder(std::string_view base, std::string_view prefix,
                                 const InterfaceInfo& info);

// The WSDL 1.1 description (SOAP 1.1, rpc/encoded) of one interface: service "<name>service",
// port "<name>Port", binding "<name>binding", portType "<name>", messages "<operation>Request"
// and "<operation>Response", every part xsd:string, the result part "return".
std::string WriteWsdl(const InterfaceInfo& info, std::string_view targetNamespace,
                      std::string_view location);

// The same description bound document/literal wrapped (SOAP 1.1, WS-I Basic Profile 1.1): a
// schema in the interface's namespace, elementFormDefault qualified, with the wrapper
// "<operation>" of the parameters and "<operation>Response" of "return", all xsd:string; each
// message has the one part "parameters" naming its wrapper element.
std::string WriteLiteralWsdl(const InterfaceInfo& info, std::string_view targetNamespace,
                             std::string_view location);

}  // namespace zr::soap
