/*
 * Holds the framed pieces of one answer between its writer and the connection that sends them.
 * Push tries memory first, then a temporary file, and at last waits for the queue to empty; Next
 * hands the bytes out in the order they came, whichever place they were kept in. entries_ records
 * that order, while the budget is charged for what is held and given back as it leaves. Abandon
 * drops everything and wakes a waiting Push.
 */
#include "platform/http/Spool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <system_error>

namespace zr::http {

namespace {

// A file piece read back is at most this long: one chunk as the answer's writer cuts them.
constexpr std::size_t kFileRead = 64 * 1024;
// Names tried when the file system makes no unnamed files.
constexpr int kNameAttempts = 16;

std::string SystemReason(int error) {
    return std::generic_category().message(error);
}

// Writes the whole of count buffers at offset; false (errno set) when the file takes less.
bool WriteAllAt(int fd, std::array<iovec, 3> parts, std::size_t offset) {
    std::size_t first = 0;
    while (first < parts.size()) {
        // Head, body or tail may be empty. Skipping them keeps a write of zero bytes from being
        // taken for a full disk below.
        if (parts[first].iov_len == 0) {
            ++first;
            continue;
        }
        const ssize_t wrote =
            ::pwritev(fd, parts.data() + first, static_cast<int>(parts.size() - first),
                      static_cast<off_t>(offset));
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (wrote == 0) {
            errno = ENOSPC;
            return false;
        }
        auto left = static_cast<std::size_t>(wrote);
        offset += left;
        // Moves past what a short write took: with parts of 5, 100 and 2 bytes and 45 written, the
        // first is used up and the second goes on 40 bytes in, with 60 left.
        while (left > 0 && first < parts.size()) {
            const std::size_t taken = std::min(left, parts[first].iov_len);
            parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + taken;
            parts[first].iov_len -= taken;
            left -= taken;
            if (parts[first].iov_len == 0) ++first;
        }
    }
    return true;
}

}  // namespace

// The folder is opened only as a base for openat. The probe file makes an unusable folder show at
// construction and not in the middle of an answer.
SpoolFolder::SpoolFolder(const std::filesystem::path& folder)
    : path_(folder), fd_(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) {
    if (fd_ < 0) {
        const int reason = errno;
        throw std::runtime_error("cannot use " + folder.string() + " for spool files: " +
                                 (reason == ELOOP || reason == ENOTDIR
                                      ? std::string("it is no folder (a link is not followed)")
                                      : SystemReason(reason)));
    }
    const int probe = OpenFile();
    if (probe < 0) {
        // errno is saved before close can change it, and fd_ is closed by hand because the
        // destructor does not run after a throw.
        const int reason = errno;
        ::close(fd_);
        throw std::runtime_error("cannot make a spool file in " + folder.string() + ": " +
                                 SystemReason(reason));
    }
    ::close(probe);
}

SpoolFolder::~SpoolFolder() {
    ::close(fd_);
}

int SpoolFolder::OpenFile() const {
    // A file made with O_TMPFILE has no name, and its space is freed with its last descriptor.
    // Only errors that can mean the flag is not supported lead on to named files; any other is the
    // caller's, with errno still set.
    const int unnamed = ::openat(fd_, ".", O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (unnamed >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
        return unnamed;
    }
    std::random_device random;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name =
            ".koltserver-spool-" + std::to_string(random()) + "-" + std::to_string(random());
        const int named =
            ::openat(fd_, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
        // The open descriptor keeps the file usable after its name is removed.
        if (named >= 0) {
            ::unlinkat(fd_, name.c_str(), 0);
            return named;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

std::filesystem::path DefaultSpoolFolder() {
    const char* variable = std::getenv("TMPDIR");
    return variable != nullptr && *variable != '\0' ? std::filesystem::path(variable)
                                                    : std::filesystem::path("/var/tmp");
}

SpoolBudget::SpoolBudget(Bounds bounds, std::unique_ptr<SpoolFolder> folder)
    : bounds_(bounds), folder_(std::move(folder)), memory_(bounds.memory), disk_(bounds.disk) {}

Spool::Spool(SpoolBudget& budget) : budget_(budget) {}

Spool::~Spool() {
    const std::lock_guard lock(mutex_);
    DropLocked();
    if (fd_ >= 0) ::close(fd_);
}

bool Spool::Push(std::shared_ptr<FramedPiece> piece,
                 std::chrono::steady_clock::duration waitLimit) {
    const std::size_t bytes = piece->Size();
    if (bytes == 0) return true;
    std::unique_lock lock(mutex_);
    if (abandoned_) return false;
    const auto& bounds = budget_.Limits();
    // TryTake comes last because it charges the budget: with an answerMemory of 100, 80 held and a
    // piece of 30, the first test fails and nothing is charged.
    if (memory_ + bytes <= bounds.answerMemory && budget_.Memory().TryTake(bytes)) {
        memory_ += bytes;
        entries_.push_back(Entry{std::move(piece), bytes, true});
        return true;
    }
    if (ToFileLocked(*piece)) return true;
    // No room: streamed directly, one piece behind the one on its way, as without a spool.
    if (!drained_.wait_for(lock, waitLimit, [this] { return entries_.empty() || abandoned_; }) ||
        abandoned_) {
        return false;
    }
    // Accepted past the bounds that refused it above, since the queue is empty now; otherwise an
    // answer could not go on while others use up the budget.
    budget_.Memory().Force(bytes);
    memory_ += bytes;
    entries_.push_back(Entry{std::move(piece), bytes, true});
    return true;
}

bool Spool::ToFileLocked(const FramedPiece& piece) {
    const SpoolFolder* folder = budget_.Folder();
    if (folder == nullptr || fileFailed_) return false;
    const std::size_t bytes = piece.Size();
    // Opened at the first need, so an answer that fits in memory has no file.
    if (fd_ < 0) {
        fd_ = folder->OpenFile();
        if (fd_ < 0) {
            fileFailed_ = true;
            return false;
        }
    }
    struct statvfs space {};
    // With a reserve of 1000000 bytes, a piece of 65536 needs 1065536 free. Too little space
    // refuses only this piece; fileFailed_ stays false, so a later one may still use the file.
    if (::fstatvfs(fd_, &space) != 0 ||
        static_cast<unsigned long long>(space.f_bavail) * space.f_frsize <
            static_cast<unsigned long long>(budget_.Limits().diskReserve) + bytes) {
        return false;
    }
    if (!budget_.Disk().TryTake(bytes)) return false;
    const std::array<iovec, 3> parts{
        iovec{const_cast<char*>(piece.head.data()), piece.head.size()},
        iovec{const_cast<char*>(piece.body.data()), piece.body.size()},
        iovec{const_cast<char*>(piece.tail.data()), piece.tail.size()}};
    // On failure written_ has not moved, so the bytes of a partial write are never read back,
    // while earlier pieces in the file remain readable.
    if (!WriteAllAt(fd_, parts, written_)) {
        // A full or failing disk: this answer goes on without its file.
        budget_.Disk().Give(bytes);
        fileFailed_ = true;
        return false;
    }
    written_ += bytes;
    // Pieces next to each other in the file share one entry. Two of 70000 bytes make 140000, which
    // Next reads as 65536, 65536 and 8928; the cuts may fall anywhere because the framing is
    // already among the bytes.
    if (!entries_.empty() && !entries_.back().piece) {
        entries_.back().bytes += bytes;
    } else {
        entries_.push_back(Entry{nullptr, bytes, false});
    }
    return true;
}

std::shared_ptr<const FramedPiece> Spool::Next() {
    const std::lock_guard lock(mutex_);
    // The caller asks for the next piece only after the last one was sent, so that piece's memory
    // charge ends here.
    ReleaseSentLocked();
    if (entries_.empty()) return nullptr;
    Entry& front = entries_.front();
    if (front.piece) {
        std::shared_ptr<FramedPiece> piece = std::move(front.piece);
        memory_ -= front.bytes;
        // The piece leaves the queue but still takes up memory while it is sent, so its charge is
        // kept aside until the next call.
        if (front.charged) sentCharge_ = front.bytes;
        entries_.pop_front();
        if (entries_.empty()) drained_.notify_all();
        return piece;
    }
    auto piece = std::make_shared<FramedPiece>();
    piece->body.resize(std::min(front.bytes, kFileRead));
    std::size_t got = 0;
    while (got < piece->body.size()) {
        const ssize_t n = ::pread(fd_, piece->body.data() + got, piece->body.size() - got,
                                  static_cast<off_t>(read_ + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            throw std::runtime_error("cannot read the spool file: " +
                                     (n < 0 ? SystemReason(errno) : std::string("it ended early")));
        }
        got += static_cast<std::size_t>(n);
    }
    // The positions move only after a full read, so a throw above leaves them as they were.
    read_ += got;
    front.bytes -= got;
    if (front.bytes == 0) entries_.pop_front();
    if (read_ == written_) {
        // Everything written has been read: the file starts again empty, its disk given back.
        if (::ftruncate(fd_, 0) == 0) {
            // If the file cannot be emptied, offsets and charge stay as they are and later pieces
            // are written behind the old ones.
            budget_.Disk().Give(written_);
            written_ = 0;
            read_ = 0;
        }
    }
    if (entries_.empty()) drained_.notify_all();
    return piece;
}

void Spool::Abandon() {
    const std::lock_guard lock(mutex_);
    // Stays set for good, so each later Push is refused, as is one woken from its wait.
    abandoned_ = true;
    DropLocked();
    drained_.notify_all();
}

std::size_t Spool::Held() const {
    const std::lock_guard lock(mutex_);
    // Counts unread bytes only. After 65536 of 140000 file bytes are read, 74464 count here, while
    // the disk charge remains 140000 until the file is emptied.
    return memory_ + (written_ - read_);
}

std::size_t Spool::InFile() const {
    const std::lock_guard lock(mutex_);
    return written_ - read_;
}

void Spool::ReleaseSentLocked() {
    budget_.Memory().Give(sentCharge_);
    sentCharge_ = 0;
}

// Each charge is given back and its counter cleared, so the destructor can run this again after
// Abandon without giving anything back twice.
void Spool::DropLocked() {
    ReleaseSentLocked();
    for (const Entry& entry : entries_) {
        if (entry.charged) budget_.Memory().Give(entry.bytes);
    }
    entries_.clear();
    memory_ = 0;
    budget_.Disk().Give(written_);
    written_ = 0;
    read_ = 0;
    if (fd_ >= 0) {
        // The file's blocks go back at once, not when the connection closes.
        if (::ftruncate(fd_, 0) != 0) fileFailed_ = true;
    }
}

}  // namespace zr::http
