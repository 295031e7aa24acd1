/*
 * Checks a table or column name before it is placed in SQL text: SqlNaam splits it at the first
 * dot and IsDeel judges each part.
 */
#include "data/SqlNaam.h"

#include "platform/db/Dataset.h"

namespace zr {
namespace {

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsCijfer(char c) {
    return c >= '0' && c <= '9';
}

bool IsDeel(std::string_view deel) {
    if (deel.empty() || !IsLetter(deel.front())) return false;
    for (const char c : deel) {
        if (!IsLetter(c) && !IsCijfer(c) && c != '$') return false;
    }
    return true;
}

}  // namespace

std::string SqlNaam(std::string_view naam) {
    constexpr std::size_t kMaxLengte = 128;
    // Only the first dot splits, so "a.b.c" leaves "b.c" as second part and is refused for its
    // remaining dot.
    const std::size_t punt = naam.find('.');
    const bool geldig = naam.size() <= kMaxLengte &&
                        (punt == std::string_view::npos
                             ? IsDeel(naam)
                             : IsDeel(naam.substr(0, punt)) && IsDeel(naam.substr(punt + 1)));
    if (!geldig) throw db::DbError("invalid table or column name: \"" + std::string(naam) + "\"");
    return std::string(naam);
}

}  // namespace zr
