#pragma once

#include <filesystem>
#include <iosfwd>

namespace zr::http {

// koltserver --check: what a start does, without listening. Reads <home>/KOLT.INI as the start
// does, looks at who may read it, loads each kept service's library and runs its checks (the
// database, its tables and columns, the settings). One line per check, "ok" or "FAIL" and what
// to do; a password is never shown. Answers 0 when everything is in order, else 1.
int RunCheck(const std::filesystem::path& home, std::ostream& out);

}  // namespace zr::http
