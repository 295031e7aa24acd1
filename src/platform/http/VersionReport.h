#pragma once

#include <filesystem>
#include <iosfwd>

namespace zr::http {

// Writes koltserver's version, then one line per library of the home (see HomeLibraries) with
// its file, its own version and the extension interface it speaks. Answers 0, or 1 when a
// library cannot be loaded (its line then says why) or KOLT.INI cannot be read.
int RunVersion(const std::filesystem::path& home, std::ostream& out);

}  // namespace zr::http
