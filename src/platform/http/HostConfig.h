#pragma once

#include <filesystem>
#include <string>
#include <vector>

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
};

inline constexpr const char* kIniFileName = "KOLT.INI";

// A path value of KOLT.INI with its backslashes read as "/".
std::string PortablePath(std::string value);
// The file name of a library path without its extension; the whole name when it has none.
std::string ServiceName(const std::filesystem::path& library);

// Reads the host's keys; services whose description is empty or whose library is missing are left
// out, and so is a later service whose name (any letter case) a kept one already has. Port 0 asks
// for any free port. Throws std::runtime_error for a port outside 0..65535.
HostConfig ReadHostConfig(const ini::IniFile& ini, const std::filesystem::path& home);
// Loads <home>/KOLT.INI; throws std::runtime_error when it is missing or keeps no service.
HostConfig LoadHostConfig(const std::filesystem::path& home);

}  // namespace zr::http
