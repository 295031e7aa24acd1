#pragma once

#include <cstddef>

namespace zr::soap {

// Bounds on what a client's request may hold; past one the request is refused with a fault.
inline constexpr std::size_t kMaxRequestBytes = 1024 * 1024;
inline constexpr std::size_t kMaxElementDepth = 32;
inline constexpr std::size_t kMaxParameters = 32;

}  // namespace zr::soap
