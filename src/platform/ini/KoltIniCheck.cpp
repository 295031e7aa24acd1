#include "platform/ini/KoltIniCheck.h"

#include <algorithm>
#include <span>

#include "platform/ini/IniFile.h"
#include "platform/ini/KoltIni.h"
#include "platform/ini/KoltIniKeys.h"
#include "platform/text/AsciiCase.h"

namespace zr::ini {

namespace {

// Edits (insert, delete, replace, swap of neighbours) from one text to the other, ignoring case.
std::size_t Distance(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = AsciiLower(a[i - 1]) == AsciiLower(b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && AsciiLower(a[i - 1]) == AsciiLower(b[j - 2]) &&
                AsciiLower(a[i - 2]) == AsciiLower(b[j - 1])) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// The known key a mistyped one most likely means: at most two edits away, and fewer than half
// its letters; empty when none is that close. Longer texts are no typing error of a key.
std::string_view Meant(std::string_view key, std::span<const std::string_view> known) {
    constexpr std::size_t kLongestGuessed = 64;
    std::string_view best;
    if (key.size() > kLongestGuessed) return best;
    std::size_t bestDistance = 3;
    for (const std::string_view candidate : known) {
        const std::size_t distance = Distance(key, candidate);
        if (distance < bestDistance && 2 * distance < key.size()) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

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

    // Keys no reader takes: a mistyped key is ignored, and its default is used in its stead.
    void WarnUnknownKeys(std::string_view section, std::span<const std::string_view> known) {
        for (const std::string& key : ini_.Keys(section)) {
            const bool isKnown = std::any_of(known.begin(), known.end(), [&](std::string_view k) {
                return EqualsIgnoringCase(k, key);
            });
            if (isKnown) continue;
            std::string text = Where(section, key) + ": unknown key, ignored";
            if (const std::string_view meant = Meant(key, known); !meant.empty()) {
                text += "; did you mean " + std::string(meant) + "?";
            }
            findings_.warnings.push_back(std::move(text));
        }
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
    check.WarnUnknownKeys("KoltServer", kKoltServerKeys);
    check.WarnUnknownKeys("Log", kLogKeys);
    for (const std::string& key : ini.Keys("WebServices")) {
        check.WarnUnlessSwitch("WebServices", key);
        if (ini.ReadSwitch("WebServices", key)) {
            check.RequireInteger(key, "Port");
            check.WarnUnknownKeys(key, kServiceKeys);
        }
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
