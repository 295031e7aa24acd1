/*
 * Sets up a home folder with a KOLT.INI, points the process's configuration at it, reads its log
 * back, and inserts settings rows into a test database. Writing the file also releases the
 * published configuration, so what is loaded next comes from the new text. Configuration and log
 * are shared by the whole process, so two homes alive at once would disturb each other.
 */
#include "support/TestHome.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "infrastructure/UBexLib.h"
#include "infrastructure/UConfiguratie.h"
#include "infrastructure/ULog.h"
#include "platform/db/Dataset.h"

namespace zr::test {
namespace {

std::string Kolom(std::string_view soort) {
    const std::string s = UpperCase(soort);
    if (s == "S") return "DVSTRING";
    if (s == "L") return "D1LOGIC";
    if (s == "N1") return "DFNUMBER1";
    if (s == "N2") return "DFNUMBER2";
    if (s == "D") return "DDDATUM";
    if (s == "I") return "DVINFO";
    throw std::invalid_argument("unknown settings kind " + s);
}

// Numbers go in unquoted. A ten-character date such as 2024-05-01 gets " 00:00:00" added; a longer
// one is taken to have its time already.
std::string Literal(std::string_view kolom, const std::optional<std::string>& waarde) {
    if (!waarde) return "NULL";
    if (kolom == "DFNUMBER1" || kolom == "DFNUMBER2") return *waarde;
    // Dates are stored in the one text form every backend reads back as a date-time.
    if (kolom == "DDDATUM" && waarde->size() == 10) return db::QuotedStr(*waarde + " 00:00:00");
    return db::QuotedStr(*waarde);
}

}  // namespace

TestHome::TestHome(const TestDatabase& db, int logLevel)
    : db_(db), logLevel_(logLevel), folder_(db.Folder() / "home") {
    // The folders come first, because a file stream does not create missing ones and would fail
    // without a word.
    std::filesystem::create_directories(folder_ / "WebServices");
    std::ofstream(folder_ / "WebServices" / kTestDll) << "library";
    SchrijfIni(StandaardIni());
    TktvLog::Instance().Reset();
    Configuratie::SetProgrammaMap(folder_);
}

TestHome::~TestHome() {
    Configuratie::Vrijgeven();
    TktvLog::Instance().Reset();
}

// The database lines come last and carry no section header, so they fall under [Zr_Publicatie].
std::string TestHome::StandaardIni() const {
    return "[KoltServer]\nWebServicesMap=WebServices\n"
           "[Log]\nLevel=" +
           std::to_string(logLevel_) + "\nBestand=" + LogBestand().string() +
           "\n"
           "[WebServices]\nZr_Publicatie=1\n"
           "[Zr_Publicatie]\nOmschrijving=Publicatie van vergunningen\nDll=" +
           kTestDll + "\n" + db_.KoltIniSection() + "\n";
}

void TestHome::SchrijfIni(const std::string& inhoud) const {
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the configuration is released.
    std::ofstream(folder_ / kKoltIni, std::ios::binary | std::ios::trunc) << inhoud;
    Configuratie::Vrijgeven();
}

std::vector<std::string> TestHome::LogRegels() const {
    std::ifstream in(LogBestand(), std::ios::binary);
    const std::string inhoud{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    constexpr std::size_t kStempel = 11;  // "HH:NN:SS ! "
    std::vector<std::string> regels;
    std::size_t begin = 0;
    while (begin < inhoud.size()) {
        std::size_t einde = inhoud.find("\r\n", begin);
        // A last line without a line end runs to the end of the text.
        if (einde == std::string::npos) einde = inhoud.size();
        const std::string regel = inhoud.substr(begin, einde - begin);
        // "12:34:56 ! Start" becomes "Start"; a line shorter than the prefix is kept whole.
        regels.push_back(regel.size() >= kStempel ? regel.substr(kStempel) : regel);
        begin = einde + 2;
    }
    return regels;
}

void ZetInstelling(const TestDatabase& db, std::string_view sectie, std::string_view item,
                   std::string_view soort, std::optional<std::string> waarde) {
    const std::string kolom = Kolom(soort);
    db.Exec("INSERT INTO TBINITIALISATIE (DVSECTIE, DVITEM, " + kolom + ") VALUES (" +
            db::QuotedStr(sectie) + ", " + db::QuotedStr(item) + ", " + Literal(kolom, waarde) +
            ")");
}

}  // namespace zr::test
