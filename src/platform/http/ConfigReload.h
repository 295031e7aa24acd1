#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/http/HostConfig.h"

namespace zr::http {

class ServiceLibraries;

// For each key of KOLT.INI that the host reads only at start (where it listens, the libraries it
// loads, its access log, its spool folder) and whose value in `read` differs from the running one:
// a line naming the key and both values, saying that it waits for a restart. Empty when none
// changed.
std::vector<std::string> RestartKeys(const HostConfig& running, const HostConfig& read);

// What a hangup signal does with <home>/KOLT.INI: reads it as a start would. A file that a start
// would refuse is kept out, and the libraries only log why their configuration stays. Otherwise
// it names every key that waits for a restart, gives the host's own keys that change at once to
// take (when set) and hands the file to each library that can reload. Every message goes to out,
// a line each. Answers whether every library took the new file; never throws.
bool ReloadConfiguration(const std::filesystem::path& home, const HostConfig& running,
                         const ServiceLibraries& services, std::ostream& out,
                         const std::function<void(const HostConfig&)>& take = {}) noexcept;

}  // namespace zr::http
