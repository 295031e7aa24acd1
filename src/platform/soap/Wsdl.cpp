/*
 * Builds a WSDL document by appending text to one string, in document order. WriteWsdl
 * (rpc/encoded) and WriteLiteralWsdl (document/literal) share the helpers: AppendDefinitions opens
 * the root element and AppendService closes it, so they must run first and last, with messages,
 * port type and binding between. These sections refer to one another by names put together
 * separately in several helpers, so a changed suffix must change in each of them. Namespaces, SOAP
 * actions and the location are escaped; interface, operation and parameter names are written as
 * they are and must already be plain XML names.
 */
#include "platform/soap/Wsdl.h"

#include "platform/soap/XmlText.h"

namespace zr::soap {

namespace {

// Bound to the interface's namespace in WriteLiteralWsdl and used by ElementPart; both must use
// the same prefix or the parts' element references do not resolve.
constexpr std::string_view kSchemaPrefix = "ns1";

// The opening of <definitions>; extraNamespaces are further xmlns attributes, written as given.
void AppendDefinitions(std::string& out, const InterfaceInfo& info,
                       std::string_view targetNamespace, std::string_view extraNamespaces) {
    // Written twice below, as targetNamespace and as xmlns:tns. The two must be equal, since the
    // "tns:" references in the port type, binding and service point back into this same document.
    const std::string tns = EscapeAttribute(targetNamespace);
    out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    out += "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" xmlns:xs=\"";
    out += kXsdNs;
    out += "\" name=\"" + info.name + "service\" targetNamespace=\"" + tns + "\" xmlns:tns=\"" +
           tns + "\" xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\"";
    // Lands inside the still open start tag, so the text must begin with a blank and have its
    // values escaped already.
    out += extraNamespaces;
    out += ">\n";
}

// The messages "<operation>Request" and "<operation>Response" with the parts given.
void AppendMessages(std::string& out, const Operation& operation, std::string_view requestParts,
                    std::string_view responseParts) {
    // The parts come as complete lines. An operation without parameters passes none in the rpc
    // form, which leaves a valid, empty message.
    out += "  <message name=\"" + operation.name + "Request\">\n";
    out += requestParts;
    out += "  </message>\n";
    out += "  <message name=\"" + operation.name + "Response\">\n";
    out += responseParts;
    out += "  </message>\n";
}

// For an operation "add" the references are tns:addRequest and tns:addResponse, the names
// AppendMessages gives its messages. Input before output is what marks a request-response
// operation in WSDL 1.1.
void AppendPortType(std::string& out, const InterfaceInfo& info) {
    out += "  <portType name=\"" + info.name + "\">\n";
    for (const Operation& operation : info.operations) {
        out += "    <operation name=\"" + operation.name + "\">\n";
        out += "      <input message=\"tns:" + operation.name + "Request\"/>\n";
        out += "      <output message=\"tns:" + operation.name + "Response\"/>\n";
        out += "    </operation>\n";
    }
    out += "  </portType>\n";
}

// The binding of every operation in one style; body is the soap:body of input and output.
void AppendBinding(std::string& out, const InterfaceInfo& info, std::string_view style,
                   std::string_view body) {
    // type refers to the port type by its name, info.name; the binding's own name is what the port
    // in AppendService refers to.
    out += "  <binding name=\"" + info.name + "binding\" type=\"tns:" + info.name + "\">\n";
    out += "    <soap:binding style=\"";
    out += style;
    out += "\" transport=\"http://schemas.xmlsoap.org/soap/http\"/>\n";
    for (const Operation& operation : info.operations) {
        out += "    <operation name=\"" + operation.name + "\">\n";
        out += "      <soap:operation soapAction=\"" + EscapeAttribute(info.SoapAction(operation)) +
               "\" style=\"";
        out += style;
        out += "\"/>\n";
        // WSDL 1.1 names the messages in the port type only; here they are plain.
        for (const char* direction : {"input", "output"}) {
            out += "      <" + std::string(direction) + ">\n";
            out += "        ";
            // Inserted unescaped and the same for both directions, so body must be a complete
            // element with its attribute values already escaped.
            out += body;
            out += "\n      </" + std::string(direction) + ">\n";
        }
        out += "    </operation>\n";
    }
    out += "  </binding>\n";
}

void AppendService(std::string& out, const InterfaceInfo& info, std::string_view location) {
    out += "  <service name=\"" + info.name + "service\">\n";
    // An interface "Foo" gets service "Fooservice", port "FooPort" and the reference
    // tns:Foobinding, which must match the name written by AppendBinding.
    out += "    <port name=\"" + info.name + "Port\" binding=\"tns:" + info.name + "binding\">\n";
    out += "      <soap:address location=\"" + EscapeAttribute(location) + "\"/>\n";
    out += "    </port>\n";
    out += "  </service>\n";
    out += "</definitions>\n";
}

// A global element of the schema: a sequence of string elements.
void AppendWrapper(std::string& out, std::string_view name,
                   const std::vector<std::string>& children) {
    // An empty children list still gives a valid element with an empty sequence, as for an
    // operation without parameters.
    out += "      <xs:element name=\"";
    out += name;
    out += "\">\n        <xs:complexType>\n          <xs:sequence>\n";
    for (const std::string& child : children) {
        // Without minOccurs or maxOccurs XML Schema requires each child exactly once, and
        // xs:sequence fixes their order to that of the parameters.
        out += "            <xs:element name=\"" + child + "\" type=\"xs:string\"/>\n";
    }
    out += "          </xs:sequence>\n        </xs:complexType>\n      </xs:element>\n";
}

// For "add" the part refers to ns1:add, so AppendWrapper must have declared a global element of
// that name.
std::string ElementPart(std::string_view element) {
    return "    <part name=\"parameters\" element=\"" + std::string(kSchemaPrefix) + ":" +
           std::string(element) + "\"/>\n";
}

}  // namespace

std::string ServiceLocation(std::string_view host, std::string_view prefix,
                            const InterfaceInfo& info) {
    // The scheme is fixed here; an address under https has to go through ServiceLocationUnder.
    std::string base = "http://";
    base += host.empty() ? std::string_view("localhost") : host;
    return ServiceLocationUnder(base, prefix, info);
}

std::string ServiceLocationUnder(std::string_view base, std::string_view prefix,
                                 const InterfaceInfo& info) {
    std::string location(base);
    location += prefix;
    location += "/soap/";
    location += info.name;
    return location;
}

std::string WriteWsdl(const InterfaceInfo& info, std::string_view targetNamespace,
                      std::string_view location) {
    std::string out;
    AppendDefinitions(out, info, targetNamespace,
                      std::string(" xmlns:soapenc=\"") + kEncodingNs +
                          "\" xmlns:mime=\"http://schemas.xmlsoap.org/wsdl/mime/\"");
    for (const Operation& operation : info.operations) {
        std::string parts;
        // One part per parameter, in the order the operation lists them.
        for (const std::string& parameter : operation.parameters) {
            parts += "    <part name=\"" + parameter + "\" type=\"xs:string\"/>\n";
        }
        AppendMessages(out, operation, parts, "    <part name=\"return\" type=\"xs:string\"/>\n");
    }
    AppendPortType(out, info);
    // In rpc style the element around the parameters is not in a schema; its namespace comes from
    // this soap:body attribute. That is info.ns, which may differ from the document's
    // targetNamespace.
    AppendBinding(out, info, "rpc",
                  std::string("<soap:body use=\"encoded\" encodingStyle=\"") + kEncodingNs +
                      "\" namespace=\"" + EscapeAttribute(info.ns) + "\"/>");
    AppendService(out, info, location);
    return out;
}

std::string WriteLiteralWsdl(const InterfaceInfo& info, std::string_view targetNamespace,
                             std::string_view location) {
    // Used for both the ns1 prefix and the schema's targetNamespace; were they to differ, ns1
    // references would miss the wrappers declared in the schema.
    const std::string ns = EscapeAttribute(info.ns);
    std::string out;
    AppendDefinitions(out, info, targetNamespace,
                      " xmlns:" + std::string(kSchemaPrefix) + "=\"" + ns + "\"");
    out += "  <types>\n    <xs:schema targetNamespace=\"" + ns +
           "\" elementFormDefault=\"qualified\">\n";
    // An operation "add" with parameters a and b gets the wrapper add, holding a and b, and the
    // wrapper addResponse, holding return. The second loop builds the same two names again for the
    // message parts, so both loops must change together.
    for (const Operation& operation : info.operations) {
        AppendWrapper(out, operation.name, operation.parameters);
        AppendWrapper(out, operation.name + "Response", {"return"});
    }
    out += "    </xs:schema>\n  </types>\n";
    for (const Operation& operation : info.operations) {
        AppendMessages(out, operation, ElementPart(operation.name),
                       ElementPart(operation.name + "Response"));
    }
    AppendPortType(out, info);
    // No namespace attribute here: in document style the body's element brings its namespace from
    // the schema.
    AppendBinding(out, info, "document", "<soap:body use=\"literal\"/>");
    AppendService(out, info, location);
    return out;
}

}  // namespace zr::soap
