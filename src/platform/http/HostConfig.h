#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/ini/KoltIni.h"

namespace zr::ini {
class IniFile;
}

namespace zr::http {

// One service library that KOLT.INI switches on and that exists on disk.
struct HostService {
    std::string section;
    std::string description;
    std::string name;  // the library's file name without its extension: the URL prefix
    std::filesystem::path library;
};

// What the host reads of KOLT.INI: where to listen and which libraries to load.
struct HostConfig {
    std::string listenAddress;
    unsigned short port = 80;
    std::filesystem::path webServicesMap;
    std::vector<HostService> services;  // in [WebServices] order
    std::filesystem::path accessLog;    // [KoltServer] AccessLog; empty: none
    // [KoltServer] SpoolMap, relative to the home folder; empty: DefaultSpoolFolder().
    std::filesystem::path spoolFolder;
    std::string trustedProxies;  // [KoltServer] TrustedProxies as written
};

inline constexpr const char* kIniFileName = ini::kKoltIniFileName;

// Reads the host's keys; the services are those the KOLT.INI rules let count, less a later one
// whose name (any letter case) a kept one already has. Port 0 asks for any free port. Throws
// std::runtime_error for a port outside 0..65535.
HostConfig ReadHostConfig(const ini::IniFile& ini, const std::filesystem::path& home);

// Receives one warning about KOLT.INI, a text that names the file and the line.
using WarningSink = std::function<void(const std::string& warning)>;

// The start's reading of <home>/KOLT.INI: refuses (std::runtime_error, every problem named with
// file and line) a KOLT_CREDENTIAL_KEY that is no key, a missing file, a file the program may
// not read (with the system's reason and the user it runs as), a Port or Level that is no
// integer and a file that keeps no service (saying why each switched-on section did not count);
// warns of switches that are no integer, lines that are no INI syntax and unknown keys.
HostConfig LoadHostConfig(const std::filesystem::path& home, const WarningSink& warn);
// The same with each warning written as a line "koltserver: warning: ..." to warnings.
HostConfig LoadHostConfig(const std::filesystem::path& home, std::ostream& warnings);
HostConfig LoadHostConfig(const std::filesystem::path& home);  // warnings to standard error

}  // namespace zr::http
