#include "infrastructure/ULog.h"

#include <filesystem>
#include <system_error>

namespace zr {

TktvLog& TktvLog::Instance() {
    static TktvLog log;
    return log;
}

void TktvLog::SetLog(const std::string& fileName, int level) {
    const std::lock_guard guard(lock_);
    level_ = level;
    if (level == 0) return;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
        level_ = 0;
        return;
    }
    // Once open, the file keeps its name; later calls only change the level.
    if (logFile_) return;
    logFile_ = std::make_unique<TLogFile>(fileName);
    WriteLocked(1, "TktvLog", "DEBUGGER ON " + LokaleTijd("%d-%m-%Y"));
    WriteLocked(1, "TktvLog", "");
}

void TktvLog::Log(int level, std::string_view source, std::string_view text) {
    const std::lock_guard guard(lock_);
    WriteLocked(level, source, text);
}

void TktvLog::WriteLocked(int level, std::string_view source, std::string_view text) {
    if (level > level_ || !logFile_) return;
    std::string line;
    line.reserve(source.size() + 3 + text.size());
    line += source;
    line += " - ";
    line += text;
    logFile_->WriteLog(line);
}

int TktvLog::Level() const {
    const std::lock_guard guard(lock_);
    return level_;
}

void TktvLog::Afsluiten(std::string_view applicationTitle) {
    const std::lock_guard guard(lock_);
    const std::unique_ptr<TLogFile> file = std::move(logFile_);
    level_ = 0;
    if (file) file->WriteLog(std::string(applicationTitle) + " terminated");
}

void TktvLog::Reset() {
    const std::lock_guard guard(lock_);
    logFile_.reset();
    level_ = 0;
}

}  // namespace zr
