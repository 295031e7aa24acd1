/*
 * Raises the process's soft limit on open files and derives from a given limit how many
 * connections may be open.
 */
#include "platform/http/DescriptorLimit.h"

#include <sys/resource.h>

#include "platform/http/Limits.h"

namespace zr::http {

std::size_t DescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return 1024 * 1024;
    }
    return static_cast<std::size_t>(limit.rlim_cur);
}

std::size_t RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    // Read again, so a refused raise reports the limit still in force.
    return DescriptorLimit();
}

std::size_t ConnectionsFor(std::size_t descriptorLimit) {
    // At exactly twice the reserve both formulas give kReservedDescriptors, so the result has no
    // jump there.
    if (descriptorLimit < 2 * kReservedDescriptors) {
        return descriptorLimit / 2 > kMinConnections ? descriptorLimit / 2 : kMinConnections;
    }
    return descriptorLimit - kReservedDescriptors;
}

}  // namespace zr::http
