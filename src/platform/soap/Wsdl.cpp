#include "platform/soap/Wsdl.h"

#include "platform/soap/XmlText.h"

namespace zr::soap {

namespace {

void AppendMessages(std::string& out, const Operation& operation) {
    out += "  <message name=\"" + operation.name + "Request\">\n";
    for (const std::string& parameter : operation.parameters) {
        out += "    <part name=\"" + parameter + "\" type=\"xs:string\"/>\n";
    }
    out += "  </message>\n";
    out += "  <message name=\"" + operation.name + "Response\">\n";
    out += "    <part name=\"return\" type=\"xs:string\"/>\n";
    out += "  </message>\n";
}

void AppendBindingOperation(std::string& out, const InterfaceInfo& info,
                            const Operation& operation) {
    const std::string body = std::string("<soap:body use=\"encoded\" encodingStyle=\"") +
                             kEncodingNs + "\" namespace=\"" + EscapeAttribute(info.ns) + "\"/>";
    out += "    <operation name=\"" + operation.name + "\">\n";
    out += "      <soap:operation soapAction=\"" + EscapeAttribute(info.SoapAction(operation)) +
           "\" style=\"rpc\"/>\n";
    out += "      <input message=\"tns:" + operation.name + "Request\">\n";
    out += "        " + body + "\n";
    out += "      </input>\n";
    out += "      <output message=\"tns:" + operation.name + "Response\">\n";
    out += "        " + body + "\n";
    out += "      </output>\n";
    out += "    </operation>\n";
}

}  // namespace

std::string ServiceLocation(std::string_view host, std::string_view prefix,
                            const InterfaceInfo& info) {
    std::string location = "http://";
    location += host.empty() ? std::string_view("localhost") : host;
    location += prefix;
    location += "/soap/";
    location += info.name;
    return location;
}

std::string WriteWsdl(const InterfaceInfo& info, std::string_view targetNamespace,
                      std::string_view location) {
    const std::string tns = EscapeAttribute(targetNamespace);
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    out += "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" xmlns:xs=\"";
    out += kXsdNs;
    out += "\" name=\"" + info.name + "service\" targetNamespace=\"" + tns + "\" xmlns:tns=\"" +
           tns + "\" xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" xmlns:soapenc=\"";
    out += kEncodingNs;
    out += "\" xmlns:mime=\"http://schemas.xmlsoap.org/wsdl/mime/\">\n";
    for (const Operation& operation : info.operations) AppendMessages(out, operation);

    out += "  <portType name=\"" + info.name + "\">\n";
    for (const Operation& operation : info.operations) {
        out += "    <operation name=\"" + operation.name + "\">\n";
        out += "      <input message=\"tns:" + operation.name + "Request\"/>\n";
        out += "      <output message=\"tns:" + operation.name + "Response\"/>\n";
        out += "    </operation>\n";
    }
    out += "  </portType>\n";

    out += "  <binding name=\"" + info.name + "binding\" type=\"tns:" + info.name + "\">\n";
    out += "    <soap:binding style=\"rpc\" transport=\"http://schemas.xmlsoap.org/soap/http\"/>\n";
    for (const Operation& operation : info.operations) {
        AppendBindingOperation(out, info, operation);
    }
    out += "  </binding>\n";

    out += "  <service name=\"" + info.name + "service\">\n";
    out += "    <port name=\"" + info.name + "Port\" binding=\"tns:" + info.name + "binding\">\n";
    out += "      <soap:address location=\"" + EscapeAttribute(location) + "\"/>\n";
    out += "    </port>\n";
    out += "  </service>\n";
    out += "</definitions>\n";
    return out;
}

}  // namespace zr::soap
