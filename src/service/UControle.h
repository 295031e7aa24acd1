#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zr {

class TkvtConfiguratie;

// One line of the check: whether it passed, and what was found or what to do.
using ControleRegel = std::function<void(bool ok, const std::string& text)>;

// What `koltserver --check` asks of this library, without serving: KOLT.INI of `home`, the
// service configured for dllNaam, logging on to its database, its data model version, every
// table and view of the catalogue with its columns, and the publication settings. Writes
// nothing to the database and never a password. True when every check passed.
bool Controleer(const std::filesystem::path& home, const std::string& dllNaam,
                const ControleRegel& regel);

// What of KOLT.INI the service reads but cannot use while it still starts: a log that cannot be
// written (logging is then off) and entries of TrustedProxies or PublicUrl that cannot be read
// (they are left out). The start writes them to standard error, --check fails on them. Empty
// when all is in order.
std::vector<std::string> StartProblemen(const TkvtConfiguratie& configuratie);

}  // namespace zr
