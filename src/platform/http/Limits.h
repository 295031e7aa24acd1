#pragma once

#include <chrono>
#include <cstddef>

namespace zr::http {

// Every bound on what a client controls lives here, so that an operator finds them in one place.
inline constexpr int kRequestThreads = 25;
inline constexpr int kIoThreads = 2;
inline constexpr std::size_t kQueueBound = 256;
inline constexpr std::size_t kBodyLimit = 1024 * 1024;
inline constexpr std::size_t kHeaderLimit = 16 * 1024;
inline constexpr std::size_t kMaxConnections = 2048;
inline constexpr std::chrono::seconds kReadTimeout{15};
inline constexpr std::chrono::seconds kIdleTimeout{30};
inline constexpr std::chrono::seconds kWriteTimeout{30};
// After an error answer the rest of the request is read and dropped for this long, so that the
// client sees the answer instead of a connection reset.
inline constexpr std::chrono::seconds kLingerTimeout{2};
inline constexpr std::chrono::seconds kStopTimeout{30};

inline constexpr const char* kServerName = "koltserver";
inline constexpr const char* kBusyText =
    "Maximum number of concurrent connections exceeded.  Please try again later";

}  // namespace zr::http
