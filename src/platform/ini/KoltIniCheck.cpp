/*
 * Looks through a parsed KOLT.INI for values that the reader would quietly replace by a default
 * and for lines it skips, and collects them as errors and warnings. CheckKoltIni drives one
 * Checker through the sections and then takes its findings, which stand in the order of the
 * checks. A port or log level that is no integer is an error, a bad switch or a stray line only a
 * warning. CheckCredentialKey stands apart and judges a single text.
 */
#include "platform/ini/KoltIniCheck.h"

#include "platform/ini/IniFile.h"
#include "platform/ini/KoltIni.h"

namespace zr::ini {

namespace {

class Checker {
  public:
    // Keeps a reference and a view, so ini and the text behind fileName must outlive the checker.
    Checker(const IniFile& ini, std::string_view fileName) : ini_(ini), fileName_(fileName) {}

    void RequireInteger(std::string_view section, std::string_view key) {
        if (IsInteger(section, key)) return;
        const std::string value = ini_.ReadString(section, key, "");
        std::string text = Where(section, key) + ": not an integer";
        // The reader knows no comments after a value: "18090 ; port" is all value.
        if (value.find(';') != std::string::npos) {
            text += " (a comment must stand on a line of its own)";
        }
        findings_.errors.push_back(std::move(text));
    }

    void WarnUnlessSwitch(std::string_view section, std::string_view key) {
        // A value such as "yes" draws the warning, because ReadSwitch falls back to 0 for it.
        if (IsInteger(section, key)) return;
        findings_.warnings.push_back(Where(section, key) +
                                     ": not an integer, so the switch is off");
    }

    void WarnNonIniLines() {
        for (const int line : ini_.NonIniLines()) {
            findings_.warnings.push_back(std::string(fileName_) + ":" + std::to_string(line) +
                                         ": neither [section] nor key=value; the line is ignored");
        }
    }

    // Callable on an rvalue only, since it moves the findings out and leaves the checker spent.
    KoltIniFindings Findings() && { return std::move(findings_); }

  private:
    // A missing key is no finding: the reader's default is meant then.
    bool IsInteger(std::string_view section, std::string_view key) const {
        // LineOf answers 0 for a missing key; without this test the empty text read in its place
        // would be reported.
        return ini_.LineOf(section, key) == 0 ||
               ParseIniInteger(ini_.ReadString(section, key, "")).has_value();
    }

    // Gives for instance KOLT.INI:12: [Log] Level = "high", with the value as the reader sees it,
    // trimmed and unquoted.
    std::string Where(std::string_view section, std::string_view key) const {
        return std::string(fileName_) + ":" + std::to_string(ini_.LineOf(section, key)) + ": [" +
               std::string(section) + "] " + std::string(key) + " = \"" +
               ini_.ReadString(section, key, "") + "\"";
    }

    const IniFile& ini_;
    std::string_view fileName_;
    KoltIniFindings findings_;
};

}  // namespace

KoltIniFindings CheckKoltIni(const IniFile& ini, std::string_view fileName) {
    Checker check(ini, fileName);
    check.RequireInteger("KoltServer", "Port");
    check.RequireInteger("Log", "Level");
    for (const std::string& key : ini.Keys("WebServices")) {
        check.WarnUnlessSwitch("WebServices", key);
        // The Port of a service that is switched off is not checked.
        if (ini.ReadSwitch("WebServices", key)) check.RequireInteger(key, "Port");
    }
    for (const std::string& key : ini.Keys("TestData")) check.WarnUnlessSwitch("TestData", key);
    check.WarnNonIniLines();
    return std::move(check).Findings();
}

std::optional<std::string> CheckCredentialKey(const char* value) {
    // Unset and empty both mean that no key was given. The optional is tested for presence, not
    // value, so "0" passes, while "70000" brings the message.
    if (value == nullptr || *value == '\0' || ParseCredentialKey(value)) return std::nullopt;
    return "KOLT_CREDENTIAL_KEY is not a key: give a number from 0 to 65535, decimal or 0x-hex "
           "(unset, the default key is used)";
}

}  // namespace zr::ini
