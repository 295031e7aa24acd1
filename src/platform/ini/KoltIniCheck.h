#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zr::ini {

class IniFile;

// What a strict reading of KOLT.INI finds, each text naming the file and the line.
struct KoltIniFindings {
    // A [KoltServer] Port, a Port of a switched-on service or a [Log] Level that is no integer:
    // the lenient reader would use the default, which would serve on another port or not log.
    std::vector<std::string> errors;
    // A switch that is no integer (read as off), a line that is no INI syntax (skipped) and a
    // key of [KoltServer], [Log] or a switched-on service section that no reader takes (see
    // KoltIniKeys.h), with the known key it most likely means.
    std::vector<std::string> warnings;
};

// The check the host applies at start, on top of the reader, which still reads every value as
// it always did.
KoltIniFindings CheckKoltIni(const IniFile& ini, std::string_view fileName);

// The refusal of a KOLT_CREDENTIAL_KEY value that is no key (see ParseCredentialKey); nullopt
// when it is one, or when the variable is not set or empty (the default key).
std::optional<std::string> CheckCredentialKey(const char* value);

}  // namespace zr::ini
