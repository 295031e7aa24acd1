/*
 * Derives the services folder and the list of switched-on services from a parsed KOLT.INI, and
 * parses the credential key from text. Path values pass through PortablePath first, so later steps
 * look for "/" alone. A section that cannot serve stays in the list with its reason, for the
 * caller to judge.
 */
#include "platform/ini/KoltIni.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

#include "platform/ini/IniFile.h"

namespace zr::ini {

namespace fs = std::filesystem;

std::string PortablePath(std::string value) {
    std::replace(value.begin(), value.end(), '\\', '/');
    return value;
}

std::string ServiceName(std::string_view libraryPath) {
    const std::size_t slash = libraryPath.rfind('/');
    const std::string_view file =
        slash == std::string_view::npos ? libraryPath : libraryPath.substr(slash + 1);
    // "X.Y.dll" becomes "X.Y", since only the last dot counts.
    const std::size_t dot = file.rfind('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot));
}

bool IsRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

fs::path WebServicesFolder(const IniFile& ini, const fs::path& home) {
    std::string value = PortablePath(ini.ReadString("KoltServer", "WebServicesMap", "WebServices"));
    // A trailing separator (a trailing backslash included) names the same folder.
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    // Reached when the key is present but empty; a missing key has already given "WebServices".
    if (value.empty()) return home;
    return home / value;  // an absolute value replaces home
}

std::vector<ServiceSection> ServiceSections(const IniFile& ini, const fs::path& webServicesFolder) {
    std::vector<ServiceSection> sections;
    // Each key serves twice: as the switch here and as the name of the section that holds the
    // details.
    for (const std::string& key : ini.Keys("WebServices")) {
        if (!ini.ReadSwitch("WebServices", key)) continue;
        ServiceSection s;
        s.section = key;
        s.description = ini.ReadString(key, "Omschrijving", "");
        const std::string dll = PortablePath(ini.ReadString(key, "Dll", ""));
        s.library = (webServicesFolder / dll).string();
        s.name = ServiceName(s.library);
        // The first reason found is the one kept. An empty Dll is tested before the file, because
        // library is then no more than the folder.
        if (s.description.empty()) {
            s.refusal = "its Omschrijving is empty";
        } else if (dll.empty()) {
            s.refusal = "it has no Dll";
        } else if (!IsRegularFile(s.library)) {
            std::error_code ec;
            s.refusal = fs::exists(s.library, ec) ? s.library + " is not a regular file"
                                                  : s.library + " does not exist";
        }
        sections.push_back(std::move(s));
    }
    return sections;
}

// Unlike ParseIniInteger this accepts neither blanks nor a sign. "0xFFFF" gives 65535, while
// "65536" and a bare "0x" give nullopt.
std::optional<std::uint16_t> ParseCredentialKey(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    unsigned long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() ||
        value > std::numeric_limits<std::uint16_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

}  // namespace zr::ini
