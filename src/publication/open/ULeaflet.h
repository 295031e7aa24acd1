#pragma once

#include <optional>
#include <string_view>

namespace zr::open {

// A file the map page loads, compiled into the library so the page needs no other server.
struct TBestand {
    std::string_view contentType;
    std::string_view inhoud;
};

// Leaflet's script, style sheet and images by their path below the page ("leaflet.js",
// "leaflet.css", "images/marker-icon.png", ...); empty for any other name.
std::optional<TBestand> LeafletBestand(std::string_view naam);

}  // namespace zr::open
