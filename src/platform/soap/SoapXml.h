#pragma once

#include <pugixml.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "platform/soap/SoapFault.h"
#include "platform/soap/SoapInterface.h"
#include "platform/soap/SoapRequest.h"

// What the readers of both bindings share: the checked load of a request and the XML name
// helpers. Every refusal is a Client fault in SOAP 1.1.
namespace zr::soap::detail {

[[noreturn]] void Refuse(const std::string& message, int httpStatus = 500);

// Client text as it appears in a fault: cut to a bounded length, never inside a UTF-8 sequence.
std::string Shown(std::string_view text);

std::string_view Trimmed(std::string_view s);  // without leading and trailing blanks and tabs
std::string_view LocalName(std::string_view qualified);

// The namespace bound to the prefix of a qualified name at node, searching the node and its
// ancestors; empty when unbound.
std::string_view NamespaceOf(pugi::xml_node node, std::string_view qualified);

pugi::xml_node FirstElement(pugi::xml_node parent);  // empty when parent has no element child

// Parses the body into document and answers its root element. Refuses a body over the size
// bound or empty, XML that is not well-formed, an unsupported encoding, a DTD, nesting past the
// bound, or no root element.
pugi::xml_node LoadRequest(pugi::xml_document& document, const SoapHttpRequest& request);

// The Body of an envelope, in the envelope's own namespace; refuses an envelope without one.
pugi::xml_node Body(pugi::xml_node envelope);

// Refuses a SOAPAction header that names another operation than the Body's.
void CheckSoapAction(const InterfaceInfo& info, const Operation& operation,
                     std::optional<std::string_view> soapAction);

// The text of a parameter element: its character data and CDATA joined, empty for xsi:nil.
// Refuses a child element or text that is not valid UTF-8; name is the parameter as shown.
std::string ElementText(pugi::xml_node element, const std::string& name);

}  // namespace zr::soap::detail
