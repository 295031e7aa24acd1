// KOLT.INI as the host reads it at start, with the strict check that --check and the start run.
// The file is the operator's, but a file carried over or edited by hand may hold anything.
// Asserted: every key the reader lists can be read back at its line, in each section the host
// and the library look at; integers read as the reader reads them print back to the same value;
// every finding of the check names the file and a line and stays on one line of the report; the
// lines the reader skips are named in ascending order; the credential key is a 16-bit number
// and read again from its decimal form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini/IniFile.h"
#include "platform/ini/KoltIni.h"
#include "platform/ini/KoltIniCheck.h"

namespace {

using namespace zr::ini;

void Require(bool condition) {
    if (!condition) std::abort();
}

void CheckSection(const IniFile& ini, const std::string& section) {
    const std::vector<std::string> keys = ini.Keys(section);
    for (const std::string& key : keys) {
        const int line = ini.LineOf(section, key);
        Require(line > 0);
        const std::string value = ini.ReadString(section, key, "\x01");
        Require(value.find_first_of("\r\n") == std::string::npos);
        if (const auto number = ParseIniInteger(value)) {
            Require(ini.ReadInteger(section, key, 0) == *number);
            Require(ParseIniInteger(std::to_string(*number)) == number);
            Require(ini.ReadSwitch(section, key) == (*number != 0));
        }
        Require(PortablePath(value).find('\\') == std::string::npos);
        ServiceName(value);
    }
}

void CheckFindings(const std::vector<std::string>& findings) {
    for (const std::string& finding : findings) {
        Require(finding.starts_with("KOLT.INI:"));
        Require(finding.find_first_of("\r\n") == std::string::npos);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const IniFile ini = IniFile::Parse(text);
    const std::vector<int>& skipped = ini.NonIniLines();
    for (std::size_t i = 0; i < skipped.size(); ++i) {
        Require(skipped[i] > 0);
        if (i > 0) Require(skipped[i - 1] < skipped[i]);
    }
    for (const char* section : {"KoltServer", "Log", "WebServices", "TestData"})
        CheckSection(ini, section);
    for (const std::string& service : ini.Keys("WebServices")) CheckSection(ini, service);

    const KoltIniFindings findings = CheckKoltIni(ini, "KOLT.INI");
    CheckFindings(findings.errors);
    CheckFindings(findings.warnings);
    // The folder's files are not looked at beyond whether they exist: a home that is none.
    ServiceSections(ini, WebServicesFolder(ini, "/nonexistent/kolt-home"));

    // The environment's credential key, here the file's first line.
    const std::string line(text.substr(0, text.find('\n')));
    const std::optional<std::uint16_t> key = ParseCredentialKey(line);
    Require(key.has_value() == !CheckCredentialKey(line.c_str()).has_value() || line.empty() ||
            line.find('\0') != std::string::npos);
    if (key) Require(ParseCredentialKey(std::to_string(*key)) == key);
    return 0;
}
