#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zr {

// A file compiled into the program by cmake/Embed.cmake: its bytes live as long as the program.
struct EmbeddedFile {
    std::string_view contentType;
    std::string_view content;
};

// The content of a file the build must have compiled in; std::logic_error names it when the
// lookup found none (a file left out of its zr_embed list).
inline std::string_view RequiredFile(const std::optional<EmbeddedFile>& file,
                                     std::string_view name) {
    if (!file) throw std::logic_error("the file " + std::string(name) + " was not compiled in");
    return file->content;
}

}  // namespace zr
