/*
 * Locates the program's folder through the /proc/self/exe link and picks the home folder from the
 * candidates handed in; only ExecutableFolder touches the file system.
 */
#include "platform/http/HomeFolder.h"

#include <stdexcept>
#include <system_error>

namespace zr::http {

std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        throw std::runtime_error("cannot find the program's folder: /proc/self/exe: " +
                                 ec.message());
    }
    return exe.parent_path();
}

std::filesystem::path ResolveHome(const std::optional<std::string>& homeArgument,
                                  const char* koltHomeVariable,
                                  const std::filesystem::path& exeFolder) {
    // An empty argument counts as none and falls through to the variable.
    if (homeArgument && !homeArgument->empty()) {
        return *homeArgument;
    }
    if (koltHomeVariable != nullptr && *koltHomeVariable != '\0') {
        return koltHomeVariable;
    }
    return exeFolder;
}

}  // namespace zr::http
