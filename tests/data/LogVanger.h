/*
 * Captures what the code under test writes to the process-wide TktvLog so that a test can search
 * it as text. Construction points the log at a fresh folder, Tekst rereads the file on each call,
 * and destruction resets the log before deleting the folder, so read the text while the object
 * lives.
 */
#pragma once

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "infrastructure/ULog.h"

namespace zr::test {

// Sends the process log to a private file at the given level for the lifetime of the object.
class LogVanger {
  public:
    explicit LogVanger(int level = 9)
        : folder_(std::filesystem::temp_directory_path() /
                  ("zr-h5-log-" + std::to_string(::getpid()) + "-" + std::to_string(++teller_))) {
        std::filesystem::create_directories(folder_);
        TktvLog::Instance().Reset();
        TktvLog::Instance().SetLog((folder_ / "test.log").string(), level);
    }
    ~LogVanger() {
        TktvLog::Instance().Reset();
        // With an error_code, remove_all reports failure instead of throwing, which would
        // terminate from a destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    LogVanger(const LogVanger&) = delete;
    LogVanger& operator=(const LogVanger&) = delete;

    std::string Tekst() const {
        std::ifstream in(folder_ / "test.log", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Bevat(const std::string& regel) const { return Tekst().find(regel) != std::string::npos; }

  private:
    static inline int teller_ = 0;
    std::filesystem::path folder_;
};

}  // namespace zr::test
