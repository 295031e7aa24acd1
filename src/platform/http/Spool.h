#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "platform/http/RequestBody.h"

namespace zr::http {

// A piece of a streamed answer as it goes on the wire: the body framed by what the answer's
// framing puts before it (the status line and headers, a chunk's size) and after it.
struct FramedPiece {
    std::string head;
    std::string body;
    std::string tail;

    std::size_t Size() const { return head.size() + body.size() + tail.size(); }
};

// The folder that spool files are made in, held open from the start, so that a folder renamed
// or replaced by a link later is not followed.
class SpoolFolder {
  public:
    // Opens folder and makes (and drops) one spool file in it; throws std::runtime_error naming
    // the folder and the system's reason when it is no folder, is a symbolic link, or takes no
    // file.
    explicit SpoolFolder(const std::filesystem::path& folder);
    SpoolFolder(const SpoolFolder&) = delete;
    SpoolFolder& operator=(const SpoolFolder&) = delete;
    ~SpoolFolder();

    const std::filesystem::path& Path() const { return path_; }
    // A new file, read-write for this user only (0600) and without a name: O_TMPFILE, or where
    // the file system lacks it a name made with O_EXCL and removed at once. -1 when it fails
    // (errno set).
    int OpenFile() const;

  private:
    std::filesystem::path path_;
    int fd_;
};

// $TMPDIR when it is set, else /var/tmp, the folder for large temporary files (/tmp is often
// kept in memory).
std::filesystem::path DefaultSpoolFolder();

// What the spools of one server may hold together, in memory and on disk. Thread-safe.
class SpoolBudget {
  public:
    struct Bounds {
        std::size_t answerMemory;
        std::size_t memory;
        std::size_t disk;
        std::size_t diskReserve;
    };
    // folder: none keeps spools in memory only.
    SpoolBudget(Bounds bounds, std::unique_ptr<SpoolFolder> folder);

    const Bounds& Limits() const { return bounds_; }
    const SpoolFolder* Folder() const { return folder_.get(); }
    std::size_t MemoryUsed() const { return memory_.Used(); }
    std::size_t DiskUsed() const { return disk_.Used(); }
    // Force takes memory beyond the bound: the one piece an answer streamed directly holds.
    BodyBudget& Memory() { return memory_; }
    BodyBudget& Disk() { return disk_; }

  private:
    const Bounds bounds_;
    const std::unique_ptr<SpoolFolder> folder_;
    BodyBudget memory_;
    BodyBudget disk_;
};

// The bytes of one answer between the request thread that writes them and the connection that
// sends them, in their order: in memory up to the answer's and the server's bounds, then in an
// unlinked file of the budget's folder within the disk bounds. When neither has room the writer
// waits until what it wrote before is on its way, as an answer streamed directly does.
// One writer thread and one reading thread; thread-safe between them.
class Spool {
  public:
    explicit Spool(SpoolBudget& budget);
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;
    // Gives back what it holds and closes its file.
    ~Spool();

    // Takes piece's bytes. False, taking nothing, when the reader has abandoned the spool or,
    // streaming directly, the bytes before did not go out within waitLimit.
    bool Push(std::shared_ptr<FramedPiece> piece, std::chrono::steady_clock::duration waitLimit);
    // The next bytes to send, nullptr when none is held now. The piece stays charged to the
    // budget until the next call or Abandon. Throws std::runtime_error when the file cannot be
    // read.
    std::shared_ptr<const FramedPiece> Next();
    // The reader is gone: drops what is held, and a waiting or later Push fails.
    void Abandon();

    // Bytes held now (in memory and in the file, unsent).
    std::size_t Held() const;
    // Bytes held in the file now.
    std::size_t InFile() const;

  private:
    struct Entry {
        std::shared_ptr<FramedPiece> piece;  // none: the next bytes of the file
        std::size_t bytes = 0;
        bool charged = false;  // counted in the budget's memory
    };
    bool ToFileLocked(const FramedPiece& piece);
    void ReleaseSentLocked();
    void DropLocked();

    SpoolBudget& budget_;
    mutable std::mutex mutex_;
    std::condition_variable drained_;
    std::deque<Entry> entries_;
    std::size_t memory_ = 0;  // unsent bytes in memory
    int fd_ = -1;
    bool fileFailed_ = false;
    std::size_t written_ = 0;  // the file's length; its bytes from read_ on are unsent
    std::size_t read_ = 0;
    std::size_t sentCharge_ = 0;  // the memory of the piece Next returned last
    bool abandoned_ = false;
};

}  // namespace zr::http
