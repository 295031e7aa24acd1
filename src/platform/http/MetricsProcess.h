#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace zr::http {

// The process's own figures, under the names of Prometheus's process collector. A figure that
// could not be read is empty and left out of the exposition.
struct ProcessFigures {
    std::optional<double> cpuSeconds;        // process_cpu_seconds_total: user and system time
    std::optional<double> residentBytes;     // process_resident_memory_bytes
    std::optional<double> virtualBytes;      // process_virtual_memory_bytes
    std::optional<double> startTimeSeconds;  // process_start_time_seconds, since the Unix epoch
    std::optional<double> openFds;           // process_open_fds
    std::optional<double> maxFds;            // process_max_fds: the soft limit
};

// The fields of /proc/<pid>/stat that the figures need, as the kernel writes them.
struct ProcStat {
    std::uint64_t userTicks = 0;      // utime (field 14)
    std::uint64_t systemTicks = 0;    // stime (15)
    std::uint64_t startTicks = 0;     // starttime (22): clock ticks after boot
    std::uint64_t virtualBytes = 0;   // vsize (23)
    std::uint64_t residentPages = 0;  // rss (24)
};

// Reads a /proc/<pid>/stat line; empty when it is not one. The command name in parentheses may
// hold blanks and parentheses itself, so the fields are counted from its last ')'.
std::optional<ProcStat> ParseProcStat(std::string_view text);

// The "btime" of /proc/stat: the boot time in seconds since the Unix epoch; empty without one.
std::optional<std::uint64_t> ParseBootTime(std::string_view text);

// Reads the figures now from `proc` (the process's folder, such as /proc/self) and the boot time
// from `procStat`. Never throws; what cannot be read stays empty.
ProcessFigures ReadProcessFigures(const std::filesystem::path& proc = "/proc/self",
                                  const std::filesystem::path& procStat = "/proc/stat");

}  // namespace zr::http
