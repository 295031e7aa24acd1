#pragma once

#include <optional>
#include <string_view>

#include "platform/text/EmbeddedFile.h"

namespace zr::open {

// The files the map page loads, compiled into the library so the page needs no other server:
// Leaflet's script, style sheet and images by their path below the page ("leaflet.js",
// "leaflet.css", "images/marker-icon.png", ...) and the page's own script ("kaart.js"); empty for
// any other name.
std::optional<EmbeddedFile> KaartBestand(std::string_view naam);

// The open view's page templates and its OpenAPI definition (assets/ of this folder by their
// file name: "kaart.html", "kaart.css", "api.html", "openapi.json"); never served as they are.
std::optional<EmbeddedFile> SjabloonBestand(std::string_view naam);

}  // namespace zr::open
