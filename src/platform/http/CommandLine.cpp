/*
 * Turns the program arguments into a CommandLine in one pass, then checks the rules that concern
 * the result as a whole. A wrong argument ends the parsing with an exception, and a repeated
 * --home takes the last value.
 */
#include "platform/http/CommandLine.h"

#include <stdexcept>
#include <string_view>

namespace zr::http {

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    constexpr std::string_view kHomeIs = "--home=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--home") {
            if (i + 1 >= argc) {
                throw std::invalid_argument("--home needs a folder");
            }
            // Takes the next argument whatever it looks like: "--home --check" names a folder
            // "--check" and sets no check.
            line.home = argv[++i];
        } else if (argument.substr(0, kHomeIs.size()) == kHomeIs) {
            line.home = std::string(argument.substr(kHomeIs.size()));
        } else if (argument == "--encrypt") {
            line.encrypt = true;
        } else if (argument == "--check") {
            line.check = true;
        } else if (argument == "--version" || argument == "-V") {
            line.version = true;
        } else if (argument == "--help" || argument == "-h") {
            line.help = true;
        } else {
            throw std::invalid_argument("unknown argument " + std::string(argument));
        }
    }
    // Catches the empty value of both forms, "--home=" and --home followed by an empty argument.
    if (line.home && line.home->empty()) {
        throw std::invalid_argument("--home needs a folder");
    }
    // Counts the flags as 0 or 1; --help is left out and may go with any of them.
    if (int{line.encrypt} + int{line.version} + int{line.check} > 1) {
        throw std::invalid_argument("--encrypt, --check and --version exclude each other");
    }
    return line;
}

}  // namespace zr::http
