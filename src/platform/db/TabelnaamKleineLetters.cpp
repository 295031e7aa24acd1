/*
 * Lower-cases the word after the first "from" in an SQL text and leaves the rest as it is, apart
 * from line breaks, which become blanks.
 */
#include "platform/db/TabelnaamKleineLetters.h"

#include "platform/text/AsciiCase.h"

namespace zr::db {

namespace {

std::size_t FindNoCase(std::string_view text, std::string_view lowerWord) {
    for (std::size_t at = 0; at + lowerWord.size() <= text.size(); ++at) {
        if (MatchesIgnoringCaseAt(text, at, lowerWord)) return at;
    }
    return std::string::npos;
}

}  // namespace

std::string TabelnaamKleineLetters(std::string sql) {
    for (char& c : sql) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    const std::size_t from = FindNoCase(sql, "from");
    if (from == std::string::npos) return sql;
    std::size_t at = from + 4;
    while (at < sql.size() && sql[at] == ' ') ++at;
    // Runs to the next blank, so "FROM Klant,Order o" becomes "FROM klant,order o".
    for (; at < sql.size() && sql[at] != ' '; ++at) sql[at] = AsciiLower(sql[at]);
    return sql;
}

}  // namespace zr::db
