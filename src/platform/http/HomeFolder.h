#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zr::http {

// The folder of the running executable; throws std::runtime_error when /proc/self/exe is
// unreadable.
std::filesystem::path ExecutableFolder();

// The home folder: the --home argument, else KOLT_HOME when set and not empty, else exeFolder.
std::filesystem::path ResolveHome(const std::optional<std::string>& homeArgument,
                                  const char* koltHomeVariable,
                                  const std::filesystem::path& exeFolder);

}  // namespace zr::http
