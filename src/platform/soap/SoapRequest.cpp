/*
 * Reads an rpc request into a SoapCall: the XML is loaded, the envelope's namespace settles the
 * version, and the Body's first element names the operation and holds the parameters. The version
 * comes first because later refusals are rethrown in it. Parameters may stand in the call or be
 * referred to elsewhere in the Body, so the document stays alive until their texts are copied out.
 */
#include "platform/soap/SoapRequest.h"

#include <utility>

#include "platform/soap/SoapLimits.h"
#include "platform/soap/SoapXml.h"

namespace zr::soap {

namespace {

using detail::FirstElement;
using detail::LocalName;
using detail::NamespaceOf;
using detail::Refuse;
using detail::Shown;
using detail::Trimmed;

// The independent element an encoded parameter refers to with href="#id"; SOAP encoding places
// such elements directly in the Body. One hop only: a reference to a reference is refused.
pugi::xml_node Referenced(pugi::xml_node body, pugi::xml_node element, const std::string& name) {
    const pugi::xml_attribute href = element.attribute("href");
    if (!href) return element;
    const std::string_view target = href.value();
    // Only a reference within the request is followed, and the referring element must be empty:
    // content beside the href would give the parameter two values.
    if (!target.starts_with('#') || element.first_child()) {
        Refuse("Parameter '" + name + "' has an unusable reference");
    }
    // Only direct children of the Body are searched; "#p1" matches id="p1" once the '#' is
    // dropped.
    for (pugi::xml_node child = body.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element &&
            target.substr(1) == child.attribute("id").value()) {
            if (child.attribute("href")) Refuse("Parameter '" + name + "' refers to a reference");
            return child;
        }
    }
    Refuse("Parameter '" + name + "' refers to '" + Shown(target) + "', which the Body lacks");
}

// The prefix plays no part: the local name must be Envelope, and the namespace alone picks the
// version.
SoapVersion EnvelopeVersion(pugi::xml_node envelope) {
    const std::string_view ns = NamespaceOf(envelope, envelope.name());
    if (LocalName(envelope.name()) != "Envelope") {
        Refuse("The request is no SOAP envelope");
    }
    if (ns == kEnvelope11Ns) return SoapVersion::Soap11;
    if (ns == kEnvelope12Ns) return SoapVersion::Soap12;
    Refuse("The request's envelope namespace '" + Shown(ns) + "' is not SOAP's");
}

std::vector<std::string> Arguments(pugi::xml_node call, const Operation& operation) {
    std::vector<pugi::xml_node> found(operation.parameters.size());
    std::size_t count = 0;
    for (pugi::xml_node child = call.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        // Counts each child element, known or not, so the 33rd is refused even if the operation
        // takes fewer parameters.
        if (++count > kMaxParameters) {
            Refuse("The call has more than " + std::to_string(kMaxParameters) + " parameters");
        }
        const std::string_view local = LocalName(child.name());
        // A child that matches no parameter is passed over without a fault, unlike in the literal
        // reader.
        for (std::size_t i = 0; i < operation.parameters.size(); ++i) {
            if (local != operation.parameters[i]) continue;
            if (found[i]) Refuse("Parameter '" + operation.parameters[i] + "' is given twice");
            found[i] = child;
        }
    }
    std::vector<std::string> arguments;
    arguments.reserve(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        const std::string& name = operation.parameters[i];
        if (!found[i]) Refuse("Parameter '" + name + "' of " + operation.name + " is missing");
        // The call's parent is the Body, where Referenced looks for the target. A parameter
        // without an href comes back from it unchanged.
        arguments.push_back(detail::ElementText(Referenced(call.parent(), found[i], name), name));
    }
    return arguments;
}

// The call in the Body of an envelope already known to be SOAP's.
void ReadCall(const InterfaceInfo& info, const SoapHttpRequest& request, pugi::xml_node envelope,
              SoapCall& call) {
    // Later elements of the Body are not taken as calls; they can still be targets of references.
    const pugi::xml_node element = FirstElement(detail::Body(envelope));
    if (!element) Refuse("The SOAP Body holds no call");
    const std::string_view name = LocalName(element.name());
    call.operation = info.Find(name);
    if (!call.operation) {
        Refuse("Operation '" + Shown(name) + "' is not supported by interface '" + info.name + "'");
    }
    // Has to follow the lookup, because the expected action is built from the operation found.
    detail::CheckSoapAction(info, *call.operation, request.soapAction);
    call.arguments = Arguments(element, *call.operation);
}

}  // namespace

bool SoapActionMatches(const InterfaceInfo& info, const Operation& operation,
                       std::optional<std::string_view> soapAction) {
    if (!soapAction) return true;
    std::string_view action = Trimmed(*soapAction);
    // The length test keeps a lone quote from counting as both the opening and the closing one,
    // which would make size() - 2 wrap around. The 11 characters "urn:x#Add" with their quotes
    // shrink to the 9 between them.
    if (action.size() >= 2 && action.front() == '"' && action.back() == '"') {
        action = action.substr(1, action.size() - 2);
    }
    return action.empty() || action == info.SoapAction(operation);
}

SoapCall ParseRequest(const InterfaceInfo& info, const SoapHttpRequest& request) {
    pugi::xml_document document;
    const pugi::xml_node envelope = detail::LoadRequest(document, request);
    SoapCall call;
    // Stays outside the try block: as long as this has not returned, there is no version to
    // rethrow a fault in.
    call.version = EnvelopeVersion(envelope);
    try {
        ReadCall(info, request, envelope, call);
    } catch (const Fault& fault) {
        // From here on the client reads faults in its own SOAP version.
        throw Fault(fault.Code(), fault.what(), fault.HttpStatus(), call.version);
    }
    return call;
}

}  // namespace zr::soap
