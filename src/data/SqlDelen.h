#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zr {

// Oracle takes at most 1,000 expressions in one in-list (ORA-01795).
inline constexpr std::size_t kInLijstMaximum = 1000;

// "KOLOM in (1, 2, 3)" for keys the program read itself, split into lists of at most `perLijst`
// joined by "or" and bracketed when there is more than one, so the condition selects the same
// rows in one statement (and its order clause orders all of them). "1 = 0" for no keys.
std::string InLijst(std::string_view kolom, const std::vector<long long>& sleutels,
                    std::size_t perLijst = kInLijstMaximum);

// An order term that puts NULL after every value, as Oracle and PostgreSQL order ascending and
// SQLite and SQL Server do not: "case when KOLOM is null then 1 else 0 end", to stand before
// the column itself in an order clause.
std::string NullLaatst(std::string_view kolom);

}  // namespace zr
