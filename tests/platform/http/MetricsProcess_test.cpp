/*
 * Checks how the figures of a process are gathered from the text files under /proc. The two
 * parsers are first fed literal texts, good and broken; then ReadProcessFigures runs on a folder
 * built to look like /proc/<pid>, and last on the running test itself. StatLine supplies the same
 * known numbers to the parser test and the folder test, so the expected values there can be worked
 * out by hand.
 */
#include "platform/http/MetricsProcess.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>

#include "TempFolder.h"

namespace zr::http {
namespace {

// A /proc/<pid>/stat line with utime 150, stime 50, starttime 4200, vsize 8192000, rss 300
// after the given name.
std::string StatLine(const std::string& name) {
    // The numbers go by position: with the pid as field 1, utime is field 14, stime 15, starttime
    // 22, vsize 23 and rss 24. A change here has to keep those places.
    return "4711 (" + name +
           ") S 1 4711 4711 0 -1 4194560 900 0 0 0 150 50 0 0 20 0 27 0 4200 8192000 300 "
           "18446744073709551615 1 1 0 0 0 0 0 4096 0 0 0 0 17 3 0 0 0 0 0\n";
}

// The name "a b) S 9 (c" shows why the fields have to be counted from the last closing
// parenthesis: after the first one, "S 9 (c) S 1" would shift every number. A line that ends
// before the needed fields, or has a letter in one, gives no result at all.
TEST(MetricsProcess, ReadsTheStatLineWhateverTheCommandNameHolds) {
    const struct {
        std::string text;
        bool read;
    } cases[] = {
        {StatLine("koltserver"), true},
        {StatLine("a b) S 9 (c"), true},  // a name may hold blanks and parentheses
        {StatLine(""), true},
        {"4711 (koltserver) S 1 4711 4711 0 -1 4194560 900 0 0 0 150 50", false},  // cut short
        {"4711 koltserver S 1", false},
        {"", false},
        {"4711 (koltserver) S 1 4711 4711 0 -1 4194560 900 0 0 0 x 50 0 0 20 0 27 0 4200 8192000 "
         "300",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto stat = ParseProcStat(c.text);
        ASSERT_EQ(stat.has_value(), c.read);
        if (!stat) continue;
        EXPECT_EQ(stat->userTicks, 150u);
        EXPECT_EQ(stat->systemTicks, 50u);
        EXPECT_EQ(stat->startTicks, 4200u);
        EXPECT_EQ(stat->virtualBytes, 8192000u);
        EXPECT_EQ(stat->residentPages, 300u);
    }
}

TEST(MetricsProcess, TakesTheBootTimeFromItsLine) {
    EXPECT_EQ(ParseBootTime("cpu  1 2 3\nintr 5 6\nbtime 1767225600\nprocesses 9\n"), 1767225600u);
    // A line that only begins with the same letters must not match.
    EXPECT_EQ(ParseBootTime("cpu  1 2 3\nbtimex 5\n"), std::nullopt);
    EXPECT_EQ(ParseBootTime(""), std::nullopt);
}

TEST(MetricsProcess, FiguresFromAProcFolder) {
    test::TempFolder proc;
    proc.Write("stat", StatLine("koltserver"));
    proc.Write("limits",
               "Limit                     Soft Limit           Hard Limit           Units\n"
               "Max cpu time              unlimited            unlimited            seconds\n"
               "Max open files            1024                 524288               files\n");
    for (const char* fd : {"fd/0", "fd/1", "fd/2"}) proc.Write(fd);
    const auto stat = proc.Write("procstat", "cpu 1 2\nbtime 1767225600\n");

    // Ticks per second differ by system, so they are asked for. At 100, the 150 + 50 ticks make 2
    // seconds of processor time, and 4200 ticks put the start 42 seconds after boot.
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    const ProcessFigures figures = ReadProcessFigures(proc.Path(), stat);
    EXPECT_EQ(figures.cpuSeconds, 200 / ticks);
    EXPECT_EQ(figures.virtualBytes, 8192000);
    EXPECT_EQ(figures.residentBytes, 300.0 * static_cast<double>(sysconf(_SC_PAGESIZE)));
    EXPECT_EQ(figures.startTimeSeconds, 1767225600 + 4200 / ticks);
    EXPECT_EQ(figures.openFds, 3);
    // The soft limit, not the hard one of 524288.
    EXPECT_EQ(figures.maxFds, 1024);

    // Without the files, no figures, and no exception.
    const ProcessFigures none = ReadProcessFigures(proc.Path() / "gone", proc.Path() / "gone");
    // Tests whether the values are present, so a figure of 0 would fail here too.
    EXPECT_FALSE(none.cpuSeconds || none.residentBytes || none.virtualBytes ||
                 none.startTimeSeconds || none.openFds || none.maxFds);
}

TEST(MetricsProcess, FiguresOfThisProcess) {
    const ProcessFigures figures = ReadProcessFigures();
    ASSERT_TRUE(figures.residentBytes && figures.virtualBytes && figures.startTimeSeconds &&
                figures.openFds && figures.maxFds && figures.cpuSeconds);
    EXPECT_GT(*figures.residentBytes, 0);
    EXPECT_GE(*figures.virtualBytes, *figures.residentBytes);
    // Counts on standard input, output and error being open.
    EXPECT_GE(*figures.openFds, 3);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_cur != RLIM_INFINITY) {
        EXPECT_EQ(*figures.maxFds, static_cast<double>(limit.rlim_cur));
    }
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Started before now, and not before this test binary could have: within a day.
    EXPECT_LE(*figures.startTimeSeconds, now + 1);
    EXPECT_GT(*figures.startTimeSeconds, now - 86400);
}

}  // namespace
}  // namespace zr::http
