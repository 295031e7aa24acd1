// What the writers' property checks share: the text an XML writer must deliver for a stored
// text, worked out apart from the writers' own code, and a check of a whole document's bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zr::fuzz {

// The length of the well-formed UTF-8 sequence at text[at] (the Unicode standard's table of
// well-formed byte sequences), 0 when there is none.
inline std::size_t WellFormedLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    const unsigned lead = byte(0);
    const auto in = [](unsigned b, unsigned low, unsigned high) { return b >= low && b <= high; };
    if (lead < 0x80) return 1;
    if (in(lead, 0xC2, 0xDF)) return in(byte(1), 0x80, 0xBF) ? 2 : 0;
    unsigned low = 0x80, high = 0xBF;
    std::size_t length = 0;
    if (lead == 0xE0) {
        low = 0xA0, length = 3;
    } else if (in(lead, 0xE1, 0xEC) || in(lead, 0xEE, 0xEF)) {
        length = 3;
    } else if (lead == 0xED) {
        high = 0x9F, length = 3;
    } else if (lead == 0xF0) {
        low = 0x90, length = 4;
    } else if (in(lead, 0xF1, 0xF3)) {
        length = 4;
    } else if (lead == 0xF4) {
        high = 0x8F, length = 4;
    } else {
        return 0;
    }
    if (!in(byte(1), low, high)) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!in(byte(i), 0x80, 0xBF)) return 0;
    }
    return length;
}

inline char32_t CodePoint(std::string_view text, std::size_t at, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    if (length == 1) return byte(0);
    char32_t c = byte(0) & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (byte(i) & 0x3F);
    return c;
}

inline bool XmlCharacter(char32_t c) {
    return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
}

inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// `text` as a reader of the writers' XML must get it back: each byte that starts no well-formed
// sequence, and each character XML 1.0 cannot carry, replaced by U+FFFD.
inline std::string XmlReadable(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = WellFormedLength(text, at);
        if (length == 0) {
            out += kReplacement;
            ++at;
            continue;
        }
        if (XmlCharacter(CodePoint(text, at, length))) {
            out.append(text.substr(at, length));
        } else {
            out += kReplacement;
        }
        at += length;
    }
    return out;
}

// Whether `text` is UTF-8 of characters XML 1.0 can carry only.
inline bool XmlReadableText(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = WellFormedLength(text, at);
        if (length == 0 || !XmlCharacter(CodePoint(text, at, length))) return false;
        at += length;
    }
    return true;
}

// Whether `text` is well-formed UTF-8.
inline bool WellFormedUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = WellFormedLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

}  // namespace zr::fuzz
