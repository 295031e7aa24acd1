#include "infrastructure/Logfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <utility>

namespace zr {
namespace {

std::runtime_error WriteError(const std::string& fileName, const std::string& why) {
    return std::runtime_error("cannot write log file " + fileName + ": " + why);
}

std::runtime_error WriteError(const std::string& fileName, int error) {
    if (error == ELOOP) {
        return WriteError(fileName, "it is a symbolic link, which the log never follows");
    }
    return WriteError(fileName, std::strerror(error));
}

// Closes the descriptor when the scope ends, also on a throw.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

}  // namespace

std::string LokaleTijd(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[64];
    const std::size_t length = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, length);
}

int OpenLogFile(const std::string& fileName, bool& created) {
    // O_NOFOLLOW: a link planted in the log folder must not point the service's writes
    // elsewhere. O_NONBLOCK: a FIFO planted there must not hang the open; it is refused below.
    constexpr int kFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    int fd = ::open(fileName.c_str(), kFlags | O_CREAT | O_EXCL, kLogFileMode);
    created = fd >= 0;
    if (fd < 0 && errno == EEXIST) {
        fd = ::open(fileName.c_str(), kFlags);
    }
    if (fd < 0) throw WriteError(fileName, errno);
    Descriptor file(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0) throw WriteError(fileName, errno);
    if (!S_ISREG(status.st_mode)) throw WriteError(fileName, "it is not a regular file");
    return file.Release();
}

void WriteAll(int fd, std::string_view bytes, const std::string& fileName) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw WriteError(fileName, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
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
    Descriptor file(OpenLogFile(fileName_, created));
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
    WriteAll(file.Get(), lines, fileName_);
    lastDate_ = today;
    if (::close(file.Release()) != 0) throw WriteError(fileName_, errno);
}

}  // namespace zr
