/*
 * Turns a document/literal request into a SoapCall in fixed stages: load, envelope check, wrapper
 * lookup, SOAPAction check, then the children sorted into parameter order. A stage that finds
 * something wrong leaves through Refuse, so the next one can rely on its result. The XML nodes are
 * handles into a document that lives only as long as ParseLiteralRequest runs, which is why the
 * argument texts are copied into strings.
 */
#include "platform/soap/LiteralRequest.h"

#include "platform/soap/SoapXml.h"

namespace zr::soap {

namespace {

using detail::LocalName;
using detail::NamespaceOf;
using detail::Refuse;
using detail::Shown;

// A name as faults show it: "{namespace}local", or just the local name outside any namespace.
std::string Expanded(std::string_view ns, std::string_view local) {
    if (ns.empty()) return std::string(local);
    return "{" + std::string(ns) + "}" + std::string(local);
}

// The element as the client sent it, bounded.
std::string Sent(pugi::xml_node element) {
    return Shown(Expanded(NamespaceOf(element, element.name()), LocalName(element.name())));
}

// "'{ns}a' or '{ns}b'" for the names given.
std::string Alternatives(std::string_view ns, const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The last name is preceded by " or ", the earlier ones by a comma: a, b, c gives "'a',
        // 'b' or 'c'".
        if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
        out += "'" + Expanded(ns, names[i]) + "'";
    }
    return out;
}

bool IsIn(pugi::xml_node element, std::string_view ns) {
    return NamespaceOf(element, element.name()) == ns;
}

void CheckEnvelope(pugi::xml_node envelope) {
    if (LocalName(envelope.name()) != "Envelope" || !IsIn(envelope, kEnvelope11Ns)) {
        Refuse("Expected element '" + Expanded(kEnvelope11Ns, "Envelope") + "' (SOAP 1.1), not '" +
               Sent(envelope) + "'");
    }
}

// The reference returned points into info.operations, so info must outlive whatever keeps it.
const Operation& Wrapper(const InterfaceInfo& info, pugi::xml_node wrapper) {
    std::vector<std::string> names;
    for (const Operation& operation : info.operations) names.push_back(operation.name);
    const std::string expected = Alternatives(info.ns, names);
    // Tested before the lookup, since an empty node has no name to report.
    if (!wrapper) Refuse("The SOAP Body holds no call: expected element " + expected);
    const Operation* operation = info.Find(LocalName(wrapper.name()));
    if (operation && IsIn(wrapper, info.ns)) return *operation;
    // If the local name matched and only the namespace is wrong, the message names that one
    // operation, otherwise all of them.
    Refuse("Expected element " + (operation ? Alternatives(info.ns, {operation->name}) : expected) +
           " in the SOAP Body, not '" + Sent(wrapper) + "'");
}

std::vector<std::string> Arguments(const InterfaceInfo& info, const Operation& operation,
                                   pugi::xml_node wrapper) {
    const std::string in = " in " + operation.name;
    // One slot per parameter in declaration order; a slot still empty means "not seen", which
    // serves both the repeat check and the missing check.
    std::vector<pugi::xml_node> found(operation.parameters.size());
    for (pugi::xml_node child = wrapper.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        // The search ends with i at found.size() for an unknown name; with parameters a and b, a
        // child b stops at 1.
        std::size_t i = 0;
        while (i < found.size() && LocalName(child.name()) != operation.parameters[i]) ++i;
        if (i == found.size() || !IsIn(child, info.ns)) {
            const std::vector<std::string> expected =
                i == found.size() ? operation.parameters
                                  : std::vector<std::string>{operation.parameters[i]};
            Refuse("Expected element " + Alternatives(info.ns, expected) + in + ", not '" +
                   Sent(child) + "'");
        }
        if (found[i]) Refuse("Element '" + Sent(child) + "' is given twice" + in);
        found[i] = child;
    }
    std::vector<std::string> arguments;
    arguments.reserve(found.size());
    // Read by slot, not by document order: children sent as b, a still give the arguments a, b.
    for (std::size_t i = 0; i < found.size(); ++i) {
        const std::string& name = operation.parameters[i];
        if (!found[i]) Refuse("Missing element '" + Expanded(info.ns, name) + "'" + in);
        arguments.push_back(detail::ElementText(found[i], name));
    }
    return arguments;
}

}  // namespace

SoapCall ParseLiteralRequest(const InterfaceInfo& info, const SoapHttpRequest& request) {
    // Owns the nodes used below, so it has to outlive every handle taken from it.
    pugi::xml_document document;
    const pugi::xml_node envelope = detail::LoadRequest(document, request);
    CheckEnvelope(envelope);
    const pugi::xml_node wrapper = detail::FirstElement(detail::Body(envelope));
    // The version keeps its Soap11 default, as CheckEnvelope lets no other envelope through.
    SoapCall call;
    call.operation = &Wrapper(info, wrapper);
    detail::CheckSoapAction(info, *call.operation, request.soapAction);
    call.arguments = Arguments(info, *call.operation, wrapper);
    return call;
}

}  // namespace zr::soap
