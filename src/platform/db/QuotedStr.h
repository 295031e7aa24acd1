#pragma once

#include <string>
#include <string_view>

namespace zr::db {

// The one literal quoter, for the rare value that cannot be a bound parameter:
// single quotes around, embedded quotes doubled.
std::string QuotedStr(std::string_view text);

}  // namespace zr::db
