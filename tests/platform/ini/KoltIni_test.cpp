/*
 * Lays out each shared case on disk and checks which services are found, then checks the reasons
 * given for refused sections and two small parsers. ServiceSections returns refused sections too,
 * with the reason in refusal, so a caller has to filter on an empty refusal to get the usable
 * ones.
 */
#include "platform/ini/KoltIni.h"

#include <gtest/gtest.h>

#include "platform/http/TempFolder.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/KoltIniCases.h"

namespace zr::ini {
namespace {

TEST(KoltIniTest, FindsTheFolderAndTheServicesThatCount) {
    for (const auto& c : test::KoltIniCases()) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps the files of one from satisfying the next.
        const test::TempFolder home;
        test::LayOut(c, home.Path());
        const IniFile ini = IniFile::Load(home.Path() / kKoltIniFileName);
        const auto folder = WebServicesFolder(ini, home.Path());
        // Paths compare element by element, and a trailing separator adds an empty element, so
        // this also fails if one is left on.
        EXPECT_EQ(folder, home.Path() / c.webServicesMap);
        std::vector<std::string> kept;
        for (const ServiceSection& s : ServiceSections(ini, folder)) {
            if (s.refusal.empty()) kept.push_back(s.section + " " + s.name + " " + s.library);
        }
        std::vector<std::string> expected;
        for (const auto& k : c.kept) {
            expected.push_back(std::string(k.section) + " " + k.name + " " +
                               (home.Path() / k.library).string());
        }
        EXPECT_EQ(kept, expected);
    }
}

TEST(KoltIniTest, SaysWhyASectionDoesNotCount) {
    const test::TempFolder home;
    // Writing a file below map.so makes map.so itself a folder, which the last refusal needs.
    home.Write("WebServices/map.so/x");
    const IniFile ini = IniFile::Parse(
        "[WebServices]\nLeeg=1\nGeenDll=1\nWeg=1\nMap=1\nUit=0\n"
        "[Leeg]\nDll=A.so\n[GeenDll]\nOmschrijving=x\n[Weg]\nOmschrijving=x\nDll=weg.so\n"
        "[Map]\nOmschrijving=x\nDll=map.so\n");
    const auto folder = home.Path() / "WebServices";
    std::vector<std::string> refusals;
    for (const ServiceSection& s : ServiceSections(ini, folder)) {
        refusals.push_back(s.section + ": " + s.refusal);
    }
    // Uit is switched off and is not reported at all. Only the first reason is given: the library
    // of Leeg does not exist either, but its empty description is found before that.
    EXPECT_EQ(refusals, (std::vector<std::string>{
                            "Leeg: its Omschrijving is empty",
                            "GeenDll: it has no Dll",
                            "Weg: " + (folder / "weg.so").string() + " does not exist",
                            "Map: " + (folder / "map.so").string() + " is not a regular file",
                        }));
}

TEST(KoltIniTest, ServiceNameIsTheFileNameWithoutItsExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/w/Zr_Publicatie.so", "Zr_Publicatie"},
        {"X.dll", "X"},
        {"Zr_Publicatie.DLL", "Zr_Publicatie"},
        {"a.b.so", "a.b"},
        {"/w/noext", "noext"},
        {"/w.d/noext", "noext"},
        {".hidden", ".hidden"},
        {"", ""},
    };
    // Only the last dot of the file name starts an extension, so "a.b.so" gives "a.b". A dot in a
    // folder name does not count, and neither does one that begins the file name.
    for (const auto& [path, name] : cases) EXPECT_EQ(ServiceName(path), name) << path;
}

TEST(KoltIniTest, CredentialKeyIsDecimalOrHexUpTo0xFFFF) {
    const struct {
        const char* text;
        std::optional<std::uint16_t> key;
    } cases[] = {
        {"4660", 0x1234},     {"0x1234", 0x1234},      {"0XbeeF", 0xBEEF},     {"0", 0},
        {"65535", 0xFFFF},    {"65536", std::nullopt}, {"12ab", std::nullopt}, {"", std::nullopt},
        {"-1", std::nullopt}, {"0x", std::nullopt},    {" 1", std::nullopt},
    };
    // The whole text must be the number, so a leading space is refused here although
    // ParseIniInteger accepts one. 65535 is the last key; 65536 gives no value instead of being
    // cut down to 16 bits.
    for (const auto& c : cases) EXPECT_EQ(ParseCredentialKey(c.text), c.key) << c.text;
}

}  // namespace
}  // namespace zr::ini
