/*
 * Checks how a request becomes a line of the access log and how that line reaches the file. The
 * first test formats entries with AccessLog::Line, which needs no log object and no file. The
 * second opens an AccessLog on a path in a temporary folder, writes the same entry twice and reads
 * the file back, then repeats the writes on a symbolic link.
 */
#include "platform/http/AccessLog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "TempFolder.h"

namespace zr::http {
namespace {

using namespace std::chrono_literals;

TEST(AccessLog, WritesTheCombinedFormatWithTimeOperationAndForwardedClientEscaped) {
    AccessEntry entry;
    entry.peer = "127.0.0.1";
    entry.requestLine = "POST /soap/IPublicatieZaroService HTTP/1.1";
    entry.status = 200;
    entry.bytes = 1234;
    entry.userAgent = "zeep \"4\"\\\r\n127.0.0.1 - - forged";
    entry.duration = 12ms;
    entry.operation = "zr_getpublicatie_lijst";
    entry.forwardedFor = "2001:db8::7 x";
    const std::string line = AccessLog::Line(entry, std::chrono::system_clock::now());
    // A regular expression, because the time stamp differs per run; the rest is fixed text. A
    // quote must come out as \" and a backslash as \\, while CR and LF become \x0D and \x0A, so
    // the "forged" text in the user agent cannot start a line of its own.
    const std::regex format(
        "127\\.0\\.0\\.1 - - \\[\\d\\d/[A-Z][a-z]{2}/\\d{4}:\\d\\d:\\d\\d:\\d\\d [+-]\\d{4}\\] "
        "\"POST /soap/IPublicatieZaroService HTTP/1\\.1\" 200 1234 \"-\" "
        "\"zeep \\\\\"4\\\\\"\\\\\\\\\\\\x0D\\\\x0A127\\.0\\.0\\.1 - - forged\" 12 "
        "zr_getpublicatie_lijst 2001:db8::7\\\\x20x\n");
    EXPECT_TRUE(std::regex_match(line, format)) << line;

    // With only a peer and a status set, the empty texts are written as "-" and the two numbers as
    // 0, so the line keeps its number of fields.
    AccessEntry unread;
    unread.peer = "::1";
    unread.status = 400;
    const std::string refused = AccessLog::Line(unread, std::chrono::system_clock::now());
    EXPECT_NE(refused.find("] \"-\" 400 0 \"-\" \"-\" 0 - -\n"), std::string::npos) << refused;
}

TEST(AccessLog, AppendsLineByLineAndNeverThroughALink) {
    test::TempFolder folder;
    const auto file = folder.Path() / "access.log";
    AccessLog log(file.string());
    AccessEntry entry;
    entry.status = 200;
    log.Write(entry);
    log.Write(entry);
    // The log object is still alive here, so both lines must have reached the file without waiting
    // for its destructor.
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);

    // The target does not exist. Opening the link in the ordinary way would create it, so its
    // absence afterwards shows that nothing was written through the link.
    const auto link = folder.Path() / "link.log";
    std::filesystem::create_symlink(folder.Path() / "target", link);
    testing::internal::CaptureStderr();
    AccessLog planted(link.string());
    planted.Write(entry);
    planted.Write(entry);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "target"));
    // The first and the last find agree when the message occurs once or not at all; the next check
    // rules out the second. Two writes thus give one message.
    EXPECT_EQ(told.find("symbolic link"), told.rfind("symbolic link")) << told;
    EXPECT_NE(told.find("symbolic link"), std::string::npos) << told;
}

}  // namespace
}  // namespace zr::http
