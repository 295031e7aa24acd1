#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zr {

// Letter case is folded for ASCII letters only: names of sections, keys, columns, URL prefixes,
// charsets and module letters are ASCII, and bytes of UTF-8 sequences must never change.
constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (AsciiLower(text[i]) != AsciiLower(prefix[i])) return false;
    }
    return true;
}

constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && StartsWithIgnoringCase(a, b);
}

// Whether text holds word at position at (false when at lies past the end).
constexpr bool MatchesIgnoringCaseAt(std::string_view text, std::size_t at, std::string_view word) {
    return at <= text.size() && StartsWithIgnoringCase(text.substr(at), word);
}

inline std::string AsciiLowerCase(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = AsciiLower(c);
    return result;
}

inline std::string AsciiUpperCase(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = AsciiUpper(c);
    return result;
}

}  // namespace zr
