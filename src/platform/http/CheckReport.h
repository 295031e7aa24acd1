#pragma once

#include <filesystem>
#include <iosfwd>

namespace zr::http {

// koltserver --check: what a start does, without serving. Reads <home>/KOLT.INI as the start
// does (its warnings, unknown keys among them, as WARN lines), binds the listening address and
// releases it, looks at who may read the file, loads each kept service's library and runs its
// checks (the log, the proxy settings, the database, its tables and columns, the settings). One
// line per check, "ok", "WARN" or "FAIL" and what to do; a password is never shown. Answers 0
// when nothing failed, else 1.
int RunCheck(const std::filesystem::path& home, std::ostream& out);

}  // namespace zr::http
