/*
 * Builds small pieces of SQL text, in-lists and order terms, by plain string joining; column names
 * go in exactly as given.
 */
#include "data/SqlDelen.h"

namespace zr {

std::string InLijst(std::string_view kolom, const std::vector<long long>& sleutels,
                    std::size_t perLijst) {
    if (sleutels.empty()) return "1 = 0";
    // Zero would make the modulo below divide by zero.
    if (perLijst == 0) perLijst = kInLijstMaximum;
    std::string sql;
    for (std::size_t i = 0; i < sleutels.size(); ++i) {
        if (i % perLijst == 0) {
            if (i > 0) sql += ") or ";
            sql.append(kolom).append(" in (");
        } else {
            sql += ", ";
        }
        sql += std::to_string(sleutels[i]);
    }
    sql += ")";
    // The brackets keep a following "and" from binding to the last list only: keys 1, 2, 3 with
    // perLijst 2 give "(K in (1, 2) or K in (3))".
    return sleutels.size() > perLijst ? "(" + sql + ")" : sql;
}

std::string NullLaatst(std::string_view kolom) {
    return "case when " + std::string(kolom) + " is null then 1 else 0 end";
}

std::string OrdeNullLaatst(std::initializer_list<std::string_view> kolommen) {
    std::string orde;
    for (const std::string_view kolom : kolommen) {
        if (!orde.empty()) orde += ", ";
        orde.append(NullLaatst(kolom)).append(", ").append(kolom);
    }
    return orde;
}

}  // namespace zr
