/*
 * Writes items as CSV by way of their GeoJSON features, so a value is worked out in one place for
 * both formats. CsvItems fixes the columns in the header row and fills the rows in that same
 * order; texts pass through CsvCel, while numbers and truth values skip it.
 */
#include "publication/open/UOpenCsv.h"

#include <nlohmann/json.hpp>

#include "platform/db/Utf16.h"

namespace zr::open {

namespace {

using json = nlohmann::ordered_json;

// A property's value as a cell: texts as they are, numbers and truth values as JSON writes
// them, a list's items joined by commas, null empty.
std::string Waarde(const json& waarde) {
    if (waarde.is_null()) return {};
    if (waarde.is_string()) return CsvCel(waarde.get_ref<const std::string&>());
    if (waarde.is_array()) {
        // The list is joined first and quoted as one cell: the items a and b become "a,b" in
        // quotes, not two columns.
        std::string lijst;
        for (const json& deel : waarde) {
            if (!lijst.empty()) lijst += ',';
            lijst += deel.is_string() ? deel.get<std::string>() : deel.dump();
        }
        return CsvCel(lijst);
    }
    // A number or truth value is no formula, a negative number included.
    return waarde.dump();
}

void Rij(std::string& uit, const std::vector<std::string>& cellen) {
    for (std::size_t i = 0; i < cellen.size(); ++i) {
        if (i) uit += ',';
        uit += cellen[i];
    }
    uit += "\r\n";
}

}  // namespace

std::string CsvCel(std::string_view tekst) {
    // The round trip through UTF-16 is what replaces broken bytes.
    std::string cel = db::Utf8(db::Utf16(tekst));
    // The apostrophe goes in before the quoting, so it lands inside the quotes: =A,1 becomes
    // "'=A,1".
    if (!cel.empty() && (cel[0] == '=' || cel[0] == '+' || cel[0] == '-' || cel[0] == '@'))
        cel.insert(0, 1, '\'');
    if (cel.find_first_of(",\"\r\n") == std::string::npos) return cel;
    std::string geciteerd = "\"";
    for (const char c : cel) {
        geciteerd += c;
        if (c == '"') geciteerd += '"';
    }
    return geciteerd + "\"";
}

std::array<std::string_view, 2> CoordinaatKolommen(TCrs crs) {
    if (crs == TCrs::Rd) return {"x", "y"};
    if (BreedteEerst(crs)) return {"lat", "lon"};
    return {"lon", "lat"};
}

std::string CsvItems(std::span<const TItem> items, const THuisnummerRegel& huisnummers,
                     std::string_view collectie, TCrs crs, const TCrsProjectie& projectie,
                     const std::vector<std::string_view>& eigenschappen) {
    std::string uit;
    std::vector<std::string> cellen{"id"};
    for (const std::string_view naam : eigenschappen) cellen.push_back(CsvCel(naam));
    for (const std::string_view as : CoordinaatKolommen(crs)) cellen.emplace_back(as);
    Rij(uit, cellen);
    for (const TItem& item : items) {
        // The GeoJSON feature's own values: each format writes the same properties.
        const json feature = Feature(item, huisnummers, collectie, crs, projectie);
        const json& properties = feature["properties"];
        cellen = {CsvCel(feature["id"].get<std::string>())};
        // A property the feature lacks still gets an empty cell, or the later values would shift
        // under the wrong headings.
        for (const std::string_view naam : eigenschappen) {
            const auto waarde = properties.find(naam);
            cellen.push_back(waarde == properties.end() ? std::string() : Waarde(*waarde));
        }
        const json& geometrie = feature["geometry"];
        // The feature was made in the same crs as the headings, so index 0 belongs under the first
        // name of CoordinaatKolommen. An item without a point gets two empty cells.
        for (std::size_t as = 0; as < 2; ++as)
            cellen.push_back(geometrie.is_null() ? std::string()
                                                 : geometrie["coordinates"][as].dump());
        Rij(uit, cellen);
    }
    return uit;
}

}  // namespace zr::open
