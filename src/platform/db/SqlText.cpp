/*
 * Rewrites SQL text on the characters alone, without parsing it: one function lower-cases the word
 * after the first "from", the other turns a text into a quoted SQL literal.
 */
#include "platform/db/Dataset.h"

namespace zr::db {

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only the text is lower-cased, so word must be given in lower case or it never matches.
std::size_t FindNoCase(const std::string& text, std::string_view word) {
    if (text.size() < word.size()) return std::string::npos;
    for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
        std::size_t i = 0;
        while (i < word.size() && Lower(text[at + i]) == word[i]) ++i;
        if (i == word.size()) return at;
    }
    return std::string::npos;
}

}  // namespace

std::string TabelnaamKleineLetters(std::string sql) {
    for (char& c : sql) {
        // Line breaks become blanks because the scans below know ' ' as the only separator.
        if (c == '\r' || c == '\n') c = ' ';
    }
    const std::size_t from = FindNoCase(sql, "from");
    if (from == std::string::npos) return sql;
    std::size_t at = from + 4;
    while (at < sql.size() && sql[at] == ' ') ++at;
    for (; at < sql.size() && sql[at] != ' '; ++at) sql[at] = Lower(sql[at]);
    return sql;
}

std::string QuotedStr(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (const char c : text) {
        // A quote inside is doubled so that it does not end the literal: O'Neil gives 'O''Neil'.
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

}  // namespace zr::db
