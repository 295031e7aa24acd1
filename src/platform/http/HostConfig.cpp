#include "platform/http/HostConfig.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "platform/ini/IniFile.h"
#include "platform/text/AsciiCase.h"

namespace zr::http {

std::string PortablePath(std::string value) {
    std::replace(value.begin(), value.end(), '\\', '/');
    return value;
}

std::string ServiceName(const std::filesystem::path& library) {
    const std::string file = library.filename().string();
    const auto dot = file.rfind('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

namespace {

bool IsFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

HostConfig ReadHostConfig(const ini::IniFile& ini, const std::filesystem::path& home) {
    HostConfig config;
    config.listenAddress = ini.ReadString("KoltServer", "ListenAddress", "127.0.0.1");
    const long long port = ini.ReadInteger("KoltServer", "Port", 80);
    if (port < 0 || port > 65535) {
        throw std::runtime_error("KOLT.INI: [KoltServer] Port " + std::to_string(port) +
                                 " is not a TCP port");
    }
    config.port = static_cast<unsigned short>(port);
    config.webServicesMap =
        home / PortablePath(ini.ReadString("KoltServer", "WebServicesMap", "WebServices"));

    for (const auto& key : ini.Keys("WebServices")) {
        if (!ini.ReadSwitch("WebServices", key)) {
            continue;
        }
        HostService service;
        service.section = key;
        service.description = ini.ReadString(key, "Omschrijving", "");
        const std::string dll = PortablePath(ini.ReadString(key, "Dll", ""));
        if (service.description.empty() || dll.empty()) {
            continue;
        }
        service.library = config.webServicesMap / dll;
        if (!IsFile(service.library)) {
            continue;
        }
        service.name = ServiceName(service.library);
        // A library is loaded and initialised once; the first section naming it serves it, as the
        // library itself picks the first entry under its name.
        const bool known = std::any_of(
            config.services.begin(), config.services.end(),
            [&](const HostService& kept) { return EqualsIgnoringCase(kept.name, service.name); });
        if (!known) {
            config.services.push_back(std::move(service));
        }
    }
    return config;
}

HostConfig LoadHostConfig(const std::filesystem::path& home) {
    const auto file = home / kIniFileName;
    if (!IsFile(file)) {
        throw std::runtime_error("no " + std::string(kIniFileName) + " in " + home.string());
    }
    HostConfig config = ReadHostConfig(ini::IniFile::Load(file), home);
    if (config.services.empty()) {
        std::error_code ec;
        const std::string why =
            std::filesystem::is_directory(config.webServicesMap, ec)
                ? ""
                : " (the folder " + config.webServicesMap.string() + " does not exist)";
        throw std::runtime_error(file.string() +
                                 " names no usable service: [WebServices] must switch on a "
                                 "section with an Omschrijving and a Dll that exists" +
                                 why);
    }
    return config;
}

}  // namespace zr::http
