#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zr::ini {

// An INI file held in memory; sections and keys compared without regard to case (ASCII).
class IniFile {
public:
    // Throws std::runtime_error when the file cannot be read.
    static IniFile Load(const std::filesystem::path& path);
    static IniFile Parse(std::string_view text);

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // Decimal or 0x-hex; the default for anything else.
    long long ReadInteger(std::string_view section, std::string_view key, long long defaultValue) const;
    // An integer other than 0 is on; anything else, a missing key included, is off.
    bool ReadSwitch(std::string_view section, std::string_view key) const;
    // Keys of a section in file order.
    std::vector<std::string> Keys(std::string_view section) const;

private:
    struct Entry {
        std::string key, value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    const Section* Find(std::string_view section) const;
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    std::vector<Section> sections_;
};

}  // namespace zr::ini
