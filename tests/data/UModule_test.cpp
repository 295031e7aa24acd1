/*
 * Checks the module list in two ways. First the lookups by letter have to agree with each other
 * and refuse letters that are not in the list. Then the source tree is read as plain text to prove
 * that the database names held by the modules are not repeated outside the descriptor. Three small
 * helpers turn that into a search for whole identifiers that ignores letter case.
 */
#include "data/UModule.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace zr {
namespace {

// ZoekModule answers an unknown letter with null, Module with an exception. For a known letter
// both must give the same object, hence the comparison of addresses.
TEST(TModule, LettersInTheListsOrderAndOnlyExactLettersFound) {
    EXPECT_EQ(ModuleLetters(), "BOMHW");
    for (const char letter : ModuleLetters()) {
        ASSERT_NE(ZoekModule(letter), nullptr) << letter;
        EXPECT_EQ(&Module(letter), ZoekModule(letter));
        EXPECT_EQ(ZoekModule(static_cast<char>(std::tolower(letter))), nullptr) << letter;
    }
    EXPECT_EQ(ZoekModule('X'), nullptr);
    // The zero that ends a C string must not pass for a module letter.
    EXPECT_EQ(ZoekModule('\0'), nullptr);
    EXPECT_THROW(Module('X'), std::invalid_argument);
}

std::string Hoofdletters(std::string tekst) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes outside ASCII can have.
    for (char& c : tekst) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return tekst;
}

bool IsNaamTeken(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// True when `naam` occurs in `tekst` as a whole identifier (both already in capitals).
bool BevatNaam(const std::string& tekst, const std::string& naam) {
    // A rejected hit does not end the search. Looking for DNKEY in "DNKEYMODULE, DNKEY", the first
    // hit fails because M follows it, and the second one counts.
    for (auto plek = tekst.find(naam); plek != std::string::npos;
         plek = tekst.find(naam, plek + 1)) {
        const bool begin = plek == 0 || !IsNaamTeken(tekst[plek - 1]);
        const std::size_t einde = plek + naam.size();
        if (begin && (einde == tekst.size() || !IsNaamTeken(tekst[einde]))) return true;
    }
    return false;
}

// A module's views, tables and key columns are spelled in its descriptor and in no other source
// file, so changing one (its letter case, its owner) is one edit.
TEST(TModule, ViewsTablesAndKeyColumnsAreNamedOnlyInTheDescriptor) {
    const std::filesystem::path bron = std::filesystem::path(ZR_SOURCE_DIR) / "src";
    const std::filesystem::path descriptor = bron / "data" / "UModule.cpp";
    std::vector<std::pair<std::filesystem::path, std::string>> bestanden;
    for (const auto& item : std::filesystem::recursive_directory_iterator(bron)) {
        const std::string ext = item.path().extension().string();
        if (!item.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        // Both paths are built from `bron`, so they compare equal without being normalised.
        if (item.path() == descriptor) continue;
        std::ifstream in(item.path(), std::ios::binary);
        bestanden.emplace_back(item.path(), Hoofdletters({std::istreambuf_iterator<char>(in), {}}));
    }
    // Guards against a wrong source folder: with no files to search, the loops below would pass
    // without checking anything.
    ASSERT_GT(bestanden.size(), 20u);
    for (const TModule& module : Modules()) {
        for (const std::string_view naam :
             {module.zaakView, module.soortTabel, module.soortKolom, module.aanvragerView,
              module.contactTabel, module.moduleSleutel}) {
            for (const auto& [pad, tekst] : bestanden) {
                // The raw text is searched, so a name in a comment or a string literal counts as
                // well.
                EXPECT_FALSE(BevatNaam(tekst, Hoofdletters(std::string(naam))))
                    << naam << " in " << pad.string();
            }
        }
    }
}

}  // namespace
}  // namespace zr
