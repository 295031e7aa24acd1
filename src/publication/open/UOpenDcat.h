#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

#include "publication/open/UOpenDocumenten.h"

namespace zr::open {

// The catalogue entry of the open data as DCAT-AP-NL 3.0 in JSON-LD, its @context inline so that
// it reads without the network: the catalogue, the dataset (publisher and creator from
// `contact`), its distributions (the GeoJSON items and the Atom feed, under `licentie`) and the
// API as the data service that serves them. `basis` is the absolute URL of /open/v1.
nlohmann::ordered_json Catalogus(std::string_view basis, const TOpenContact& contact,
                                 std::string_view licentie);

}  // namespace zr::open
