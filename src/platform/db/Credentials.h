#pragma once

#include <string>
#include <string_view>

namespace zr::db {

// Removes user names and passwords from a driver message: the values of user=, password=,
// UID=, PWD= (and User_Name=) pairs; the password of connectString wherever it stands as a word
// of its own, its user name where it stands in quotes (as in: for user "zr").
std::string RemoveCredentials(std::string_view message, std::string_view connectString);

}  // namespace zr::db
