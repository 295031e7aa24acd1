#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "infrastructure/UConfiguratie.h"
#include "infrastructure/ULog.h"
#include "support/TestDatabase.h"

namespace zr::test {

inline constexpr const char* kServiceDll = "Zr_Publicatie.dll";

// A home folder with a KOLT.INI whose one service "Zr_Publicatie.dll" reaches the database,
// made the process's home with no configuration published and the log reset.
class ServiceHome {
  public:
    // serviceSection replaces the database's connection lines when not empty.
    explicit ServiceHome(const TestDatabase& db, int logLevel = 7,
                         const std::string& targetNamespace = "urn:test:target",
                         const std::string& serviceSection = "")
        : db_(db), folder_(db.Folder() / "home") {
        std::filesystem::create_directories(folder_ / "WebServices");
        std::ofstream(folder_ / "WebServices" / kServiceDll) << "library";
        std::ofstream ini(folder_ / kKoltIni);
        ini << "[KoltServer]\nWebServicesMap=WebServices\n";
        if (!targetNamespace.empty()) ini << "TargetNameSpace=" << targetNamespace << "\n";
        ini << "[Log]\nLevel=" << logLevel << "\nBestand=" << LogFile().string() << "\n"
            << "[WebServices]\nPublicatie=1\n[Publicatie]\nOmschrijving=Publicatie\nDll="
            << kServiceDll << "\n"
            << (serviceSection.empty() ? db.KoltIniSection() : serviceSection) << "\n";
        ini.close();
        Configuratie::SetProgrammaMap(folder_);
        Configuratie::Vrijgeven();
        TktvLog::Instance().Reset();
    }
    ~ServiceHome() {
        Configuratie::Vrijgeven();
        TktvLog::Instance().Reset();
    }

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path LogFile() const { return folder_ / "service.log"; }
    std::string Log() const {
        std::ifstream in(LogFile(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void RemoveIni() const { std::filesystem::remove(folder_ / kKoltIni); }
    // Stores one text setting of the publication section.
    void Setting(const std::string& item, const std::string& value) const {
        db_.Exec(
            "INSERT INTO TBINITIALISATIE (DVSECTIE, DVITEM, DVSTRING) VALUES "
            "('RuVo-Publicatielijst', '" +
            item + "', '" + value + "')");
    }

  private:
    const TestDatabase& db_;
    std::filesystem::path folder_;
};

}  // namespace zr::test
