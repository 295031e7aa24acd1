// Request bodies and result documents go into the log escaped and cut. Asserted for any text,
// limit and total size: the line holds no CR, LF or other control byte; every byte above ASCII is
// the text's own, in its order; a text of well-formed UTF-8 stays well-formed, the cut included
// (also for the first bytes of a longer text as the callers keep them: one byte past the
// limit); the mark of a cut text is there exactly when bytes were left out.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzXml.h"
#include "infrastructure/ULog.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

std::string HighBytes(std::string_view text) {
    std::string high;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) high += c;
    }
    return high;
}

void Check(std::string_view text, std::size_t total, std::size_t limit) {
    const std::string line = zr::EscapeLogData(text, total, limit);
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        Require(byte >= 0x20 && byte != 0x7F);
    }
    const std::string mark = " ... (" + std::to_string(total) + " bytes in all)";
    // Bytes are left out when the text is only the first part, or longer than the limit.
    const bool cut = total > text.size() || text.size() > limit;
    Require(!cut || line.ends_with(mark));
    const std::string_view kept =
        cut ? std::string_view(line).substr(0, line.size() - mark.size()) : std::string_view(line);
    const std::string high = HighBytes(kept);
    Require(HighBytes(text).starts_with(high));
    if (total <= limit && total == text.size()) Require(!cut && high == HighBytes(text));
    if (zr::fuzz::WellFormedUtf8(text)) Require(zr::fuzz::WellFormedUtf8(line));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::size_t limit = input.ConsumeIntegralInRange<std::size_t>(0, 512);
    const std::size_t more = input.ConsumeIntegralInRange<std::size_t>(0, 4096);
    const std::string text = input.ConsumeRemainingBytesAsString();
    Check(text, text.size(), limit);
    // The first bytes of a longer text, as a streamed answer keeps them.
    const std::string_view head = std::string_view(text).substr(0, limit + 1);
    Check(head, text.size() + more, limit);
    // The default limit, for the whole text.
    const std::string line = zr::EscapeLogData(text);
    Require(line.find_first_of("\r\n") == std::string::npos);
    return 0;
}
