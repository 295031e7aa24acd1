#pragma once

#include <string>
#include <string_view>

namespace zr::db {

// The statement with every letter outside string literals ('...') and quoted identifiers
// ("...") in upper case: table, view and column names as the Oracle and SQL Server schemas
// have them, which a database with a case-sensitive collation requires (keywords and function
// names do not mind). Parameter names are matched ignoring case, so ":Sleutel" may change too.
std::string NamenInHoofdletters(std::string_view sql);

}  // namespace zr::db
