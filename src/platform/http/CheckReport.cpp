/*
 * Runs the start-up checks and prints a line for each outcome. The configuration comes first,
 * since everything after it depends on its contents; then the file's permissions, then each
 * configured service in turn. Past the configuration, a failure is remembered in one flag and the
 * remaining checks still run, so a single run shows all the problems it can find.
 */
#include "platform/http/CheckReport.h"

#include <sys/stat.h>

#include <exception>
#include <ostream>
#include <string>

#include "platform/http/ExtensionLibrary.h"
#include "platform/http/HostConfig.h"

namespace zr::http {

namespace {

void Line(std::ostream& out, bool ok, std::string_view text) {
    out << (ok ? "ok   " : "FAIL ") << text << '\n';
}

}  // namespace

int RunCheck(const std::filesystem::path& home, std::ostream& out) {
    const auto file = home / kIniFileName;
    HostConfig config;
    try {
        config = LoadHostConfig(home);
    } catch (const std::exception& e) {
        Line(out, false, e.what());
        return 1;
    }
    bool alles = true;
    Line(out, true,
         file.string() + ": listening on " + config.listenAddress + ":" +
             std::to_string(config.port) + ", " + std::to_string(config.services.size()) +
             " service(s)");

    struct stat info {};
    // Looks at the read bit for others only; when stat itself fails, this check is passed over
    // without a line.
    if (stat(file.c_str(), &info) == 0 && (info.st_mode & S_IROTH) != 0) {
        alles = false;
        Line(out, false,
             file.string() +
                 " is readable by every user; its User and Password are only obfuscated, not "
                 "protected: chmod o-rwx, and give the service's group read access");
    }

    for (const HostService& service : config.services) {
        const std::string prefix = "[" + service.section + "] ";
        try {
            const auto library = ExtensionLibrary::Load(service.library);
            Line(out, true, prefix + service.library.string() + " " + library->Version());
            // The library reports each of its checks through this callback, which only prints; the
            // verdict is the value Check returns.
            const auto passed = library->Check(home, [&](bool ok, std::string_view text) {
                Line(out, ok, prefix + std::string(text));
            });
            // Three outcomes: no value means there was nothing to check and counts as in order,
            // false fails the run, true needs no further line.
            if (!passed) {
                Line(out, true, prefix + "the library has no checks of its own");
            } else if (!*passed) {
                alles = false;
            }
        } catch (const std::exception& e) {
            // Caught per service, so a library that cannot be loaded does not keep the next ones
            // from being checked.
            alles = false;
            Line(out, false, prefix + e.what());
        }
    }
    return alles ? 0 : 1;
}

}  // namespace zr::http
