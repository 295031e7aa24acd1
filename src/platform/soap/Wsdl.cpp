#include "platform/soap/Wsdl.h"

#include <pugixml.hpp>

#include <initializer_list>

#include "platform/soap/XmlText.h"

namespace zr::soap {

// The WSDLs are built as pugixml trees and written by IndentedXml, so every name and value is
// escaped by the one rule of AppendEscaped; their text form (one element a line, two blanks a
// level, "<x/>" for an empty element) is what clients have always been served.
namespace {

// Bound to the interface's namespace in WriteLiteralWsdl and used by ElementPart; both must use
// the same prefix or the parts' element references do not resolve.
constexpr std::string_view kSchemaPrefix = "ns1";

struct Attribute {
    const char* name;
    std::string value;
};

// Sets an attribute's value. The tree holds C strings, where a NUL would end the value, so it
// becomes U+FFFD here, as the writer makes of every other control character.
void SetValue(pugi::xml_node element, const Attribute& attribute) {
    std::string value = attribute.value;
    for (std::size_t nul; (nul = value.find('\0')) != std::string::npos;) {
        value.replace(nul, 1, "\xEF\xBF\xBD");
    }
    element.append_attribute(attribute.name).set_value(value.c_str());
}

// Appends the element `name` with its attributes, in the order given, to `parent`.
pugi::xml_node Add(pugi::xml_node parent, const char* name,
                   std::initializer_list<Attribute> attributes) {
    pugi::xml_node element = parent.append_child(name);
    for (const Attribute& attribute : attributes) SetValue(element, attribute);
    return element;
}

// The document with its declaration and <definitions>; extraNamespaces are further xmlns
// attributes, after the common ones.
pugi::xml_node AddDefinitions(pugi::xml_document& document, const InterfaceInfo& info,
                              std::string_view targetNamespace,
                              std::initializer_list<Attribute> extraNamespaces) {
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("utf-8");
    const std::string tns(targetNamespace);
    pugi::xml_node definitions = Add(document, "definitions",
                                     {{"xmlns", "http://schemas.xmlsoap.org/wsdl/"},
                                      {"xmlns:xs", kXsdNs},
                                      {"name", info.name + "service"},
                                      {"targetNamespace", tns},
                                      {"xmlns:tns", tns},
                                      {"xmlns:soap", "http://schemas.xmlsoap.org/wsdl/soap/"}});
    for (const Attribute& attribute : extraNamespaces) SetValue(definitions, attribute);
    return definitions;
}

// The messages "<operation>Request" and "<operation>Response"; each gets its parts from
// `addParts(message, response)`.
template <class AddParts>
void AddMessages(pugi::xml_node definitions, const Operation& operation, AddParts addParts) {
    addParts(Add(definitions, "message", {{"name", operation.name + "Request"}}), false);
    addParts(Add(definitions, "message", {{"name", operation.name + "Response"}}), true);
}

void AddPortType(pugi::xml_node definitions, const InterfaceInfo& info) {
    pugi::xml_node portType = Add(definitions, "portType", {{"name", info.name}});
    for (const Operation& operation : info.operations) {
        pugi::xml_node node = Add(portType, "operation", {{"name", operation.name}});
        Add(node, "input", {{"message", "tns:" + operation.name + "Request"}});
        Add(node, "output", {{"message", "tns:" + operation.name + "Response"}});
    }
}

// The binding of every operation in one style; `body` gives the attributes of the soap:body of
// input and output.
void AddBinding(pugi::xml_node definitions, const InterfaceInfo& info, const char* style,
                std::initializer_list<Attribute> body) {
    pugi::xml_node binding = Add(definitions, "binding",
                                 {{"name", info.name + "binding"}, {"type", "tns:" + info.name}});
    Add(binding, "soap:binding",
        {{"style", style}, {"transport", "http://schemas.xmlsoap.org/soap/http"}});
    for (const Operation& operation : info.operations) {
        pugi::xml_node node = Add(binding, "operation", {{"name", operation.name}});
        Add(node, "soap:operation", {{"soapAction", info.SoapAction(operation)}, {"style", style}});
        // WSDL 1.1 names the messages in the port type only; here they are plain.
        for (const char* direction : {"input", "output"}) {
            Add(node.append_child(direction), "soap:body", body);
        }
    }
}

void AddService(pugi::xml_node definitions, const InterfaceInfo& info, std::string_view location) {
    pugi::xml_node service = Add(definitions, "service", {{"name", info.name + "service"}});
    pugi::xml_node port =
        Add(service, "port",
            {{"name", info.name + "Port"}, {"binding", "tns:" + info.name + "binding"}});
    Add(port, "soap:address", {{"location", std::string(location)}});
}

// A global element of the schema: a sequence of string elements.
void AddWrapper(pugi::xml_node schema, const std::string& name,
                const std::vector<std::string>& children) {
    pugi::xml_node sequence = Add(schema, "xs:element", {{"name", name}})
                                  .append_child("xs:complexType")
                                  .append_child("xs:sequence");
    for (const std::string& child : children) {
        Add(sequence, "xs:element", {{"name", child}, {"type", "xs:string"}});
    }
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
    pugi::xml_document document;
    pugi::xml_node definitions = AddDefinitions(
        document, info, targetNamespace,
        {{"xmlns:soapenc", kEncodingNs}, {"xmlns:mime", "http://schemas.xmlsoap.org/wsdl/mime/"}});
    for (const Operation& operation : info.operations) {
        AddMessages(definitions, operation, [&operation](pugi::xml_node message, bool response) {
            if (response) {
                Add(message, "part", {{"name", "return"}, {"type", "xs:string"}});
                return;
            }
            for (const std::string& parameter : operation.parameters) {
                Add(message, "part", {{"name", parameter}, {"type", "xs:string"}});
            }
        });
    }
    AddPortType(definitions, info);
    AddBinding(definitions, info, "rpc",
               {{"use", "encoded"}, {"encodingStyle", kEncodingNs}, {"namespace", info.ns}});
    AddService(definitions, info, location);
    return IndentedXml(document);
}

std::string WriteLiteralWsdl(const InterfaceInfo& info, std::string_view targetNamespace,
                             std::string_view location) {
    const std::string prefix(kSchemaPrefix);
    pugi::xml_document document;
    const std::string xmlnsSchema = "xmlns:" + prefix;
    pugi::xml_node definitions =
        AddDefinitions(document, info, targetNamespace, {{xmlnsSchema.c_str(), info.ns}});
    pugi::xml_node schema =
        Add(definitions.append_child("types"), "xs:schema",
            {{"targetNamespace", info.ns}, {"elementFormDefault", "qualified"}});
    for (const Operation& operation : info.operations) {
        AddWrapper(schema, operation.name, operation.parameters);
        AddWrapper(schema, operation.name + "Response", {"return"});
    }
    for (const Operation& operation : info.operations) {
        AddMessages(definitions, operation, [&](pugi::xml_node message, bool response) {
            Add(message, "part",
                {{"name", "parameters"},
                 {"element", prefix + ":" + operation.name + (response ? "Response" : "")}});
        });
    }
    AddPortType(definitions, info);
    AddBinding(definitions, info, "document", {{"use", "literal"}});
    AddService(definitions, info, location);
    return IndentedXml(document);
}

}  // namespace zr::soap
