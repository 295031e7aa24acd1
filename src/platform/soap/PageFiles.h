#pragma once

#include <optional>
#include <string_view>

#include "platform/text/EmbeddedFile.h"

namespace zr::soap {

// The SOAP layer's page templates, from assets/ of this folder by file name
// ("service-page.html"); empty for any other name.
std::optional<EmbeddedFile> InfoPageFile(std::string_view name);

}  // namespace zr::soap
