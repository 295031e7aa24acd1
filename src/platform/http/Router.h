#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zr::http {

// Where a request goes and how its path splits for the library.
struct Route {
    std::size_t service = 0;  // index into the router's names
    std::string scriptName;   // "/<Naam>" or "/<Naam>.<ext>" as sent; "" for the fallback
    std::string pathInfo;
    std::string query;  // after "?", without it
};

// Chooses a service library by the first path segment: "/<Naam>" in any letter case, optionally
// with an extension, selects that library; every other path goes to the first one.
class Router {
  public:
    // names must not be empty.
    explicit Router(std::vector<std::string> names);

    Route Select(std::string_view target) const;

  private:
    // Length of the prefix that names `name` at the start of path, 0 when it does not.
    static std::size_t PrefixLength(std::string_view path, std::string_view name);

    std::vector<std::string> names_;
};

}  // namespace zr::http
