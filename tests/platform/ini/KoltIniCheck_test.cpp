/*
 * Checks which findings a configuration text yields and how they are worded. A bad Port or Level
 * is an error, while a bad switch or a line outside the syntax is only a warning. Whole lists are
 * compared, so an extra finding fails a case as much as a missing one.
 */
#include "platform/ini/KoltIniCheck.h"

#include <gtest/gtest.h>

#include "platform/ini/IniFile.h"

namespace zr::ini {
namespace {

TEST(KoltIniCheckTest, RefusesNumbersThatAreNoIntegerAndWarnsOfSwitchesAndSyntax) {
    const struct {
        const char* ini;
        // The parser keeps a semicolon after a value as part of that value, so "18090 ; de poort"
        // is no integer. Only that error carries the hint about comments; "abc" gets the plain
        // message.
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
    };
    for (const auto& c : cases) {
        // The second argument is the name put before the line number, as in "K.INI:2:".
        const KoltIniFindings findings = CheckKoltIni(IniFile::Parse(c.ini), "K.INI");
        EXPECT_EQ(findings.errors, c.errors) << c.ini;
        EXPECT_EQ(findings.warnings, c.warnings) << c.ini;
    }
}

TEST(KoltIniCheckTest, RefusesACredentialKeyThatIsNoKeyWithoutShowingIt) {
    // A null pointer is accepted as no key at all, so callers need not test for it first.
    EXPECT_EQ(CheckCredentialKey(nullptr), std::nullopt);
    EXPECT_EQ(CheckCredentialKey(""), std::nullopt);
    EXPECT_EQ(CheckCredentialKey("0x6F4B"), std::nullopt);
    // The first value is no number. The others are valid integers, 70000 and 131071, but lie above
    // the highest key, 65535.
    for (const char* value : {"abc", "70000", "0x1FFFF"}) {
        const auto refusal = CheckCredentialKey(value);
        ASSERT_TRUE(refusal.has_value()) << value;
        EXPECT_EQ(refusal->rfind("KOLT_CREDENTIAL_KEY ", 0), 0u) << *refusal;
        // The message must not repeat the value, or a mistyped key would end up wherever the
        // message is written.
        EXPECT_EQ(refusal->find(value), std::string::npos) << *refusal;
    }
}

}  // namespace
}  // namespace zr::ini
