/*
 * Reads the process's figures from the proc file system. ReadProcessFigures goes through the
 * process's stat file, the boot time, the open descriptors and the limits, and fills in what each
 * yields. The parsers work on text alone and return an empty optional for what they cannot read,
 * so one bad source does not cost the figures of the others. Only the start time needs two files,
 * as the process's stat counts it from boot.
 */
#include "platform/http/MetricsProcess.h"

#include <unistd.h>

#include <array>
#include <charconv>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

namespace zr::http {

namespace {

// The files read here are a line or a few hundred; more is no file of the kind expected.
constexpr std::size_t kMaxFileBytes = 64 * 1024;

// Reads up to the bound in one go, without asking for the size, which proc files give as 0.
// Reaching the end early sets the stream's fail bit, but gcount still holds the bytes read. A
// longer file is cut, not refused.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(kMaxFileBytes, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// Takes the next field off the front of rest: " 12 7" gives "12" and leaves " 7". An empty result
// means that no field is left.
std::string_view NextField(std::string_view& rest) {
    const auto begin = rest.find_first_not_of(" \t\n");
    if (begin == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(begin);
    const auto end = rest.find_first_of(" \t\n");
    const std::string_view field = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    return field;
}

std::optional<std::uint64_t> Unsigned(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits, so "unlimited", "-1" and "12x" all give an empty result.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// The soft limit of "Max open files" in /proc/<pid>/limits; empty for "unlimited" or none.
std::optional<std::uint64_t> ParseMaxOpenFiles(std::string_view text) {
    constexpr std::string_view kName = "Max open files";
    const auto at = text.find(kName);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(at + kName.size());
    // The soft limit is the first column after the name: "Max open files 1024 4096 files" gives
    // 1024.
    return Unsigned(NextField(rest));
}

std::optional<double> OpenDescriptors(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::directory_iterator entry(folder, ec);
    if (ec) return std::nullopt;
    // The iterator's own descriptor counts too, as in Prometheus's own collector.
    double count = 0;
    for (const std::filesystem::directory_iterator end; entry != end; entry.increment(ec)) {
        if (ec) return std::nullopt;
        ++count;
    }
    return count;
}

}  // namespace

std::optional<ProcStat> ParseProcStat(std::string_view text) {
    const auto close = text.rfind(')');
    // Without a '(' find gives npos, which is greater than close, so that text is refused too.
    if (close == std::string_view::npos || text.find('(') > close) return std::nullopt;
    std::string_view rest = text.substr(close + 1);
    // The fields wanted, by their number in proc(5); field 3 (the state) follows the name.
    static constexpr std::array<std::pair<int, std::uint64_t ProcStat::*>, 5> kWanted{{
        {14, &ProcStat::userTicks},
        {15, &ProcStat::systemTicks},
        {22, &ProcStat::startTicks},
        {23, &ProcStat::virtualBytes},
        {24, &ProcStat::residentPages},
    }};
    ProcStat stat;
    int field = 3;
    for (const auto& [number, member] : kWanted) {
        std::string_view value;
        // The field number carries over between rounds: the first reads fields 3 to 14, the next
        // only 15, the third 16 to 22. kWanted must therefore stay in ascending order; a number
        // already passed would leave value empty and fail the parse.
        for (; field <= number; ++field) {
            value = NextField(rest);
            if (value.empty()) return std::nullopt;
        }
        const auto parsed = Unsigned(value);
        if (!parsed) return std::nullopt;
        stat.*member = *parsed;
    }
    return stat;
}

std::optional<std::uint64_t> ParseBootTime(std::string_view text) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (NextField(line) == "btime") return Unsigned(NextField(line));
    }
    return std::nullopt;
}

ProcessFigures ReadProcessFigures(const std::filesystem::path& proc,
                                  const std::filesystem::path& procStat) {
    ProcessFigures figures;
    // figures lives outside the try, so what was read before an exception is still returned.
    try {
        const long ticks = sysconf(_SC_CLK_TCK);
        const long page = sysconf(_SC_PAGESIZE);
        const auto statText = ReadSmallFile(proc / "stat");
        if (const auto stat = statText ? ParseProcStat(*statText) : std::nullopt) {
            if (ticks > 0) {
                figures.cpuSeconds =
                    static_cast<double>(stat->userTicks + stat->systemTicks) / ticks;
            }
            figures.virtualBytes = static_cast<double>(stat->virtualBytes);
            if (page > 0) figures.residentBytes = static_cast<double>(stat->residentPages) * page;
            // /proc/stat is long on a machine of many processors; btime follows its CPU lines.
            std::ifstream in(procStat);
            std::string line;
            // Read line by line, since ReadSmallFile could cut the text before btime; the line
            // bound ends the search in a file without one.
            for (int lines = 0; ticks > 0 && lines < 4096 && std::getline(in, line); ++lines) {
                if (const auto boot = ParseBootTime(line)) {
                    // A boot time of 1700000000 and 12345 start ticks at 100 a second give
                    // 1700000123.45.
                    figures.startTimeSeconds =
                        static_cast<double>(*boot) + static_cast<double>(stat->startTicks) / ticks;
                    break;
                }
            }
        }
        figures.openFds = OpenDescriptors(proc / "fd");
        if (const auto limits = ReadSmallFile(proc / "limits")) {
            if (const auto soft = ParseMaxOpenFiles(*limits)) {
                figures.maxFds = static_cast<double>(*soft);
            }
        }
    } catch (...) {
        // A scrape without process figures is still a scrape.
    }
    return figures;
}

}  // namespace zr::http
