/*
 * Turns log calls from several threads into lines of one shared file, filtered by level. The
 * public members take lock_ and hand over to the functions ending in Locked, which must not take
 * it again because std::mutex is not recursive. SetLog or Herlaad has to open the file before a
 * line can go out; until then WriteLocked drops what it is given. A write that fails ends in
 * ReportLocked on standard error instead of reaching the caller. StartProblem stands apart: it
 * looks at the file system without touching the log's state.
 */
#include "infrastructure/ULog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

namespace zr {

namespace {

constexpr const char* kHexDigits = "0123456789ABCDEF";

// The length of text's longest prefix of at most limit bytes that ends between UTF-8 sequences.
std::size_t WholeSequencesIn(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text.size();
    std::size_t end = limit;
    // Step back over continuation bytes to the start of the sequence that is cut.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    // With "aé" (bytes 61 C3 A9) and limit 2, end starts on A9, a continuation byte, and steps
    // back to C3, so 1 byte is kept.
    return end;
}

}  // namespace

std::string EscapeLogData(std::string_view text, std::size_t limit) {
    return EscapeLogData(text, text.size(), limit);
}

// totalSize may exceed text.size() when the caller holds just the head of a longer text; it
// decides whether the closing note appears and which length it names.
std::string EscapeLogData(std::string_view text, std::size_t totalSize, std::size_t limit) {
    const std::size_t kept = WholeSequencesIn(text, limit);
    std::string out;
    out.reserve(kept + kept / 16 + 32);
    for (std::size_t i = 0; i < kept; ++i) {
        // Unsigned, because a negative char would compare below 0x20 and bytes of UTF-8 sequences
        // would be escaped as control characters.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            // High half first, then the low half: 0x1B becomes \x1B.
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    // "aé" cut at limit 2 gives "a ... (3 bytes in all)".
    if (kept < totalSize) {
        out += " ... (" + std::to_string(totalSize) + " bytes in all)";
    }
    return out;
}

TktvLog& TktvLog::Instance() {
    static TktvLog log;
    return log;
}

void TktvLog::SetLog(const std::string& fileName, int level) {
    const std::lock_guard guard(lock_);
    SetLogLocked(fileName, level);
}

void TktvLog::Herlaad(const std::string& fileName, int level) {
    const std::lock_guard guard(lock_);
    // The farewell has to be written before SetLogLocked changes level_, so it is still filtered
    // by the old level. Dropping the file afterwards is what lets SetLogLocked open the new one,
    // since it keeps a file that is already open.
    if (logFile_ && logFile_->FileName() != fileName) {
        // Whoever reads the old file learns where the lines went.
        WriteLocked(1, "TktvLog",
                    level == 0 ? std::string("KOLT.INI reloaded: logging is off")
                               : "KOLT.INI reloaded: the log goes on in " + fileName);
        logFile_.reset();
    }
    SetLogLocked(fileName, level);
}

void TktvLog::SetLogLocked(const std::string& fileName, int level) {
    // Set before the file is opened, or the opening lines below would be filtered out by the
    // previous level. The failing paths put it back to 0.
    level_ = level;
    if (level == 0) return;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
    // A bare file name such as "zr.log" has an empty parent path and switches logging off too. The
    // error code overload keeps a failing lookup from throwing.
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
        level_ = 0;
        return;
    }
    if (const std::string problem = LogFolderProblem(fileName); !problem.empty()) {
        level_ = 0;
        ReportLocked("log file " + fileName + " is not used: " + problem + "; logging is off");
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

void TktvLog::LogData(int level, std::string_view source, std::string_view text) {
    LogData(level, source, text, text.size());
}

void TktvLog::LogData(int level, std::string_view source, std::string_view head,
                      std::size_t totalSize) {
    // Escaped outside the lock: a long text must not hold up the other threads' lines.
    if (level > Level()) return;
    const std::string escaped = EscapeLogData(head, totalSize, kLogDataLimit);
    const std::lock_guard guard(lock_);
    WriteLocked(level, source, escaped);
}

void TktvLog::WriteLocked(int level, std::string_view source, std::string_view text) {
    // The file stays open at level 0, so both conditions are needed: the level can be off with a
    // file, and the file can be missing.
    if (level > level_ || !logFile_) return;
    std::string line;
    line.reserve(source.size() + 3 + text.size());
    line += source;
    line += " - ";
    line += text;
    try {
        logFile_->WriteLog(line);
        // A successful write ends the problem; the same message may then be reported again if it
        // comes back.
        reported_.clear();
    } catch (const std::exception& e) {
        // The call goes on as if logging were off; the operator hears of it once.
        ReportLocked(std::string(e.what()) + "; calls are answered without logging until it can");
    }
}

void TktvLog::ReportLocked(const std::string& problem) {
    // Only the last message is remembered, so a different problem in between makes the earlier one
    // print again.
    if (problem == reported_) return;
    reported_ = problem;
    std::fprintf(stderr, "Zr_Publicatie: %s\n", problem.c_str());
    std::fflush(stderr);
}

int TktvLog::Level() const {
    const std::lock_guard guard(lock_);
    return level_;
}

void TktvLog::Afsluiten(std::string_view applicationTitle) {
    const std::lock_guard guard(lock_);
    // Taken out of the member first, so that the log is off whatever the last write does. The
    // local is destroyed before the guard, which closes the file while the lock is still held.
    const std::unique_ptr<TLogFile> file = std::move(logFile_);
    level_ = 0;
    if (!file) return;
    try {
        file->WriteLog(std::string(applicationTitle) + " terminated");
    } catch (const std::exception& e) {
        ReportLocked(e.what());
    }
}

void TktvLog::Reset() {
    const std::lock_guard guard(lock_);
    logFile_.reset();
    level_ = 0;
    reported_.clear();
}

std::string TktvLog::StartProblem(const std::string& fileName, int level) {
    if (level == 0) return {};
    if (fileName.empty()) return "[Log] Bestand is empty, so nothing is logged";
    if (std::string problem = LogFolderProblem(fileName); !problem.empty()) {
        return "log file " + fileName + " is not used: " + problem;
    }
    // Keeps the slash: "/var/log/zr.log" gives "/var/log/". Without a slash, npos + 1 wraps to 0
    // and the folder is empty.
    const std::string folder = fileName.substr(0, fileName.find_last_of('/') + 1);
    struct stat status {};
    // lstat describes a symbolic link itself, where stat would report its target and the link test
    // could not succeed. When it fails, the file is taken as not yet there and the folder is
    // tested instead, which needs write and search permission to create it.
    if (::lstat(fileName.c_str(), &status) == 0) {
        if (S_ISLNK(status.st_mode)) {
            return "log file " + fileName +
                   " is a symbolic link, which the log never follows: nothing is logged";
        }
        if (!S_ISREG(status.st_mode)) {
            return "log file " + fileName + " is not a regular file: nothing is logged";
        }
        if (::access(fileName.c_str(), W_OK) != 0) {
            return "log file " + fileName + " cannot be written: " + std::strerror(errno);
        }
    } else if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return "log file " + fileName + " cannot be created in " + folder + ": " +
               std::strerror(errno);
    }
    return {};
}

}  // namespace zr
