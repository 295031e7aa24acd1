#pragma once

#include <string>
#include <variant>
#include <vector>

#include "platform/db/DateTime.h"

namespace zr::db {

// Null is std::monostate.
using Value = std::variant<std::monostate, std::string, long long, double, DateTime>;

// A named query parameter; the SQL text refers to it as :name.
struct Param {
    std::string name;
    Value value;
};
using Params = std::vector<Param>;

}  // namespace zr::db
