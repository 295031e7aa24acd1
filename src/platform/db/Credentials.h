#pragma once

#include <string>
#include <string_view>

namespace zr::db {

// Removes user names and passwords from a driver message: the values of user=, password=,
// UID=, PWD= (and User_Name=) pairs, and wherever the user or password of connectString
// appears on its own (drivers quote them, as in: for user "zr").
std::string RemoveCredentials(std::string_view message, std::string_view connectString);

}  // namespace zr::db
