#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pugi {
class xml_node;
}

namespace zr::soap {

// Length of the well-formed UTF-8 sequence at text[pos] (1 to 4), or 0 when the bytes there are
// no valid sequence (stray continuation, overlong form, surrogate, beyond U+10FFFF, cut short).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos);
bool IsValidUtf8(std::string_view text);
// The code point of the sequence at text[pos] whose length Utf8SequenceLength gave (not 0).
char32_t Utf8CodePoint(std::string_view text, std::size_t pos, std::size_t length);

// Windows code page 1252 text as UTF-8; the five bytes the code page leaves unassigned keep their
// own code points (U+0081, U+008D, ...), as Windows itself maps them.
std::string Windows1252ToUtf8(std::string_view text);

// Appends text escaped for XML: & < > always, CR as "&#13;" so a parser does not fold CR LF,
// and in attribute values also the quote, TAB and LF. Invalid UTF-8 and characters XML 1.0
// cannot carry (control characters, U+FFFE, U+FFFF) become U+FFFD, so the output is always
// well-formed.
void AppendEscaped(std::string& out, std::string_view text, bool attribute = false);
std::string EscapeText(std::string_view text);
std::string EscapeAttribute(std::string_view text);

// A document of elements, attributes and texts, built as a pugixml tree, in compact form: the
// declaration, then the elements with nothing between their tags, every text and attribute
// value escaped by AppendEscaped, so it is well-formed and keeps its CRs whatever the texts
// hold. Throws std::invalid_argument for a node of another kind (comment, CDATA, ...).
std::string CompactXml(const pugi::xml_node& document);

// The same document one node a line: the declaration, then each element indented by two blanks
// a level, an element with text in compact form on its own line, and a line break after each
// line, the last included. The form of the WSDLs. Throws as CompactXml does.
std::string IndentedXml(const pugi::xml_node& document);

}  // namespace zr::soap
