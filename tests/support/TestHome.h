#pragma once

// A home folder with a KOLT.INI for tests that set up a whole worker on a test database.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/TestDatabase.h"

namespace zr::test {

inline constexpr const char* kTestDll = "Zr_Publicatie.dll";

// A home folder with a KOLT.INI whose one service, "Zr_Publicatie.dll", connects to the test
// database. The constructor makes it the process's home and clears the published configuration
// and the log, so the next worker Init loads this file; the destructor clears them again.
class TestHome {
  public:
    explicit TestHome(const TestDatabase& db, int logLevel = 0);
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path LogBestand() const { return folder_ / "zr.log"; }
    // The log's lines without their "HH:NN:SS ! " prefix; empty when there is no log file.
    std::vector<std::string> LogRegels() const;
    // Rewrites KOLT.INI (for tests of a broken or different configuration) and clears the
    // published configuration.
    void SchrijfIni(const std::string& inhoud) const;
    // The KOLT.INI text the constructor writes.
    std::string StandaardIni() const;

  private:
    const TestDatabase& db_;
    int logLevel_;
    std::filesystem::path folder_;
};

// Inserts one TBINITIALISATIE row. `soort` picks the value column as the settings lookup reads
// it: S DVSTRING, L D1LOGIC, N1 DFNUMBER1, N2 DFNUMBER2, D DDDATUM ("yyyy-mm-dd" or
// "yyyy-mm-dd hh:nn:ss"), I DVINFO. No value stores NULL in that column.
void ZetInstelling(const TestDatabase& db, std::string_view sectie, std::string_view item,
                   std::string_view soort, std::optional<std::string> waarde);

}  // namespace zr::test
