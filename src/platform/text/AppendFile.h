#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zr {

// A log-like file is created readable by its owner and group only: its lines carry request data.
inline constexpr unsigned kAppendFileMode = 0640;

// Opens fileName for appending: created with kAppendFileMode when missing (created then says so),
// never through a symbolic link (a link planted in the folder must not point the writes
// elsewhere), only a regular file (a FIFO planted there must not hang the open). Returns the
// descriptor; throws std::runtime_error "cannot write <what> <file>: <reason>".
inline int OpenAppendFile(const std::string& fileName, const char* what, bool& created) {
    const auto fail = [&](const std::string& why) {
        return std::runtime_error(std::string("cannot write ") + what + " " + fileName + ": " +
                                  why);
    };
    const auto failErrno = [&](int error) {
        return fail(error == ELOOP ? "it is a symbolic link, which is never followed"
                                   : std::strerror(error));
    };
    constexpr int kFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    int fd = ::open(fileName.c_str(), kFlags | O_CREAT | O_EXCL, kAppendFileMode);
    created = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = ::open(fileName.c_str(), kFlags);
    if (fd < 0) throw failErrno(errno);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = errno;
        ::close(fd);
        throw S_ISREG(status.st_mode) ? failErrno(error) : fail("it is not a regular file");
    }
    return fd;
}

// Appends all of bytes in one write where the system allows, and closes fd; throws as above.
inline void AppendAndClose(int fd, std::string_view bytes, const std::string& fileName,
                           const char* what) {
    int error = 0;
    while (!bytes.empty() && error == 0) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno != EINTR) error = errno;
        } else {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        throw std::runtime_error(std::string("cannot write ") + what + " " + fileName + ": " +
                                 std::strerror(error));
    }
}

}  // namespace zr
