#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "infrastructure/Logfiles.h"

namespace zr {

// The most bytes of one text of request data (a request body, a result document, a response)
// that a log line carries; the rest is left out and the line says how long the whole was.
inline constexpr std::size_t kLogDataLimit = 64 * 1024;

// text with every control character escaped (CR as \r, LF as \n, others as \xNN), so that it
// stays on its one line; cut after limit bytes of the original (never inside a UTF-8 sequence)
// with " ... (N bytes in all)" appended.
std::string EscapeLogData(std::string_view text, std::size_t limit = kLogDataLimit);
// The same for the first bytes of a text of totalSize bytes.
std::string EscapeLogData(std::string_view head, std::size_t totalSize, std::size_t limit);

// The process-wide log: filters by level and serialises every line under one lock. A log that
// cannot be written never fails a caller: the problem goes to standard error once, and again
// only after the log had recovered in between.
class TktvLog {
  public:
    static TktvLog& Instance();

    // Level 0 switches logging off; a folder that does not exist switches it off silently, one
    // that everyone may write to without the sticky bit switches it off with one message on
    // standard error. The first call that switches logging on opens the file and writes the two
    // opening lines; later calls only change the level.
    void SetLog(const std::string& fileName, int level);
    // SetLog for a reloaded KOLT.INI, which may name another file: the open file then gets a last
    // line naming the new one, and the new file the opening lines.
    void Herlaad(const std::string& fileName, int level);

    // Writes "source - text" when level <= the current level. Never throws for the file.
    void Log(int level, std::string_view source, std::string_view text);
    // The same for a text that carries request data: escaped and cut by EscapeLogData.
    void LogData(int level, std::string_view source, std::string_view text);
    // The same for the first bytes of a text of totalSize bytes that is not held whole.
    void LogData(int level, std::string_view source, std::string_view head, std::size_t totalSize);

    int Level() const;

    // Writes "<title> terminated" (when a file is open) and drops the file; called at library
    // unload.
    void Afsluiten(std::string_view applicationTitle);

    // Back to the state of a fresh process (level 0, no file). For tests.
    void Reset();

    // What keeps the configured log from being written, for the start-up check; empty when it
    // can be written (or logging is off).
    static std::string StartProblem(const std::string& fileName, int level);

  private:
    TktvLog() = default;
    void SetLogLocked(const std::string& fileName, int level);                    // lock held
    void WriteLocked(int level, std::string_view source, std::string_view text);  // lock held
    void ReportLocked(const std::string& problem);                                // lock held
    mutable std::mutex lock_;
    std::unique_ptr<TLogFile> logFile_;
    int level_ = 0;
    std::string reported_;  // the problem last written to standard error; empty when none
};

}  // namespace zr
