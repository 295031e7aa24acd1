#pragma once

#include <chrono>
#include <cstddef>

namespace zr::http {

// Every bound on what a client controls lives here, so that an operator finds them in one place.
inline constexpr int kRequestThreads = 25;
// Requests the library calls heavy (the list) hold at most this many request threads; further
// ones wait in the queue, so that the rest stay free for the quick calls.
inline constexpr int kHeavyThreads = 20;
// Of those, the open-data view's heavy calls (items, feed), which anyone may make, hold at most
// this many: each reads a whole period, so this bounds their memory together, and the web site's
// lists always find the other heavy threads. Further ones wait in the queue.
inline constexpr int kHeavyOpenThreads = 6;
inline constexpr int kIoThreads = 2;
inline constexpr std::size_t kQueueBound = 256;
inline constexpr std::size_t kBodyLimit = 1024 * 1024;
inline constexpr std::size_t kHeaderLimit = 16 * 1024;
// All request bodies being read at one time hold at most this many bytes received; a body that
// does not fit is answered 503 with the busy text. A declared Content-Length reserves nothing.
inline constexpr std::size_t kBodyBudget = 64 * 1024 * 1024;
// Connections are bounded by the file-descriptor limit (the host raises its soft limit to the
// hard one) less these, kept for log files, database connections and libraries. A connection
// that is only being read costs a socket and a small buffer, never a request thread; when none
// is left, the one that has waited longest for a request header is closed for a new one.
inline constexpr std::size_t kReservedDescriptors = 256;
// The bound when the limit leaves less than twice the reserve.
inline constexpr std::size_t kMinConnections = 64;
// Past kMaxConnections this many more are answered busy before they close; the rest are closed
// at once, which a client may see as a reset.
inline constexpr std::size_t kRefusingConnections = 64;
// A request's header must arrive within this time from its first byte (and a new connection's
// first byte within this time of the connect), so that a slow sender cannot hold a connection.
inline constexpr std::chrono::seconds kHeaderTimeout{10};
// Its body must arrive within this time after the header.
inline constexpr std::chrono::seconds kReadTimeout{30};
// A kept-alive connection that sends nothing for this long is closed.
inline constexpr std::chrono::seconds kIdleTimeout{15};
inline constexpr std::chrono::seconds kWriteTimeout{30};
// After an error answer the rest of the request is read and dropped for this long, so that the
// client sees the answer instead of a connection reset.
inline constexpr std::chrono::seconds kLingerTimeout{2};
inline constexpr std::size_t kLingerBytes = 4 * 1024 * 1024;
// A streamed answer is produced at the service's pace into a spool and sent at the client's, so
// that its request thread and database connection are free once it is written. An answer keeps
// up to this many unsent bytes in memory; more go to an unlinked file in the spool folder.
inline constexpr std::size_t kSpoolAnswerMemory = 1024 * 1024;
// The unsent bytes in memory of all answers together.
inline constexpr std::size_t kSpoolMemory = 64 * 1024 * 1024;
// The bytes of all spool files together; past it, and below kSpoolDiskReserve of free space in
// the folder, an answer is streamed directly again: its request thread waits for the client.
inline constexpr std::size_t kSpoolDisk = std::size_t{4} * 1024 * 1024 * 1024;
inline constexpr std::size_t kSpoolDiskReserve = std::size_t{1024} * 1024 * 1024;
// A client that takes a streamed answer slower than this many bytes a second, measured over
// kSlowReadWindow while the server has bytes for it, is cut off.
inline constexpr std::size_t kSlowReadRate = 4 * 1024;
inline constexpr std::chrono::seconds kSlowReadWindow{30};
// Heavy open-data calls at once (running, queued or being sent) from one client address: the
// forwarded one behind a proxy of TrustedProxies, else the connection's peer. One more is
// answered 429. SOAP calls come from the municipality's web site and have no such bound.
inline constexpr int kHeavyPerClient = 4;
// How long a stop waits for the calls in progress before it gives up on them.
inline constexpr std::chrono::seconds kStopTimeout{30};
// The longest line --encrypt accepts on standard input.
inline constexpr std::size_t kEncryptInputLimit = 4096;

inline constexpr const char* kServerName = "koltserver";
// The answer to a request that finds no room, from the host or from a library's pool alike.
inline constexpr const char* kBusyText =
    "Maximum number of concurrent connections exceeded.  Please try again later";

// The bounds one server runs with; the defaults are the constants above, tests shorten the times.
struct ServerLimits {
    int requestThreads = kRequestThreads;
    int heavyThreads = kHeavyThreads;
    int heavyOpenThreads = kHeavyOpenThreads;
    int ioThreads = kIoThreads;
    std::size_t queueBound = kQueueBound;
    std::size_t bodyLimit = kBodyLimit;
    std::size_t headerLimit = kHeaderLimit;
    std::size_t bodyBudget = kBodyBudget;
    // 0: from the file-descriptor limit in force when the server starts.
    std::size_t maxConnections = 0;
    std::size_t refusingConnections = kRefusingConnections;
    std::chrono::steady_clock::duration headerTimeout = kHeaderTimeout;
    std::chrono::steady_clock::duration readTimeout = kReadTimeout;
    std::chrono::steady_clock::duration idleTimeout = kIdleTimeout;
    std::chrono::steady_clock::duration writeTimeout = kWriteTimeout;
    std::chrono::steady_clock::duration lingerTimeout = kLingerTimeout;
    std::size_t lingerBytes = kLingerBytes;
    std::size_t spoolAnswerMemory = kSpoolAnswerMemory;
    std::size_t spoolMemory = kSpoolMemory;
    std::size_t spoolDisk = kSpoolDisk;
    std::size_t spoolDiskReserve = kSpoolDiskReserve;
    std::size_t slowReadRate = kSlowReadRate;
    std::chrono::steady_clock::duration slowReadWindow = kSlowReadWindow;
    int heavyPerClient = kHeavyPerClient;
};

}  // namespace zr::http
