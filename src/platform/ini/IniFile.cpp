#include "platform/ini/IniFile.h"

#include <cerrno>
#include <charconv>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "platform/text/AsciiCase.h"

namespace zr::ini {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Takes off one pair at most. The size check keeps a lone quote, which is its own front and back,
// from being cut. Parse trims before calling this, so blanks inside the quotes survive.
std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

}  // namespace

// Reads sign, prefix and digits in that order, so "-0x10" is -16. The whole text must be used up:
// "12a" gives nullopt.
std::optional<long long> ParseIniInteger(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // A bare "0x" is not taken as a prefix: it is read as decimal, stops at the x and is refused
    // below.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // Refuses a lone sign, and a second one as in "+-5" or "0x-5".
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    unsigned long long magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    constexpr unsigned long long kMax = 9'223'372'036'854'775'807ULL;
    // The negative range reaches one further: 9223372036854775808 is accepted only with a minus.
    if (magnitude > kMax + (negative ? 1 : 0)) return std::nullopt;
    // The lowest value is built as -kMax - 1, because its magnitude does not fit a long long.
    if (negative)
        return magnitude == kMax + 1 ? -static_cast<long long>(kMax) - 1
                                     : -static_cast<long long>(magnitude);
    return static_cast<long long>(magnitude);
}

IniFile IniFile::Load(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) throw std::runtime_error("cannot read " + path.string() + ": " + ec.message());
    if (size > kMaxFileSize) {
        throw std::runtime_error("cannot read " + path.string() + ": larger than 1 MiB");
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // The system's reason (a file only its owner may read, most often) tells what to change.
        const int reason = errno;
        throw std::runtime_error(
            "cannot open " + path.string() +
            (reason != 0 ? ": " + std::generic_category().message(reason) : std::string()));
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) throw std::runtime_error("cannot read " + path.string());
    return Parse(text);
}

IniFile IniFile::Parse(std::string_view text) {
    if (text.size() > kMaxFileSize) throw std::runtime_error("INI text larger than 1 MiB");
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    IniFile file;
    Section* current = nullptr;
    int number = 0;
    while (!text.empty()) {
        // CR LF, LF and a lone CR each end one line.
        std::size_t eol = text.find_first_of("\r\n");
        std::string_view line = Trim(text.substr(0, eol));
        if (eol != std::string_view::npos && text[eol] == '\r' && eol + 1 < text.size() &&
            text[eol + 1] == '\n') {
            ++eol;
        }
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        ++number;
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close == std::string_view::npos) file.nonIniLines_.push_back(number);
            const std::string_view name =
                Trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
            // A repeated section collects into a nameless one that is dropped: the first counts.
            const bool repeated =
                !name.empty() &&
                !file.sectionIndex_.emplace(AsciiLowerCase(name), file.sections_.size()).second;
            file.sections_.push_back(Section{repeated ? std::string() : std::string(name), {}, {}});
            current = &file.sections_.back();
            continue;
        }
        const std::size_t equals = line.find('=');
        const std::string_view key =
            equals == std::string_view::npos ? std::string_view() : Trim(line.substr(0, equals));
        if (current == nullptr || key.empty()) {
            file.nonIniLines_.push_back(number);
            continue;
        }
        current->firstEntry.emplace(AsciiLowerCase(key), current->entries.size());
        current->entries.push_back(
            Entry{std::string(key), std::string(Unquote(Trim(line.substr(equals + 1)))), number});
    }
    std::erase_if(file.sections_, [](const Section& s) { return s.name.empty(); });
    file.sectionIndex_.clear();
    for (std::size_t i = 0; i < file.sections_.size(); ++i)
        file.sectionIndex_.emplace(AsciiLowerCase(file.sections_[i].name), i);
    return file;
}

const IniFile::Section* IniFile::Find(std::string_view section) const {
    if (section.empty()) return nullptr;
    const auto found = sectionIndex_.find(AsciiLowerCase(section));
    return found == sectionIndex_.end() ? nullptr : &sections_[found->second];
}

const IniFile::Entry* IniFile::FindEntry(std::string_view section, std::string_view key) const {
    const Section* s = Find(section);
    if (s == nullptr) return nullptr;
    const auto found = s->firstEntry.find(AsciiLowerCase(key));
    return found == s->firstEntry.end() ? nullptr : &s->entries[found->second];
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    const Entry* entry = FindEntry(section, key);
    // A key that is present with an empty value yields the empty text, not the default.
    return std::string(entry != nullptr ? std::string_view(entry->value) : defaultValue);
}

long long IniFile::ReadInteger(std::string_view section, std::string_view key,
                               long long defaultValue) const {
    const Entry* entry = FindEntry(section, key);
    if (entry == nullptr) return defaultValue;
    // A value that is no integer gives the default too, just like a missing key.
    return ParseIniInteger(entry->value).value_or(defaultValue);
}

bool IniFile::ReadSwitch(std::string_view section, std::string_view key) const {
    return ReadInteger(section, key, 0) != 0;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
    std::vector<std::string> keys;
    const Section* s = Find(section);
    if (s == nullptr) return keys;
    for (std::size_t i = 0; i < s->entries.size(); ++i) {
        if (s->firstEntry.at(AsciiLowerCase(s->entries[i].key)) == i)
            keys.push_back(s->entries[i].key);
    }
    return keys;
}

int IniFile::LineOf(std::string_view section, std::string_view key) const {
    const Entry* entry = FindEntry(section, key);
    return entry != nullptr ? entry->line : 0;
}

}  // namespace zr::ini
