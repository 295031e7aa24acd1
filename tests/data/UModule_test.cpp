#include "data/UModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/UCategorie.h"

namespace zr {
namespace {

TEST(TModule, LettersInTheListsOrderAndOnlyExactLettersFound) {
    EXPECT_EQ(ModuleLetters(), "BOMHW");
    std::string soorten;
    for (const TModule* module : ModulesVoorSoorten()) soorten += module->letter;
    EXPECT_EQ(soorten, "BOHMW");
    EXPECT_EQ(CategorieLetters(), "AVPM");
    for (const char letter : CategorieLetters()) {
        ASSERT_NE(ZoekCategorie(letter), nullptr) << letter;
        EXPECT_EQ(ZoekCategorie(letter)->letter, letter);
    }
    EXPECT_EQ(ZoekCategorie('a'), nullptr);
    for (const char letter : ModuleLetters()) {
        ASSERT_NE(ZoekModule(letter), nullptr) << letter;
        EXPECT_EQ(&Module(letter), ZoekModule(letter));
        EXPECT_EQ(ZoekModule(static_cast<char>(std::tolower(letter))), nullptr) << letter;
    }
    EXPECT_EQ(ZoekModule('X'), nullptr);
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

using Bronnen = std::vector<std::pair<std::filesystem::path, std::string>>;

// Every source file under src/ but the descriptors' own (UModule, UCategorie), as written.
Bronnen BronnenBuitenDeTabellen() {
    const std::filesystem::path bron = std::filesystem::path(ZR_SOURCE_DIR) / "src";
    Bronnen bestanden;
    for (const auto& item : std::filesystem::recursive_directory_iterator(bron)) {
        const std::string ext = item.path().extension().string();
        if (!item.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        const std::string stam = item.path().stem().string();
        if (item.path().parent_path().filename() == "data" &&
            (stam == "UModule" || stam == "UCategorie"))
            continue;
        std::ifstream in(item.path(), std::ios::binary);
        bestanden.emplace_back(item.path(), std::string{std::istreambuf_iterator<char>(in), {}});
    }
    return bestanden;
}

// A module's views, tables and key columns are spelled in its descriptor and in no other source
// file, so changing one (its letter case, its owner) is one edit.
TEST(TModule, ViewsTablesAndKeyColumnsAreNamedOnlyInTheDescriptor) {
    Bronnen bestanden = BronnenBuitenDeTabellen();
    for (auto& [pad, tekst] : bestanden) tekst = Hoofdletters(tekst);
    ASSERT_GT(bestanden.size(), 20u);
    for (const TModule& module : Modules()) {
        for (const std::string_view naam :
             {module.zaakView, module.soortTabel, module.soortKolom, module.aanvragerView,
              module.contactTabel, module.moduleSleutel}) {
            for (const auto& [pad, tekst] : bestanden) {
                EXPECT_FALSE(BevatNaam(tekst, Hoofdletters(std::string(naam))))
                    << naam << " in " << pad.string();
            }
        }
    }
}

// Whether `tekst` holds `letter` as a character literal that is no bound of a range ('A' to 'F'
// of a hexadecimal digit, 'A' to 'Z' of a letter).
bool BevatLetter(const std::string& tekst, char letter) {
    const std::string literal = std::string("'") + letter + "'";
    for (auto plek = tekst.find(literal); plek != std::string::npos;
         plek = tekst.find(literal, plek + 1)) {
        const std::string voor = tekst.substr(plek < 4 ? 0 : plek - 4, plek < 4 ? plek : 4);
        const bool grens =
            voor.find(">=") != std::string::npos || voor.find("<=") != std::string::npos ||
            voor.find("- ") != std::string::npos || voor.find("+ ") != std::string::npos;
        if (!grens) return true;
    }
    return false;
}

// Module and category letters and the categories' captions are spelled in their tables alone:
// a module's case object may name its own module, and the tables the settings fix (the Meta
// block's title items) keep their own spelling of the item names. Platform and infrastructure
// know no modules.
TEST(TModule, LettersAndCaptionsAreSpelledOnlyInTheirTables) {
    // A module's own case object reads its own module's descriptor.
    const std::vector<std::string> eigenZaak = {"UObjHorecaverg", "UObjMilieuverg",
                                                "UObjOmgevingsverg"};
    const std::regex lettersReeks("\"[BOMHW]{2,5}\"|\"[AVPM]{2,4}\"");
    std::string letters = ModuleLetters() + CategorieLetters();
    for (const auto& [pad, tekst] : BronnenBuitenDeTabellen()) {
        const std::string map = pad.parent_path().string();
        if (map.find("/platform") != std::string::npos ||
            map.find("/infrastructure") != std::string::npos)
            continue;
        const std::string stam = pad.stem().string();
        EXPECT_FALSE(std::regex_search(tekst, lettersReeks)) << pad.string();
        const bool eigen = std::find(eigenZaak.begin(), eigenZaak.end(), stam) != eigenZaak.end();
        for (const char letter : letters) {
            if (eigen) continue;
            EXPECT_FALSE(BevatLetter(tekst, letter)) << letter << " in " << pad.string();
        }
        for (const TCategorie& categorie : Categorieen()) {
            for (const std::string_view titel : {categorie.titel, categorie.tekst}) {
                if (titel == "Meldingen" || titel == "Aanvragen" || titel == "Procedures")
                    continue;  // also element names and settings values of their own
                EXPECT_EQ(tekst.find("\"" + std::string(titel) + "\""), std::string::npos)
                    << titel << " in " << pad.string();
            }
        }
        for (const TModule& module : Modules()) {
            EXPECT_EQ(tekst.find("\"" + std::string(module.omschrijving) + "\""), std::string::npos)
                << module.omschrijving << " in " << pad.string();
        }
    }
}

}  // namespace
}  // namespace zr
