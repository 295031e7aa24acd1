#pragma once

#include <string>
#include <string_view>

namespace zr {

// Appends time-stamped lines to a file, opening and closing it for every line, so that a file
// moved away by log rotation is left alone from the next line on.
class TLogFile {
  public:
    explicit TLogFile(std::string fileName) : fileName_(std::move(fileName)) {}

    // Creates the file when missing (first writing "Created New Log File"), writes the line
    // "Datum dd-mm-yyyy" after a new file's first line and before each day's first line, then
    // appends "HH:NN:SS ! text" and CR LF. Never follows a symbolic link and writes only a regular
    // file. Throws std::runtime_error naming the file and the reason when it cannot write.
    void WriteLog(std::string_view text);

    const std::string& FileName() const { return fileName_; }

  private:
    std::string fileName_;
    std::string lastDate_;  // the day of the last line written, "dd-mm-yyyy"
};

// Why the folder of a log file may not hold it, empty when it may: missing, not a folder, or
// writable by everyone without the sticky bit (anyone could plant a file or link there).
std::string LogFolderProblem(const std::string& fileName);

// The local time now, formatted by strftime (for example "%H:%M:%S").
std::string LokaleTijd(const char* format);

}  // namespace zr
