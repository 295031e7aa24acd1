#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace zr {

// One line of the check: whether it passed, and what was found or what to do.
using ControleRegel = std::function<void(bool ok, const std::string& text)>;

// What `koltserver --check` asks of this library, without serving: KOLT.INI of `home`, the
// service configured for dllNaam, logging on to its database, its data model version, every
// table and view of the catalogue with its columns, and the publication settings. Writes
// nothing to the database and never a password. True when every check passed.
bool Controleer(const std::filesystem::path& home, const std::string& dllNaam,
                const ControleRegel& regel);

}  // namespace zr
