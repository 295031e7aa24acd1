#include "infrastructure/Logfiles.h"

#include "platform/text/AppendFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace zr {

std::string LokaleTijd(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[64];
    const std::size_t length = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, length);
}

std::string LogFolderProblem(const std::string& fileName) {
    std::string folder = fileName.substr(0, fileName.find_last_of('/') + 1);
    if (folder.empty()) return "it names no folder";
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        return "its folder " + folder + " cannot be reached: " + std::strerror(errno);
    }
    if (!S_ISDIR(status.st_mode)) return folder + " is not a folder";
    if ((status.st_mode & S_IWOTH) != 0 && (status.st_mode & S_ISVTX) == 0) {
        return "its folder " + folder +
               " may be written by everyone and has no sticky bit, so anyone could put a file "
               "or link in the log's place";
    }
    return {};
}

void TLogFile::WriteLog(std::string_view text) {
    bool created = false;
    const int fd = OpenAppendFile(fileName_, "log file", created);
    const std::string time = LokaleTijd("%H:%M:%S");
    const std::string today = LokaleTijd("%d-%m-%Y");
    std::string lines;
    const auto line = [&](std::string_view body) {
        lines += time;
        lines += " ! ";
        lines += body;
        lines += "\r\n";
    };
    if (created) line("Created New Log File");
    // A rotated file starts without a date, and a file's lines name only their time: the date
    // line before a day's first line tells every line's date.
    if (created || today != lastDate_) line("Datum " + today);
    line(text);
    // One write per call, so that lines of two processes appending to one file never mix.
    AppendAndClose(fd, lines, fileName_, "log file");
    lastDate_ = today;
}

}  // namespace zr
