/*
 * Lists the library files of a home folder: services kept by KOLT.INI win, and only without any is
 * a folder scanned.
 */
#include "platform/http/HomeLibraries.h"

#include <algorithm>
#include <system_error>

#include "platform/http/HostConfig.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/KoltIni.h"

namespace zr::http {

namespace fs = std::filesystem;

namespace {

bool IsSharedLibrary(const fs::directory_entry& entry) {
    std::error_code ec;
    // With ec, a file that cannot be examined is skipped instead of throwing.
    return entry.is_regular_file(ec) && entry.path().extension() == ".so";
}

}  // namespace

std::vector<fs::path> HomeLibraries(const fs::path& home) {
    fs::path folder = home / "WebServices";
    std::vector<fs::path> found;
    if (ini::IsRegularFile(home / kIniFileName)) {
        const HostConfig config = ReadHostConfig(ini::IniFile::Load(home / kIniFileName), home);
        for (const HostService& service : config.services) {
            found.push_back(service.library);
        }
        if (!found.empty()) {
            return found;
        }
        folder = config.webServicesMap;
    }
    std::error_code ec;
    // A missing folder sets ec at once and gives an empty list; an error midway ends the scan with
    // what was found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (IsSharedLibrary(*it)) {
            found.push_back(it->path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace zr::http
