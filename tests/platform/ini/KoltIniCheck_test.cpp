/*
 * Checks what CheckKoltIni and CheckCredentialKey report, and that the lists of known keys keep up
 * with the program's sources. The first tests feed in small INI texts or single values and compare
 * the findings word for word, or look for what a refusal must and must not contain. The last test
 * reads the .cpp files under src, picks out the calls that read a key by its literal name, and
 * looks each key up in the list that belongs to its section.
 */
#include "platform/ini/KoltIniCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <span>

#include "platform/ini/IniFile.h"
#include "platform/ini/KoltIniKeys.h"

namespace zr::ini {
namespace {

// An integer that cannot be read is an error, while a bad switch, a broken line or an unknown key
// is only a warning. An empty Level is refused too, since the key is present. B=0 keeps both the
// Port and the unknown key Onzin of section B out of the findings, and under [TestData] the key
// Iets passes, so names there are free. Poortnummer resembles no known key closely enough to get a
// suggestion.
TEST(KoltIniCheckTest, RefusesNumbersThatAreNoIntegerAndWarnsOfSwitchesSyntaxAndUnknownKeys) {
    const struct {
        const char* ini;
        std::vector<std::string> errors;
        std::vector<std::string> warnings;
    } cases[] = {
        {"[KoltServer]\nPort=0x1F90\n[Log]\nLevel=3\n[WebServices]\nA=1\nB=0\n"
         "[A]\nPort=5432\n[TestData]\nT=1\n",
         {},
         {}},
        {"[KoltServer]\nPort=abc\n[Log]\nLevel=\n",
         {"K.INI:2: [KoltServer] Port = \"abc\": not an integer",
          "K.INI:4: [Log] Level = \"\": not an integer"},
         {}},
        {"[KoltServer]\nPort=18090 ; de poort\n",
         {"K.INI:2: [KoltServer] Port = \"18090 ; de poort\": not an integer (a comment must "
          "stand on a line of its own)"},
         {}},
        // Only a switched-on service's Port counts; an off section is not read.
        {"[WebServices]\nA=1\nB=0\n[A]\nPort=vijf\n[B]\nPort=zes\n",
         {"K.INI:5: [A] Port = \"vijf\": not an integer"},
         {}},
        {"[WebServices]\nA=true\n[TestData]\nT=ja\n",
         {},
         {"K.INI:2: [WebServices] A = \"true\": not an integer, so the switch is off",
          "K.INI:4: [TestData] T = \"ja\": not an integer, so the switch is off"}},
        {"Port=80\n[KoltServer\n\n; opmerking\nzomaar tekst\n[Log]\nLevel=1\n",
         {},
         {"K.INI:1: neither [section] nor key=value; the line is ignored",
          "K.INI:2: neither [section] nor key=value; the line is ignored",
          "K.INI:5: neither [section] nor key=value; the line is ignored"}},
        // A key no reader takes is ignored, and the default stands in for what was meant.
        {"[KoltServer]\nProt=18090\nlistenaddress=::1\n[Log]\nLeve=3\nBESTAND=/x\n"
         "[WebServices]\nA=1\nB=0\n[A]\nDatabse=zaro\nconnecttimeout=5\nPoortnummer=1\n"
         "[B]\nOnzin=1\n[TestData]\nIets=1\n",
         {},
         {"K.INI:2: [KoltServer] Prot = \"18090\": unknown key, ignored; did you mean Port?",
          "K.INI:5: [Log] Leve = \"3\": unknown key, ignored; did you mean Level?",
          "K.INI:11: [A] Databse = \"zaro\": unknown key, ignored; did you mean Database?",
          "K.INI:13: [A] Poortnummer = \"1\": unknown key, ignored"}},
    };
    for (const auto& c : cases) {
        // The second argument is only the name put before each line number, so no file of that
        // name is needed.
        const KoltIniFindings findings = CheckKoltIni(IniFile::Parse(c.ini), "K.INI");
        EXPECT_EQ(findings.errors, c.errors) << c.ini;
        EXPECT_EQ(findings.warnings, c.warnings) << c.ini;
    }
}

// No value means no refusal, and a null or empty key passes. The last two values are integers, so
// they are refused for their size and not for their form.
TEST(KoltIniCheckTest, RefusesACredentialKeyThatIsNoKeyWithoutShowingIt) {
    EXPECT_EQ(CheckCredentialKey(nullptr), std::nullopt);
    EXPECT_EQ(CheckCredentialKey(""), std::nullopt);
    EXPECT_EQ(CheckCredentialKey("0x6F4B"), std::nullopt);
    for (const char* value : {"abc", "70000", "0x1FFFF"}) {
        const auto refusal = CheckCredentialKey(value);
        ASSERT_TRUE(refusal.has_value()) << value;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(refusal->rfind("KOLT_CREDENTIAL_KEY ", 0), 0u) << *refusal;
        EXPECT_EQ(refusal->find(value), std::string::npos) << *refusal;
    }
}

}  // namespace
}  // namespace zr::ini

namespace zr::ini {
namespace {

// The comparison is exact, case included, although the INI lookup ignores case: a reader that
// spells a key differently from the list is reported.
bool Listed(std::span<const std::string_view> keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The check knows a key only from KoltIniKeys.h; a reader elsewhere that takes a key the list
// lacks would have the check call a key in use unknown.
TEST(KoltIniKeysTest, ListsEveryKeyTheReadersTake) {
    // Group 2 holds the section name if it is a quoted literal and stays unmatched if it is a
    // variable; group 3 holds the key. A call whose key is not a literal is not found.
    const std::regex read(
        R"((?:ReadString|ReadInteger|ReadSwitch|LeesInt)\(\s*(?:ini,\s*)?(\"(\w+)\"|\w+),\s*\"(\w+)\")");
    std::vector<std::string> unlisted;
    std::size_t found = 0;
    const std::filesystem::path sources = std::filesystem::path(ZR_SOURCE_DIR) / "src";
    for (const auto& item : std::filesystem::recursive_directory_iterator(sources)) {
        if (!item.is_regular_file() || item.path().extension() != ".cpp") continue;
        std::ifstream in(item.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        // The iterator refers to both the text and the regex, so both are named objects that
        // outlive the loop.
        for (std::sregex_iterator m(text.begin(), text.end(), read), end; m != end; ++m) {
            const std::string section = (*m)[2].matched ? (*m)[2].str() : "";
            const std::string key = (*m)[3];
            ++found;
            // A section passed as a variable is taken for that of a service. Any other literal
            // section, such as WebServices, has no list here and passes.
            const bool listed = section == "KoltServer" ? Listed(kKoltServerKeys, key)
                                : section == "Log"      ? Listed(kLogKeys, key)
                                : section.empty()       ? Listed(kServiceKeys, key)
                                                        : true;
            if (!listed) unlisted.push_back(item.path().filename().string() + ": " + key);
        }
    }
    // Without this check a wrong folder or a pattern that no longer matches would leave the list
    // of unlisted keys empty, and the test would pass having compared nothing.
    EXPECT_GT(found, 20u) << "the readers were not found";
    EXPECT_EQ(unlisted, std::vector<std::string>{});
}

}  // namespace
}  // namespace zr::ini
