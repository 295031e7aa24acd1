#pragma once

#include <string>

namespace zr::db {

// The lower-case-table-name rewrite applied on PostgreSQL connections.
std::string TabelnaamKleineLetters(std::string sql);

}  // namespace zr::db
