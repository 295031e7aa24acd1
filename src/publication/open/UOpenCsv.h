#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "publication/open/UOpenItems.h"

namespace zr::open {

// One CSV cell as RFC 4180 writes it: in quotes when it holds a comma, a quote, CR or LF (its
// quotes doubled); a text beginning with '=', '+', '-' or '@' gets a leading "'", so that a
// spreadsheet shows it rather than runs it. Bytes that are no UTF-8 become U+FFFD.
std::string CsvCel(std::string_view tekst);

// The names of the coordinate columns of `crs`, in its axis order: "lon","lat" for CRS84,
// "lat","lon" for EPSG:4326 and EPSG:4258, "x","y" for the Dutch grid.
std::array<std::string_view, 2> CoordinaatKolommen(TCrs crs);

// The items as CSV (RFC 4180, UTF-8, CRLF): a header row, then one row per item: its id, the
// properties `eigenschappen` names (in that order; a list's values joined by commas, null
// empty) and the point in `crs`, empty without one. `collectie` is the absolute URL of the
// collection.
std::string CsvItems(std::span<const TItem> items, const THuisnummerRegel& huisnummers,
                     std::string_view collectie, TCrs crs, const TCrsProjectie& projectie,
                     const std::vector<std::string_view>& eigenschappen);

}  // namespace zr::open
