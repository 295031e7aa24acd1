#pragma once

#include <cstddef>

namespace zr::http {

// Raises the soft limit on open files to the hard one; returns the soft limit in force after.
std::size_t RaiseDescriptorLimit();
// The soft limit on open files in force now.
std::size_t DescriptorLimit();
// How many connections a limit of that many open files leaves room for (see Limits.h).
std::size_t ConnectionsFor(std::size_t descriptorLimit);

}  // namespace zr::http
