#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zr::ini {

class IniFile;

// The rules by which the host and the service library read KOLT.INI, so that both find the same
// folder, the same services and the same names in the same file.

inline constexpr const char* kKoltIniFileName = "KOLT.INI";

// A path value with its backslashes read as "/", so that a file carried over from a Windows
// installation keeps working.
std::string PortablePath(std::string value);

// A service's name: the library's file name without its extension ("X.dll" loses exactly its
// last four characters); a name without extension, or with only a leading dot, stays whole.
std::string ServiceName(std::string_view libraryPath);

// A regular file, symbolic links followed; false for folders, devices and what does not exist.
bool IsRegularFile(const std::filesystem::path& path);

// The folder of the service libraries: [KoltServer] WebServicesMap (default "WebServices")
// inside home, or on its own when absolute; without a trailing separator.
std::filesystem::path WebServicesFolder(const IniFile& ini, const std::filesystem::path& home);

// One section that [WebServices] switches on.
struct ServiceSection {
    std::string section;      // the key's name under [WebServices]
    std::string description;  // Omschrijving
    std::string library;      // the folder joined with Dll (an absolute Dll stands on its own)
    std::string name;         // ServiceName(library)
    std::string refusal;      // why the section does not count; empty when it does
};

// The sections [WebServices] switches on, in file order. A section counts when its Omschrijving
// is not empty and its Dll names a regular file.
std::vector<ServiceSection> ServiceSections(const IniFile& ini,
                                            const std::filesystem::path& webServicesFolder);

// The key of the credential cipher as KOLT_CREDENTIAL_KEY gives it: decimal or 0x-hex, 0 to
// 0xFFFF; nullopt for anything else.
std::optional<std::uint16_t> ParseCredentialKey(std::string_view text);

}  // namespace zr::ini
