#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zr::soap {

// Length of the well-formed UTF-8 sequence at text[pos] (1 to 4), or 0 when the bytes there are
// no valid sequence (stray continuation, overlong form, surrogate, beyond U+10FFFF, cut short).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos);
bool IsValidUtf8(std::string_view text);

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

}  // namespace zr::soap
