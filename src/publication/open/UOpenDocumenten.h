#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "publication/open/UOpenParameters.h"

namespace zr::open {

inline constexpr std::string_view kCollectie = "publicaties";

// What the collection document says of its data: the area (WGS84, west, south, east, north)
// and the first day that can be asked for.
struct TCollectieOmvang {
    std::array<double, 4> gebied;
    std::optional<TDag> eersteDag;  // empty: no lower bound configured
    bool opslagRd = true;           // the coordinates are stored in the Dutch national grid
};

// Who answers questions about the open data: the API's and the catalogue entry's contact. Each
// part may be empty.
struct TOpenContact {
    std::string naam;
    std::string email;
    std::string url;
};

// The Netherlands, for an installation without a configured box.
inline constexpr std::array<double, 4> kNederland = {3.2, 50.7, 7.3, 53.7};

// The documents of the API's own structure. `basis` is the absolute URL of /open/v1, without a
// trailing slash.
nlohmann::ordered_json Landingspagina(std::string_view basis);
nlohmann::ordered_json Conformance();
nlohmann::ordered_json Collecties(std::string_view basis, const TCollectieOmvang& omvang);
nlohmann::ordered_json Collectie(std::string_view basis, const TCollectieOmvang& omvang);
// The OpenAPI 3.0 definition of every path of the API, served from `basis`, with the contact
// parts that are set.
nlohmann::ordered_json OpenApi(std::string_view basis, const TOpenContact& contact = {});
// A readable page of the same definition (the service-doc link).
std::string ApiPagina(std::string_view basis, const TOpenContact& contact = {});

}  // namespace zr::open
