#pragma once

#include <cstddef>
#include <string_view>

namespace zr::db {

// ASCII-only case folding: names of columns, parameters and SQL keywords are ASCII.
constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool SameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

// Whether text holds lowerWord (given in lower case) at `at`, ignoring case.
constexpr bool MatchesAt(std::string_view text, std::size_t at, std::string_view lowerWord) {
    if (at > text.size() || text.size() - at < lowerWord.size()) return false;
    for (std::size_t i = 0; i < lowerWord.size(); ++i) {
        if (AsciiLower(text[at + i]) != lowerWord[i]) return false;
    }
    return true;
}

}  // namespace zr::db
