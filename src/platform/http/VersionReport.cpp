/*
 * Prints the host's version, then loads each library of the home just long enough to ask for its
 * version, without calling Init. Errors go to the same stream and turn the result into 1.
 */
#include "platform/http/VersionReport.h"

#include <exception>
#include <ostream>
#include <string>

#include "Version.h"
#include "platform/http/ExtensionLibrary.h"
#include "platform/http/HomeLibraries.h"
#include "platform/http/Limits.h"

namespace zr::http {

int RunVersion(const std::filesystem::path& home, std::ostream& out) {
    out << kServerName << ' ' << kKoltServerVersion << " (extension interface "
        << KOLT_EXTENSION_ABI_VERSION << ")\n";
    int result = 0;
    try {
        for (const auto& path : HomeLibraries(home)) {
            // Caught per library, so that one that fails to load does not keep the next from being
            // listed.
            try {
                const auto library = ExtensionLibrary::Load(path);
                const std::string version = library->Version();
                out << path.string() << ' ' << (version.empty() ? "(no version)" : version) << '\n';
            } catch (const std::exception& e) {
                out << path.string() << ": " << e.what() << '\n';
                result = 1;
            }
        }
    } catch (const std::exception& e) {
        out << e.what() << '\n';
        result = 1;
    }
    return result;
}

}  // namespace zr::http
