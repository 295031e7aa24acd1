#include "infrastructure/Logfiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace zr {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::runtime_error WriteError(const std::string& fileName, int error) {
    return std::runtime_error("cannot write log file " + fileName + ": " + std::strerror(error));
}

}  // namespace

std::string LokaleTijd(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[64];
    const std::size_t length = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, length);
}

void TLogFile::WriteLog(std::string_view text) {
    std::error_code ec;
    if (!std::filesystem::exists(fileName_, ec)) {
        File created(std::fopen(fileName_.c_str(), "ab"));
        if (!created) throw WriteError(fileName_, errno);
        created.reset();
        Append("Created New Log File");
    }
    Append(text);
}

void TLogFile::Append(std::string_view text) {
    std::string line = LokaleTijd("%H:%M:%S");
    line += " ! ";
    line += text;
    line += "\r\n";
    // Opened and closed per line: the file may be moved or deleted at any time in between.
    File file(std::fopen(fileName_.c_str(), "ab"));
    if (!file) throw WriteError(fileName_, errno);
    if (std::fwrite(line.data(), 1, line.size(), file.get()) != line.size()) {
        throw WriteError(fileName_, errno);
    }
    std::FILE* raw = file.release();
    if (std::fclose(raw) != 0) throw WriteError(fileName_, errno);
}

}  // namespace zr
