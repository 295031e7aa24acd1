#pragma once

#include <chrono>
#include <cstddef>

namespace zr::http {

// Every bound on what a client controls lives here, so that an operator finds them in one place.
inline constexpr int kRequestThreads = 25;
// Requests the library calls heavy (the list) hold at most this many request threads; further
// ones wait in the queue, so that the rest stay free for the quick calls.
inline constexpr int kHeavyThreads = 20;
inline constexpr int kIoThreads = 2;
inline constexpr std::size_t kQueueBound = 256;
inline constexpr std::size_t kBodyLimit = 1024 * 1024;
inline constexpr std::size_t kHeaderLimit = 16 * 1024;
// Each connection may hold a body up to kBodyLimit while it is read, so this also bounds memory.
inline constexpr std::size_t kMaxConnections = 512;
// Past kMaxConnections this many more are answered busy before they close; the rest are closed
// at once, which a client may see as a reset.
inline constexpr std::size_t kRefusingConnections = 64;
// A whole request, from its first byte to its last, must arrive within this time.
inline constexpr std::chrono::seconds kReadTimeout{30};
// A kept-alive connection that sends nothing for this long is closed.
inline constexpr std::chrono::seconds kIdleTimeout{15};
inline constexpr std::chrono::seconds kWriteTimeout{30};
// After an error answer the rest of the request is read and dropped for this long, so that the
// client sees the answer instead of a connection reset.
inline constexpr std::chrono::seconds kLingerTimeout{2};
inline constexpr std::size_t kLingerBytes = 4 * 1024 * 1024;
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
    int ioThreads = kIoThreads;
    std::size_t queueBound = kQueueBound;
    std::size_t bodyLimit = kBodyLimit;
    std::size_t headerLimit = kHeaderLimit;
    std::size_t maxConnections = kMaxConnections;
    std::size_t refusingConnections = kRefusingConnections;
    std::chrono::steady_clock::duration readTimeout = kReadTimeout;
    std::chrono::steady_clock::duration idleTimeout = kIdleTimeout;
    std::chrono::steady_clock::duration writeTimeout = kWriteTimeout;
    std::chrono::steady_clock::duration lingerTimeout = kLingerTimeout;
    std::size_t lingerBytes = kLingerBytes;
};

}  // namespace zr::http
