#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/TestWorker.h"

namespace zr::test {

inline constexpr const char* kServiceDll = kTestDll;

// The test home of the worker tests with the web module's own settings: a target namespace
// and, when given, other connection lines for the service.
class ServiceHome {
  public:
    explicit ServiceHome(const TestDatabase& db, int logLevel = 7,
                         const std::string& targetNamespace = "urn:test:target",
                         const std::string& serviceSection = "")
        : db_(db), home_(db, logLevel) {
        std::string ini = home_.StandaardIni();
        if (!targetNamespace.empty()) {
            Replace(ini, "[KoltServer]\n",
                    "[KoltServer]\nTargetNameSpace=" + targetNamespace + "\n");
        }
        if (!serviceSection.empty()) Replace(ini, db.KoltIniSection(), serviceSection);
        home_.SchrijfIni(ini);
    }

    const std::filesystem::path& Folder() const { return home_.Folder(); }
    std::filesystem::path LogFile() const { return home_.LogBestand(); }
    std::string Log() const {
        std::ifstream in(LogFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void RemoveIni() const { std::filesystem::remove(Folder() / kKoltIni); }
    // Stores one text setting of the publication section.
    void Setting(const std::string& item, const std::string& value) const {
        ZetInstelling(db_, kPublicatieSectie, item, "S", value);
    }

  private:
    static void Replace(std::string& text, const std::string& from, const std::string& to) {
        const auto at = text.find(from);
        if (at == std::string::npos) throw std::logic_error("KOLT.INI lacks " + from);
        text.replace(at, from.size(), to);
    }

    const TestDatabase& db_;
    TestHome home_;
};

}  // namespace zr::test
