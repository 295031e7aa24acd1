/*
 * Turns each answered request into one line of text and appends it to the log file. Write has Line
 * format the text before it takes the mutex, so request threads wait for each other only during
 * the file work and the error bookkeeping. A failure to open or append ends here, on standard
 * error.
 */
#include "platform/http/AccessLog.h"

#include <time.h>

#include <cstdio>
#include <exception>

#include "platform/text/AppendFile.h"

namespace zr::http {

namespace {

// A request text inside a quoted field: control characters, quotes and backslashes escaped, as
// web servers write them; an empty text as "-".
void AppendField(std::string& out, std::string_view text, bool quoted) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    if (quoted) out += '"';
    if (text.empty()) out += '-';
    for (const char ch : text) {
        // Unsigned, as bytes from 0x80 up (UTF-8 text) could otherwise be negative and pass for
        // control characters; they are copied unchanged.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F || (!quoted && c == ' ')) {
            // A line feed, 0x0A, becomes \x0A: the high four bits pick '0', the low four 'A'.
            // Unquoted fields escape spaces too, since a space there would end the field.
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += ch;
        }
    }
    if (quoted) out += '"';
}

}  // namespace

std::string AccessLog::Line(const AccessEntry& entry, std::chrono::system_clock::time_point when) {
    const time_t seconds = std::chrono::system_clock::to_time_t(when);
    struct tm local {};
    localtime_r(&seconds, &local);
    char stamp[64];
    const std::size_t length = strftime(stamp, sizeof stamp, "[%d/%b/%Y:%H:%M:%S %z]", &local);
    std::string line;
    line.reserve(160 + entry.requestLine.size() + entry.userAgent.size());
    AppendField(line, entry.peer, false);
    line += " - - ";
    line.append(stamp, length);
    line += ' ';
    AppendField(line, entry.requestLine, true);
    line += ' ' + std::to_string(entry.status) + ' ' + std::to_string(entry.bytes) + ' ';
    AppendField(line, entry.referer, true);
    line += ' ';
    AppendField(line, entry.userAgent, true);
    line += ' ' + std::to_string(entry.duration.count()) + ' ';
    AppendField(line, entry.operation, false);
    line += ' ';
    AppendField(line, entry.forwardedFor, false);
    line += '\n';
    return line;
}

void AccessLog::Write(const AccessEntry& entry) {
    const std::string line = Line(entry, std::chrono::system_clock::now());
    const std::lock_guard lock(mutex_);
    try {
        bool created = false;
        AppendAndClose(OpenAppendFile(fileName_, "access log", created), line, fileName_,
                       "access log");
        // A success forgets the last failure, so the same message is printed again if the trouble
        // returns after it.
        reported_.clear();
    } catch (const std::exception& e) {
        if (reported_ != e.what()) {
            reported_ = e.what();
            std::fprintf(stderr, "koltserver: %s; requests are answered without it\n", e.what());
        }
    }
}

}  // namespace zr::http
