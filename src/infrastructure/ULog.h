#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "infrastructure/Logfiles.h"

namespace zr {

// The process-wide log: filters by level and serialises every line under one lock.
class TktvLog {
  public:
    static TktvLog& Instance();

    // Level 0 switches logging off; a folder that does not exist switches it off silently.
    // The first call that switches logging on opens the file and writes the two opening lines;
    // later calls only change the level.
    void SetLog(const std::string& fileName, int level);

    // Writes "source - text" when level <= the current level. Throws when the file cannot be
    // written.
    void Log(int level, std::string_view source, std::string_view text);

    int Level() const;

    // Writes "<title> terminated" (when a file is open) and drops the file; called at library
    // unload.
    void Afsluiten(std::string_view applicationTitle);

    // Back to the state of a fresh process (level 0, no file). For tests.
    void Reset();

  private:
    TktvLog() = default;
    void WriteLocked(int level, std::string_view source, std::string_view text);  // lock held
    mutable std::mutex lock_;
    std::unique_ptr<TLogFile> logFile_;
    int level_ = 0;
};

}  // namespace zr
