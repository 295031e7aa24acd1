#pragma once

#include <string>
#include <string_view>

namespace zr {

// A table or column name for SQL text: letters, digits, "_" and "$", optionally qualified by
// one "owner." part, not starting with a digit. Throws db::DbError for anything else, so that a
// name can never carry SQL of its own.
std::string SqlNaam(std::string_view naam);

}  // namespace zr
