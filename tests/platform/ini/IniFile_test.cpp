/*
 * Checks the INI parser on texts held in memory and on files in a temporary folder. One shared
 * text gathers the odd forms a file may hold; a fixture parses it, and its tests ask for texts,
 * integers, switches, key lists and line numbers. Names match without regard to case, and the
 * first section or key of a name counts. The other tests bring their own input: broken lines, a
 * text close to the size limit that also goes through CheckKoltIni, single integers, and files on
 * disk.
 */
#include "platform/ini/IniFile.h"
#include "platform/ini/KoltIniCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zr::ini {
namespace {

constexpr const char* kText =
    "\xEF\xBB\xBF; comment line\r\n"
    "[KoltServer]\r\n"
    "ListenAddress = 0.0.0.0 \r\n"
    "Port=8080\r\n"
    "WebServicesMap=WebServices\\\r\n"
    "  ; indented comment\r\n"
    "[log]\n"
    "Level=0x1F\n"
    "Bestand=\"C:\\Log\\kolt.log\"\n"
    "Leeg=\n"
    "[WebServices]\n"
    "A=1\n"
    "B=0\n"
    "C=true\n"
    "D=-2\n"
    "a=0\n"
    "[ A ]\n"
    "Omschrijving=Dienst A ; no comment\n"
    "Sleutel=een=twee\n"
    "geen gelijkteken\n"
    "[KOLTSERVER]\n"
    "Port=9999\n"
    "Extra=x\n";

class IniFileTest : public ::testing::Test {
  protected:
    // Google Test builds a new fixture for each test, so each one parses the text afresh.
    const IniFile ini_ = IniFile::Parse(kText);
};

// The default comes back for a missing key or section, but not for Leeg, which is present with an
// empty value. The quotes around Bestand are dropped, and only the first equals sign splits a
// line, so Sleutel reads as een=twee.
TEST_F(IniFileTest, ReadsTextsIgnoringCaseAndTrimming) {
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"KoltServer", "ListenAddress", "0.0.0.0"},
        {"koltserver", "LISTENADDRESS", "0.0.0.0"},
        {"KoltServer", "WebServicesMap", "WebServices\\"},
        {"Log", "Bestand", "C:\\Log\\kolt.log"},
        {"Log", "Leeg", ""},
        {"A", "Omschrijving", "Dienst A ; no comment"},
        {"a", "sleutel", "een=twee"},
        {"Log", "Ontbreekt", "standaard"},
        {"Ontbreekt", "Level", "standaard"},
        {"KoltServer", "Extra", "standaard"},  // a repeated section adds nothing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini_.ReadString(c.section, c.key, "standaard"), c.value)
            << c.section << '/' << c.key;
    }
}

// A value that is no integer gives ReadInteger's default, just as a missing key does; ReadSwitch
// takes no default and answers off for both.
TEST_F(IniFileTest, ReadsIntegersAndSwitches) {
    const struct {
        const char* section;
        const char* key;
        long long integer;  // with default -99
        bool on;
    } cases[] = {
        {"KoltServer", "Port", 8080, true},  // the first section of a name counts
        {"Log", "Level", 31, true},          // 0x hexadecimal
        {"WebServices", "A", 1, true},       // the first key of a name counts
        {"WebServices", "B", 0, false},
        {"WebServices", "C", -99, false},  // a word is no integer
        {"WebServices", "D", -2, true},    // any integer but 0 is on
        {"Log", "Leeg", -99, false},       // an empty value
        {"Log", "Bestand", -99, false},    // text
        {"WebServices", "Ontbreekt", -99, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini_.ReadInteger(c.section, c.key, -99), c.integer) << c.key;
        EXPECT_EQ(ini_.ReadSwitch(c.section, c.key), c.on) << c.key;
    }
}

TEST_F(IniFileTest, ListsKeysInFileOrder) {
    EXPECT_EQ(ini_.Keys("webservices"), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(ini_.Keys("A"), (std::vector<std::string>{"Omschrijving", "Sleutel"}));
    EXPECT_TRUE(ini_.Keys("Ontbreekt").empty());
}

TEST_F(IniFileTest, KnowsTheLineOfEachKeyThatCounts) {
    // Lines count from 1, which leaves 0 free to mean that the key is not there.
    EXPECT_EQ(ini_.LineOf("koltserver", "PORT"), 4);  // CR LF ends one line
    EXPECT_EQ(ini_.LineOf("WebServices", "a"), 12);   // the first of A and a
    EXPECT_EQ(ini_.LineOf("a", "Sleutel"), 19);
    EXPECT_EQ(ini_.LineOf("KoltServer", "Extra"), 0);  // in the repeated section
    EXPECT_EQ(ini_.LineOf("Log", "Ontbreekt"), 0);
    EXPECT_EQ(ini_.NonIniLines(), std::vector<int>{20});
}

TEST(IniFileSyntaxTest, ListsTheLinesThatAreNoIniSyntaxAndReadsOnAsBefore) {
    // A lone CR ends a line as well.
    const IniFile ini = IniFile::Parse(
        "vooraf=1\r[S\r\nk=v\n=x\n# hash\n\n  ; comment\n[T]\nok=1\nook zonder teken\n");
    EXPECT_EQ(ini.NonIniLines(), (std::vector<int>{1, 2, 4, 5, 10}));
    EXPECT_EQ(ini.ReadString("S", "k", "-"), "v");
    EXPECT_EQ(ini.LineOf("T", "ok"), 9);
    EXPECT_TRUE(IniFile::Parse("[A]\nk=v\n").NonIniLines().empty());
}

TEST(IniFileSizeTest, ReadsAndChecksAFileOfTheLargestSizeWithManySectionsAndKeysAtOnce) {
    // As many keys and sections as the size allows: each lookup stays quick, so that reading and
    // checking such a file takes a moment, not minutes.
    std::string text = "[KoltServer]\n";
    int keys = 0;
    while (text.size() < IniFile::kMaxFileSize / 4 * 3)
        text += "k" + std::to_string(keys++) + "=1\n";
    int sections = 0;
    // The 64 bytes kept free take the pair that crosses the bound and the 18 bytes of the repeated
    // section below, so the text stays within the largest size.
    for (; text.size() < IniFile::kMaxFileSize - 64; ++sections)
        text += "[s" + std::to_string(sections) + "]\nPort=" + std::to_string(sections + 1) + "\n";
    text += "[KOLTSERVER]\nk0=2\n";
    const auto start = std::chrono::steady_clock::now();
    const IniFile ini = IniFile::Parse(text);
    const std::vector<std::string> listed = ini.Keys("koltserver");
    for (int i = 0; i < sections; ++i) {
        ASSERT_EQ(ini.ReadInteger("S" + std::to_string(i), "port", 0), i + 1);
    }
    const KoltIniFindings findings = CheckKoltIni(ini, "KOLT.INI");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    ASSERT_EQ(listed.size(), static_cast<std::size_t>(keys));
    EXPECT_EQ(listed.back(), "k" + std::to_string(keys - 1));
    EXPECT_EQ(ini.ReadString("KoltServer", "K0", ""), "1");  // the first section of the name counts
    // Neither the repeated k0 nor the Port keys of the numbered sections add a warning, as no
    // [WebServices] switches those sections on.
    EXPECT_EQ(findings.warnings.size(), static_cast<std::size_t>(keys));  // each key is unknown
}

TEST(ParseIniIntegerTest, AcceptsDecimalAndHexOnly) {
    // The two longest accepted numbers are the ends of the 64-bit range; one more than the upper
    // end gives no value rather than a wrapped one.
    const struct {
        const char* text;
        std::optional<long long> value;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {"-42", -42},
        {"+7", 7},
        {" 12 ", 12},
        {"0x1f", 31},
        {"0XFF", 255},
        {"-0x10", -16},
        {"9223372036854775807", 9223372036854775807LL},
        {"-9223372036854775808", std::numeric_limits<long long>::min()},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"12a", std::nullopt},
        {"1.5", std::nullopt},
        {"true", std::nullopt},
        {"--1", std::nullopt},
        {"$FF", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseIniInteger(c.text), c.value) << c.text;
}

TEST(IniFileLoadTest, LoadsAFileAndRefusesMissingOrOversizedOnes) {
    const auto folder =
        std::filesystem::temp_directory_path() /
        ("zr-ini-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         std::to_string(std::rand()));
    std::filesystem::create_directories(folder);
    { std::ofstream(folder / "KOLT.INI") << "[Log]\nLevel=3\n"; }
    EXPECT_EQ(IniFile::Load(folder / "KOLT.INI").ReadInteger("log", "level", 0), 3);
    EXPECT_THROW(IniFile::Load(folder / "ONTBREEKT.INI"), std::runtime_error);
    {
        // The inner scope closes the stream, and so flushes it, before Load opens the file.
        std::ofstream big(folder / "BIG.INI");
        // The section line takes the file past the limit. The rest is one long comment, so nothing
        // but the size can be the reason to refuse it.
        big << "[A]\n" << std::string(IniFile::kMaxFileSize, ';');
    }
    EXPECT_THROW(IniFile::Load(folder / "BIG.INI"), std::runtime_error);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zr::ini
