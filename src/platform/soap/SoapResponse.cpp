/*
 * Writes answers by appending text rather than building an XML tree: the envelope's start, the
 * Body's content, then an end shared by the writers. Start and end tags therefore have to be kept
 * in step by hand, and so do the prefixes: SOAP-ENV is declared on the Envelope, NS1 on the
 * response element. AppendResult serves the encoded and the literal answer, which differ in the
 * tag and attributes passed to it.
 */
#include "platform/soap/SoapResponse.h"

#include "platform/soap/XmlText.h"

namespace zr::soap {

namespace {

constexpr std::string_view kEncoding12Ns = "http://www.w3.org/2003/05/soap-encoding";

std::string EnvelopeStart(SoapVersion version) {
    std::string out = kXmlDeclaration;
    out += "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"";
    out += version == SoapVersion::Soap11 ? kEnvelope11Ns : kEnvelope12Ns;
    out += "\" xmlns:xsd=\"";
    out += kXsdNs;
    out += "\" xmlns:xsi=\"";
    out += kXsiNs;
    out += "\" xmlns:SOAP-ENC=\"";
    out += version == SoapVersion::Soap11 ? std::string_view(kEncodingNs) : kEncoding12Ns;
    out += "\">";
    return out;
}

// Closes the Body as well, so a writer must have opened it and closed everything inside before
// appending this.
constexpr std::string_view kEnvelopeEnd = "</SOAP-ENV:Body></SOAP-ENV:Envelope>";

// The Body's content and the envelope's end: <NS1:<operation>Response> in the interface's
// namespace holding the result as escaped text in the element named resultTag.
void AppendResult(std::string& out, const InterfaceInfo& info, const Operation& operation,
                  std::string_view responseAttributes, std::string_view resultTag,
                  std::string_view resultAttributes, std::string_view result) {
    // For an operation Add with the result 3 and the tag "return", this yields an NS1:AddResponse
    // element around a return element holding 3.
    out += "<NS1:";
    out += operation.name;
    out += "Response xmlns:NS1=\"";
    out += EscapeAttribute(info.ns);
    out += '"';
    // Both attribute strings follow directly on what is already written, so one that is not empty
    // must begin with a space.
    out += responseAttributes;
    out += "><";
    out += resultTag;
    out += resultAttributes;
    out += '>';
    // The result is escaped here and must arrive as raw text, or it would be escaped twice.
    AppendEscaped(out, result);
    out += "</";
    out += resultTag;
    out += "></NS1:";
    out += operation.name;
    out += "Response>";
    out += kEnvelopeEnd;
}

}  // namespace

const char* ContentType(SoapVersion version) {
    return version == SoapVersion::Soap11 ? "text/xml; charset=utf-8"
                                          : "application/soap+xml; charset=utf-8";
}

std::string WriteResponse(const InterfaceInfo& info, const Operation& operation,
                          std::string_view result, SoapVersion version) {
    std::string out = EnvelopeStart(version);
    // SOAP 1.2 allows the encoding style on the Body's children only.
    std::string encodingStyle = " SOAP-ENV:encodingStyle=\"";
    encodingStyle += version == SoapVersion::Soap11 ? std::string_view(kEncodingNs) : kEncoding12Ns;
    encodingStyle += '"';
    out += "<SOAP-ENV:Body";
    // The style is written once per answer: on the Body for SOAP 1.1, on the response element for
    // SOAP 1.2.
    if (version == SoapVersion::Soap11) out += encodingStyle;
    out += '>';
    // The conditional makes a temporary string, which lives until the call ends, so the view
    // passed on stays valid.
    AppendResult(out, info, operation, version == SoapVersion::Soap12 ? encodingStyle : "",
                 "return", " xsi:type=\"xsd:string\"", result);
    return out;
}

std::string WriteLiteralResponse(const InterfaceInfo& info, const Operation& operation,
                                 std::string_view result) {
    // Writes its own envelope start, because without types and encoding only the SOAP-ENV prefix
    // is needed.
    std::string out = kXmlDeclaration;
    out += "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"";
    out += kEnvelope11Ns;
    out += "\"><SOAP-ENV:Body>";
    // The NS1 prefix puts the element into the interface's namespace; the bare "return" of the
    // encoded answer is in none.
    AppendResult(out, info, operation, "", "NS1:return", "", result);
    return out;
}

std::string WriteFault(FaultCode code, std::string_view message, SoapVersion version) {
    std::string out = EnvelopeStart(version);
    out += "<SOAP-ENV:Body><SOAP-ENV:Fault>";
    if (version == SoapVersion::Soap11) {
        out += "<faultcode>";
        // The code is text that holds a qualified name, so it depends on the prefix EnvelopeStart
        // declares. Renaming the prefix there means changing these values too.
        out += code == FaultCode::Client ? "SOAP-ENV:Client" : "SOAP-ENV:Server";
        out += "</faultcode><faultstring>";
        AppendEscaped(out, message);
        out += "</faultstring>";
    } else {
        // SOAP 1.2 nests the code and the reason in qualified elements and requires a language on
        // the text, whereas the SOAP 1.1 children above carry no prefix.
        out += "<SOAP-ENV:Code><SOAP-ENV:Value>";
        out += code == FaultCode::Client ? "SOAP-ENV:Sender" : "SOAP-ENV:Receiver";
        out += "</SOAP-ENV:Value></SOAP-ENV:Code><SOAP-ENV:Reason><SOAP-ENV:Text xml:lang=\"en\">";
        AppendEscaped(out, message);
        out += "</SOAP-ENV:Text></SOAP-ENV:Reason>";
    }
    out += "</SOAP-ENV:Fault>";
    out += kEnvelopeEnd;
    return out;
}

}  // namespace zr::soap
