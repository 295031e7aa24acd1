/*
 * Applies a changed KOLT.INI to a running server, as far as that can be done without a restart.
 * ReloadConfiguration first reads the file into a fresh HostConfig, so a file that is refused
 * leaves the running one untouched. RestartKeys then compares the two and words a line for each
 * difference that has to wait. After that the host takes its own keys through the callback, and
 * last the service libraries are told to reload.
 */
#include "platform/http/ConfigReload.h"

#include <exception>
#include <ostream>

#include "platform/http/Limits.h"
#include "platform/http/ServiceLibraries.h"
#include "platform/text/AsciiCase.h"

namespace zr::http {

namespace {

// Gives an unset value a word in the messages, so that a line never reads "changed from  to".
std::string OrNone(const std::string& value) {
    return value.empty() ? "none" : value;
}

std::string OrDefault(const std::string& folder) {
    return folder.empty() ? "the default folder" : folder;
}

// The libraries as the host loaded them: each service's name and library file.
std::string Libraries(const HostConfig& config) {
    std::string text;
    for (const HostService& service : config.services) {
        text += (text.empty() ? "" : ", ") + service.name + " (" + service.library.string() + ")";
    }
    return OrNone(text);
}

// Compares by position: the same services listed in another order count as a change too.
bool SameLibraries(const HostConfig& a, const HostConfig& b) {
    if (a.services.size() != b.services.size()) return false;
    for (std::size_t i = 0; i < a.services.size(); ++i) {
        // Names route requests without regard to case.
        if (!EqualsIgnoringCase(a.services[i].name, b.services[i].name) ||
            a.services[i].library != b.services[i].library) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<std::string> RestartKeys(const HostConfig& running, const HostConfig& read) {
    // Both values are turned into text up front, so that one loop can compare and print keys of
    // different types.
    const struct {
        const char* key;
        std::string running;
        std::string read;
    } keys[] = {
        {"[KoltServer] ListenAddress", running.listenAddress, read.listenAddress},
        {"[KoltServer] Port", std::to_string(running.port), std::to_string(read.port)},
        {"[KoltServer] WebServicesMap", running.webServicesMap.string(),
         read.webServicesMap.string()},
        {"[KoltServer] AccessLog", OrNone(running.accessLog.string()),
         OrNone(read.accessLog.string())},
        {"[KoltServer] SpoolMap", OrDefault(running.spoolFolder.string()),
         OrDefault(read.spoolFolder.string())},
    };
    std::vector<std::string> lines;
    for (const auto& key : keys) {
        // A port going from 8080 to 8081 gives "[KoltServer] Port changed from 8080 to 8081: it
        // needs a restart, until then 8080 stays".
        if (key.running != key.read) {
            lines.push_back(std::string(key.key) + " changed from " + key.running + " to " +
                            key.read + ": it needs a restart, until then " + key.running +
                            " stays");
        }
    }
    if (!SameLibraries(running, read)) {
        lines.push_back("[WebServices] the services' libraries changed from " + Libraries(running) +
                        " to " + Libraries(read) +
                        ": they are loaded only at a restart, until then the running ones stay");
    }
    return lines;
}

bool ReloadConfiguration(const std::filesystem::path& home, const HostConfig& running,
                         const ServiceLibraries& services, std::ostream& out,
                         const std::function<void(const HostConfig&)>& take) noexcept {
    try {
        HostConfig read;
        std::string refusal;
        // The inner try keeps the reason of a refused file, which is needed below for the message
        // and for the libraries; the outer one would lose it.
        try {
            read = LoadHostConfig(home, out);
        } catch (const std::exception& e) {
            refusal = e.what();
        }
        if (!refusal.empty()) {
            out << kServerName
                << ": KOLT.INI not reloaded, the running configuration stays: " << refusal
                << std::endl;
            // The answers are dropped here: with a refusal no library has a new configuration to
            // take, and the result is false anyway.
            services.Reload(refusal);
            return false;
        }
        for (const std::string& line : RestartKeys(running, read)) {
            out << kServerName << ": " << line << '\n';
        }
        // Runs before the libraries and whatever they answer, so the host's own keys can be in
        // force even when the result is false.
        if (take) take(read);
        bool taken = true;
        // An empty refusal tells the libraries to take the file.
        for (const LibraryReload& library : services.Reload({})) {
            for (const std::string& message : library.messages) {
                out << kServerName << ": " << library.name << ": " << message << '\n';
            }
            // Empty means that the library has no way to reload; false means that it tried and did
            // not take the file.
            if (!library.taken) {
                out << kServerName << ": " << library.name
                    << " cannot reload its configuration: it keeps the running one until a "
                       "restart\n";
            }
            // One library without a true answer makes the result false for good, but the loop goes
            // on so that the messages of the others are printed as well.
            taken = taken && library.taken.value_or(false);
        }
        if (taken) {
            out << kServerName << ": KOLT.INI reloaded: requests from now on use it" << std::endl;
        }
        out.flush();
        return taken;
    } catch (...) {
        // The running configuration stays; a hangup must never end the server.
        return false;
    }
}

}  // namespace zr::http
