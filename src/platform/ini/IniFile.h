#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zr::ini {

// An INI file held in memory; sections and keys compared without regard to case (ASCII).
// Names and values are trimmed of blanks and tabs, and a value wholly enclosed in a pair of
// double or single quotes loses them. Lines starting with ';' are comments. Where a section or
// a key appears twice, the first one counts. Line numbers are kept, so that a check of the file
// can say where a value stands.
class IniFile {
  public:
    // Files larger than this are refused: a configuration file is a few kilobytes.
    static constexpr std::size_t kMaxFileSize = 1024 * 1024;

    // Throws std::runtime_error, with the system's reason, when the file cannot be read or
    // exceeds kMaxFileSize.
    static IniFile Load(const std::filesystem::path& path);
    static IniFile Parse(std::string_view text);

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // Decimal or 0x-hex; the default for anything else.
    long long ReadInteger(std::string_view section, std::string_view key,
                          long long defaultValue) const;
    // An integer other than 0 is on; anything else, a missing key included, is off.
    bool ReadSwitch(std::string_view section, std::string_view key) const;
    // Keys of a section in file order; empty when the section does not exist.
    std::vector<std::string> Keys(std::string_view section) const;
    // The line (counted from 1) of the key that counts; 0 when the key is not there.
    int LineOf(std::string_view section, std::string_view key) const;
    // Lines the reader skips although they are no blank line or comment: neither "[section]"
    // nor "key=value" within a section. Ascending.
    const std::vector<int>& NonIniLines() const { return nonIniLines_; }

  private:
    struct Entry {
        std::string key, value;
        int line = 0;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
        // Each key's first entry, by its lower-case form: a file of the largest size is read
        // and checked in time proportional to it, whatever number of keys it holds.
        std::unordered_map<std::string, std::size_t> firstEntry;
    };
    const Section* Find(std::string_view section) const;
    const Entry* FindEntry(std::string_view section, std::string_view key) const;
    std::vector<Section> sections_;
    // Each section's place in sections_, by its lower-case name.
    std::unordered_map<std::string, std::size_t> sectionIndex_;
    std::vector<int> nonIniLines_;
};

// Decimal or 0x-hex integer text as the reader accepts it; nullopt for anything else.
std::optional<long long> ParseIniInteger(std::string_view text);

}  // namespace zr::ini
