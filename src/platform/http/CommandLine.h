#pragma once

#include <optional>
#include <string>

namespace zr::http {

struct CommandLine {
    std::optional<std::string> home;  // --home DIR or --home=DIR
    bool encrypt = false;             // --encrypt
    bool help = false;                // --help or -h
};

inline constexpr const char* kUsage = "usage: koltserver [--home DIR] [--encrypt]";

// Throws std::invalid_argument naming the argument that is unknown or lacks its value.
CommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace zr::http
