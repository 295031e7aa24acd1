#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Value.h"

namespace zr::db {

// A query whose :name parameters were replaced by positional placeholders, with the values to
// bind in placeholder order.
struct BoundSql {
    std::string text;
    std::vector<const Value*> values;  // borrowed from the caller's Params
};

enum class Placeholder {
    Question,  // "?" (SQLite's own positional form)
    Numbered,  // ":p1", ":p2", ... (named uniquely, so every driver binds them in order)
    Dollar,    // "$1", "$2", ... (PostgreSQL's own positional form)
};

// Finds the :name parameters outside quotes and comments (a "::" cast is no parameter) and
// looks each up in params without regard to case. Throws DbError naming a parameter that has
// no value; values not used by the text are ignored.
BoundSql BindParameters(std::string_view sql, const Params& params, Placeholder placeholder);

// Whether the text is a single statement: nothing but blanks and further ';' follows a ';'
// outside quotes and comments. A server prepares single statements only.
bool HoldsOneStatement(std::string_view sql);

}  // namespace zr::db
