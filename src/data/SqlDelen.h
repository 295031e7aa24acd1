#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Value.h"

namespace zr {

// Oracle takes at most 1,000 expressions in one in-list (ORA-01795).
inline constexpr std::size_t kInLijstMaximum = 1000;

// "KOLOM in (1, 2, 3)" for keys the program read itself, split into lists of at most `perLijst`
// joined by "or" and bracketed when there is more than one, so the condition selects the same
// rows in one statement (and its order clause orders all of them). "1 = 0" for no keys.
std::string InLijst(std::string_view kolom, const std::vector<long long>& sleutels,
                    std::size_t perLijst = kInLijstMaximum);

// ":naam0, :naam1, ..." for the values, each bound in `params` under its name: the list of an
// "in (...)" condition of bound values. The names must not be in `params` already.
template <class Waarde>
std::string ParameterLijst(std::string_view naam, std::span<const Waarde> waarden,
                           db::Params& params) {
    std::string lijst;
    for (std::size_t i = 0; i < waarden.size(); ++i) {
        std::string parameter = std::string(naam) + std::to_string(i);
        lijst += (i == 0 ? ":" : ", :") + parameter;
        params.push_back({std::move(parameter), waarden[i]});
    }
    return lijst;
}

// An order term that puts NULL after every value, as Oracle and PostgreSQL order ascending and
// SQLite and SQL Server do not: "case when KOLOM is null then 1 else 0 end", to stand before
// the column itself in an order clause.
std::string NullLaatst(std::string_view kolom);

// The order terms of these columns in turn, each with NULL after every value:
// "case when A is null then 1 else 0 end, A, case when B is null ...". For values without
// NULLs the order is that of "A, B".
std::string OrdeNullLaatst(std::initializer_list<std::string_view> kolommen);

}  // namespace zr
