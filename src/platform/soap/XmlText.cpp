/*
 * Turns byte text into escaped UTF-8 and writes pugixml trees out as XML, compact or indented.
 * Both writers pass attribute values and character data through AppendEscaped, which copies runs
 * of plain bytes whole and takes the rest one sequence at a time. Utf8SequenceLength is the gate
 * there: it must accept a position before Utf8CodePoint may decode it. Malformed input is
 * replaced, not refused, while a node type the writer does not handle throws.
 */
#include "platform/soap/XmlText.h"

#include <pugixml.hpp>

#include <array>
#include <stdexcept>

namespace zr::soap {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

}  // namespace

// Decodes without checking, so length must come from Utf8SequenceLength; any length but 1 to 3 is
// read as four bytes. The masks strip the marker bits: E2 82 AC gives 0x2000 | 0x80 | 0x2C =
// 0x20AC.
char32_t Utf8CodePoint(std::string_view text, std::size_t pos, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    switch (length) {
        case 1:
            return byte(0);
        case 2:
            return (char32_t(byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
        case 3:
            return (char32_t(byte(0) & 0x0F) << 12) | (char32_t(byte(1) & 0x3F) << 6) |
                   (byte(2) & 0x3F);
        default:
            return (char32_t(byte(0) & 0x07) << 18) | (char32_t(byte(1) & 0x3F) << 12) |
                   (char32_t(byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    }
}

namespace {

// Surrogates need no test here, since Utf8SequenceLength has already turned them down.
bool AllowedInXml(char32_t c) {
    if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
    return c != 0xFFFE && c != 0xFFFF;
}

// Code points of the bytes 0x80 to 0x9F in code page 1252; above them it equals Latin-1.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Three bytes are enough for a char16_t, provided it is no surrogate; the code page table holds
// none. 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char16_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Whether a byte goes out as it is: printable ASCII but the markup characters, and in text (not
// in attributes) tab, line feed and the double quote. Runs of these are copied whole.
constexpr std::array<bool, 256> PlainBytes(bool attribute) {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[c] = true;
    // Must follow the loop, which marks these as plain. Carriage return is never marked, so it
    // reaches the switch in AppendEscaped in both modes.
    plain['&'] = plain['<'] = plain['>'] = false;
    plain['"'] = plain['\t'] = plain['\n'] = !attribute;
    return plain;
}
constexpr std::array<bool, 256> kPlainInText = PlainBytes(false);
constexpr std::array<bool, 256> kPlainInAttribute = PlainBytes(true);

}  // namespace

// Cannot fail on any byte, as each has a code point: 0x80 becomes the three bytes E2 82 AC and
// 0xE9 the two bytes C3 A9. The reserved size is therefore only a lower bound.
std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char byte : text) {
        const auto b = static_cast<unsigned char>(byte);
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : char16_t{b});
    }
    return out;
}

// Answers 1 to 4 for a well-formed sequence at pos and 0 for anything else; pos must lie inside
// the text.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) return 1;
    // C0 and C1 could only start overlong forms, and leads above F4 only values past 0x10FFFF, so
    // they fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // Comes before the loop so that a sequence cut off by the end of the text is never read past
    // it.
    if (pos + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(static_cast<unsigned char>(text[pos + i]))) return 0;
    }
    const char32_t c = Utf8CodePoint(text, pos, length);
    // Catches what the lead byte alone cannot: E0 80 80 decodes to 0, below the minimum 0x800; ED
    // A0 80 to the surrogate 0xD800; F4 90 80 80 to 0x110000.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, pos);
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

// Text must not be a view into out, because growing out can move its buffer.
void AppendEscaped(std::string& out, std::string_view text, bool attribute) {
    const std::array<bool, 256>& plain = attribute ? kPlainInAttribute : kPlainInText;
    out.reserve(out.size() + text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = pos;
        while (end < text.size() && plain[static_cast<unsigned char>(text[end])]) ++end;
        if (end > pos) {
            out.append(text.data() + pos, end - pos);
            pos = end;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(text, pos);
        if (length == 0) {
            out += kReplacement;
            // Steps one byte, so reading resumes at the next possible lead: a text ending in the
            // cut-off E2 82 yields two replacements.
            ++pos;
            continue;
        }
        const char32_t c = Utf8CodePoint(text, pos, length);
        if (!AllowedInXml(c)) {
            // A well-formed but forbidden character gives one replacement for its whole sequence,
            // so EF BF BF yields one, not three.
            out += kReplacement;
        } else if (length > 1) {
            out.append(text.substr(pos, length));
        } else {
            switch (c) {
                case '&':
                    out += "&amp;";
                    break;
                case '<':
                    out += "&lt;";
                    break;
                case '>':
                    out += "&gt;";
                    break;
                // An XML parser turns a literal carriage return into a line feed; the reference
                // keeps it. Tab and line feed in attributes are written as references likewise, as
                // they would be read back as blanks.
                case '\r':
                    out += "&#13;";
                    break;
                case '"':
                    out += attribute ? "&quot;" : "\"";
                    break;
                case '\t':
                    out += attribute ? "&#9;" : "\t";
                    break;
                case '\n':
                    out += attribute ? "&#10;" : "\n";
                    break;
                default:
                    out += static_cast<char>(c);
            }
        }
        pos += length;
    }
}

std::string EscapeText(std::string_view text) {
    std::string out;
    AppendEscaped(out, text);
    return out;
}

std::string EscapeAttribute(std::string_view text) {
    std::string out;
    AppendEscaped(out, text, true);
    return out;
}

namespace {

// Only values are escaped; names go out as the tree holds them.
void AppendAttributes(std::string& out, const pugi::xml_node& node) {
    for (const pugi::xml_attribute& attribute : node.attributes()) {
        out += ' ';
        out += attribute.name();
        out += "=\"";
        AppendEscaped(out, attribute.value(), true);
        out += '"';
    }
}

void AppendNode(std::string& out, const pugi::xml_node& node) {
    switch (node.type()) {
        case pugi::node_declaration:
            out += "<?xml";
            AppendAttributes(out, node);
            out += "?>";
            return;
        case pugi::node_pcdata:
            AppendEscaped(out, node.value());
            return;
        case pugi::node_element:
            out += '<';
            out += node.name();
            AppendAttributes(out, node);
            // Tests for a child node, not for content: an element holding an empty text node still
            // gets a start and an end tag.
            if (!node.first_child()) {
                out += "/>";
                return;
            }
            out += '>';
            for (const pugi::xml_node& child : node.children()) AppendNode(out, child);
            out += "</";
            out += node.name();
            out += '>';
            return;
        default:
            throw std::invalid_argument(std::string("no compact form for the XML node '") +
                                        node.name() + "'");
    }
}

// Looks at direct children only; text deeper down is found when AppendIndented reaches that
// element.
bool HoldsText(const pugi::xml_node& element) {
    for (const pugi::xml_node& child : element.children()) {
        if (child.type() == pugi::node_pcdata) return true;
    }
    return false;
}

void AppendIndented(std::string& out, const pugi::xml_node& node, std::size_t depth) {
    // An element with text is written on one line with all its descendants, since added line
    // breaks and blanks would become part of its content. Declarations and empty elements take
    // this path too.
    if (node.type() != pugi::node_element || !node.first_child() || HoldsText(node)) {
        out.append(2 * depth, ' ');
        AppendNode(out, node);
        out += '\n';
        return;
    }
    out.append(2 * depth, ' ');
    out += '<';
    out += node.name();
    AppendAttributes(out, node);
    out += ">\n";
    for (const pugi::xml_node& child : node.children()) AppendIndented(out, child, depth + 1);
    out.append(2 * depth, ' ');
    out += "</";
    out += node.name();
    out += ">\n";
}

}  // namespace

// Writes the children of the node passed, not the node itself: given an element instead of a
// document, its own tags are left out.
std::string CompactXml(const pugi::xml_node& document) {
    std::string out;
    for (const pugi::xml_node& node : document.children()) AppendNode(out, node);
    return out;
}

std::string IndentedXml(const pugi::xml_node& document) {
    std::string out;
    for (const pugi::xml_node& node : document.children()) AppendIndented(out, node, 0);
    return out;
}

}  // namespace zr::soap
