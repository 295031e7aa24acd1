#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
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
        ini_ = std::move(ini);
    }

    const std::filesystem::path& Folder() const { return home_.Folder(); }
    std::filesystem::path LogFile() const { return home_.LogBestand(); }
    std::string Log() const {
        std::ifstream in(LogFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void RemoveIni() const { std::filesystem::remove(Folder() / kKoltIni); }
    // The KOLT.INI text the constructor wrote.
    const std::string& Ini() const { return ini_; }
    // The constructor's KOLT.INI with one text replaced; throws when it lacks the text.
    std::string IniWith(const std::string& from, const std::string& to) const {
        std::string ini = ini_;
        Replace(ini, from, to);
        return ini;
    }
    // Rewrites KOLT.INI as an operator edits it: the published configuration stays.
    void EditIni(const std::string& text) const {
        std::ofstream(Folder() / kKoltIni, std::ios::binary | std::ios::trunc) << text;
    }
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
    std::string ini_;
};

}  // namespace zr::test
