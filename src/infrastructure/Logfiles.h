#pragma once

#include <string>
#include <string_view>

namespace zr {

// Appends time-stamped lines to a file, opening and closing it for every line.
class TLogFile {
  public:
    explicit TLogFile(std::string fileName) : fileName_(std::move(fileName)) {}

    // Creates the file when missing (first writing "Created New Log File"), then appends
    // "HH:NN:SS ! text" and CR LF. Throws std::runtime_error when the file cannot be written.
    void WriteLog(std::string_view text);

    const std::string& FileName() const { return fileName_; }

  private:
    void Append(std::string_view text);
    std::string fileName_;
};

// The local time now, formatted by strftime (for example "%H:%M:%S").
std::string LokaleTijd(const char* format);

}  // namespace zr
