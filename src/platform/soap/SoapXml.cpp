/*
 * Turns a request's raw bytes into a checked XML tree and lets callers pick values out of it.
 * LoadRequest bounds the size, has Load parse and settle the character set, then rejects a DTD and
 * too deep nesting, so Body, FirstElement and ElementText can walk a tree of known limits.
 * Refusals leave as exceptions through Refuse rather than as return values. Nodes, and views of
 * names or values taken from them, point into the caller's pugi document, which must outlive them.
 */
#include "platform/soap/SoapXml.h"

#include <algorithm>
#include <cstring>

#include "platform/soap/SoapLimits.h"
#include "platform/soap/XmlText.h"
#include "platform/text/AsciiCase.h"

namespace zr::soap::detail {

namespace {

// "xs:string" gives "xs"; a name without a colon gives an empty prefix, which NamespaceOf takes to
// mean the default namespace.
std::string_view Prefix(std::string_view qualified) {
    const auto colon = qualified.find(':');
    return colon == std::string_view::npos ? std::string_view{} : qualified.substr(0, colon);
}

// Element nesting below the document node, walked without recursion so that a deeply nested
// body cannot exhaust the stack.
std::size_t Depth(const pugi::xml_node root) {
    // The start node counts as 0, so for a document holding <a><b/></a> the answer is 2.
    std::size_t deepest = 0;
    std::size_t depth = 0;
    pugi::xml_node node = root;
    while (node) {
        // Text inside an element is visited one level deeper than the element itself, so only
        // elements may raise the maximum.
        if (node.type() == pugi::node_element && depth > deepest) deepest = depth;
        if (node.first_child()) {
            node = node.first_child();
            ++depth;
            continue;
        }
        // Climbs from the last child until a node has a next sibling, taking one off depth per
        // level. In <a><b/><c/></a> nothing is climbed after b, so c is also seen at depth 2;
        // after c the climb reaches root and the walk ends.
        while (node && node != root && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (!node || node == root) break;
        node = node.next_sibling();
    }
    return deepest;
}

// The charset parameter of a Content-Type header, lower case; empty when none.
std::string Charset(std::string_view contentType) {
    // Lower-casing first makes the search match "Charset=" too. A header text/xml;
    // charset="UTF-8"; action=x is cut at the semicolon, trimmed and stripped of its quotes,
    // giving utf-8.
    const std::string lower = AsciiLowerCase(contentType);
    const auto at = lower.find("charset=");
    if (at == std::string::npos) return {};
    std::string_view value = std::string_view(lower).substr(at + 8);
    value = value.substr(0, value.find(';'));
    value = Trimmed(value);
    // The size check keeps a lone quote from counting as both ends, where size() - 2 would wrap
    // around.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    // value is a view into the local string lower, so the result has to be a copy.
    return std::string(value);
}

bool IsLatin1Name(std::string_view name) {
    return EqualsIgnoringCase(name, "iso-8859-1") || EqualsIgnoringCase(name, "latin1") ||
           EqualsIgnoringCase(name, "iso_8859-1") || EqualsIgnoringCase(name, "l1");
}

bool IsWindows1252Name(std::string_view name) {
    return EqualsIgnoringCase(name, "windows-1252") || EqualsIgnoringCase(name, "cp1252");
}

// Applied to the name in the XML declaration only. A header charset that is neither Latin-1 nor
// code page 1252 leaves the automatic parse standing.
bool IsSupportedEncoding(std::string_view name) {
    if (IsWindows1252Name(name)) return true;
    for (const char* supported : {"utf-8", "utf8", "us-ascii", "ascii", "utf-16", "utf-16le",
                                  "utf-16be", "iso-8859-1", "latin1"}) {
        if (EqualsIgnoringCase(name, supported)) return true;
    }
    return false;
}

bool HasByteOrderMark(std::string_view body) {
    return body.starts_with("\xEF\xBB\xBF") || body.starts_with("\xFE\xFF") ||
           body.starts_with("\xFF\xFE");
}

// Parses once to learn the declared encoding and, where the parser's own detection is not enough,
// a second time with the encoding settled; the second load replaces the first tree.
void Load(pugi::xml_document& document, const SoapHttpRequest& request) {
    // parse_ws_pcdata keeps text made only of white space, so a parameter of blanks keeps its
    // value. The declaration and doctype nodes, which pugixml drops by default, are needed for the
    // encoding check below and for the DTD refusal in LoadRequest.
    constexpr unsigned kOptions =
        pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration | pugi::parse_doctype;
    pugi::xml_parse_result result = document.load_buffer(request.body.data(), request.body.size(),
                                                         kOptions, pugi::encoding_auto);
    if (result) {
        const pugi::xml_node declaration = document.first_child();
        // declared points into document, so it must not be read after another load_buffer, which
        // frees the first tree.
        const std::string_view declared =
            declaration.type() == pugi::node_declaration
                ? std::string_view(declaration.attribute("encoding").value())
                : std::string_view{};
        if (!declared.empty() && !IsSupportedEncoding(declared)) {
            Refuse("Unsupported character encoding '" + Shown(declared) + "'");
        }
        // Without a byte order mark or a declared encoding, the HTTP header names the charset.
        const bool byHeader = declared.empty() && !HasByteOrderMark(request.body);
        // A byte order mark or a declared encoding outranks the header. With neither, and
        // charset=ISO-8859-1 in the header, the body is read again as Latin-1, so that byte 0xE9
        // becomes U+00E9.
        const std::string charset = byHeader ? Charset(request.contentType) : std::string{};
        if (byHeader && IsLatin1Name(charset)) {
            result = document.load_buffer(request.body.data(), request.body.size(), kOptions,
                                          pugi::encoding_latin1);
        } else if (IsWindows1252Name(declared) || (byHeader && IsWindows1252Name(charset))) {
            // The parser knows no code page 1252; read as UTF-8 after converting, which makes
            // the declaration's encoding name moot.
            const std::string utf8 = Windows1252ToUtf8(request.body);
            // load_buffer copies its input, so utf8 may go out of scope afterwards.
            result = document.load_buffer(utf8.data(), utf8.size(), kOptions, pugi::encoding_utf8);
        }
    }
    // result belongs to the last parse made, so this one check covers both the first load and a
    // reload.
    if (!result) {
        Refuse(std::string("Malformed XML request: ") + result.description() + " at offset " +
               std::to_string(result.offset));
    }
}

// The prefix is free: i:nil="1" counts when i is bound to the schema instance namespace. The first
// such attribute decides, and a value other than "true" or "1" means not nil.
bool IsNil(pugi::xml_node element) {
    for (const pugi::xml_attribute a : element.attributes()) {
        if (LocalName(a.name()) == "nil" && NamespaceOf(element, a.name()) == kXsiNs) {
            return std::strcmp(a.value(), "true") == 0 || std::strcmp(a.value(), "1") == 0;
        }
    }
    return false;
}

}  // namespace

void Refuse(const std::string& message, int httpStatus) {
    throw Fault(FaultCode::Client, message, httpStatus);
}

// Text of up to 100 bytes comes back unchanged. With 99 ASCII bytes and then a two-byte character,
// 99 + 2 exceeds 100, so the cut falls at 99 and "..." follows.
std::string Shown(std::string_view text) {
    constexpr std::size_t kShown = 100;
    if (text.size() <= kShown) return std::string(text);
    std::size_t end = 0;
    while (end < kShown) {
        // An invalid byte has sequence length 0; counting it as 1 keeps the loop moving.
        const std::size_t length = std::max<std::size_t>(Utf8SequenceLength(text, end), 1);
        if (end + length > kShown) break;
        end += length;
    }
    return std::string(text.substr(0, end)) + "...";
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string_view LocalName(std::string_view qualified) {
    const auto colon = qualified.find(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// The walk goes outward, so the nearest declaration wins. For "soap:Body" it looks for xmlns:soap,
// for "Body" plain xmlns.
std::string_view NamespaceOf(pugi::xml_node node, std::string_view qualified) {
    const std::string_view prefix = Prefix(qualified);
    const std::string attribute = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
    for (; node; node = node.parent()) {
        if (const pugi::xml_attribute a = node.attribute(attribute.c_str())) return a.value();
    }
    return {};
}

// Skipping other nodes matters because Load keeps white space: the first child of an indented
// element is often just a line break.
pugi::xml_node FirstElement(pugi::xml_node parent) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) return child;
    }
    return {};
}

pugi::xml_node LoadRequest(pugi::xml_document& document, const SoapHttpRequest& request) {
    // Checked before parsing, so an oversized body costs no parse or tree.
    if (request.body.size() > kMaxRequestBytes) {
        Refuse("The request is larger than " + std::to_string(kMaxRequestBytes) + " bytes", 413);
    }
    if (request.body.empty()) Refuse("The request has no body");
    Load(document, request);
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_doctype) Refuse("A document type declaration is not allowed");
    }
    // Measured from the document node, so the root element counts as level 1 and a tree exactly
    // kMaxElementDepth deep still passes.
    if (Depth(document) > kMaxElementDepth) {
        Refuse("The request nests elements deeper than " + std::to_string(kMaxElementDepth));
    }
    const pugi::xml_node root = document.document_element();
    if (!root) Refuse("The request has no root element");
    return root;
}

// Comparing namespaces rather than prefixes accepts a Body whose prefix differs from the
// envelope's, as long as both are bound to the same URI. A Body in another namespace is passed
// over.
pugi::xml_node Body(pugi::xml_node envelope) {
    const std::string_view envelopeNs = NamespaceOf(envelope, envelope.name());
    for (pugi::xml_node child = envelope.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && LocalName(child.name()) == "Body" &&
            NamespaceOf(child, child.name()) == envelopeNs) {
            return child;
        }
    }
    // No return follows because Refuse is [[noreturn]]; it must go on throwing on every path.
    Refuse("The SOAP envelope has no Body");
}

void CheckSoapAction(const InterfaceInfo& info, const Operation& operation,
                     std::optional<std::string_view> soapAction) {
    if (!SoapActionMatches(info, operation, soapAction)) {
        // Dereferencing soapAction relies on SoapActionMatches accepting an absent header.
        Refuse("SOAPAction '" + Shown(*soapAction) + "' does not name operation '" +
               operation.name + "'");
    }
}

std::string ElementText(pugi::xml_node element, const std::string& name) {
    // Tested first, so whatever a nil element contains is neither read nor refused.
    if (IsNil(element)) return {};
    std::string value;
    // The parser splits a<![CDATA[b]]>c into three nodes; joining them gives "abc".
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        switch (child.type()) {
            case pugi::node_pcdata:
            case pugi::node_cdata:
                value += child.value();
                break;
            case pugi::node_element:
                Refuse("Parameter '" + name + "' is not a text value");
            default:
                break;
        }
    }
    // pugixml does not validate UTF-8 while parsing, so broken bytes in a value are caught here.
    if (!IsValidUtf8(value)) Refuse("Parameter '" + name + "' is not valid text");
    return value;
}

}  // namespace zr::soap::detail
