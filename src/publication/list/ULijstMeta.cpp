// Every value comes from the publication section of the settings table and falls back to a
// built-in default, so a database without these rows still yields a complete block. As on the
// case page, the block's settings are read at once, the municipalities' in a second query.

#include "publication/list/ULijstMeta.h"

#include <string>
#include <vector>

#include "data/FZaroDatamodule.h"
#include "data/UCategorie.h"
#include "infrastructure/UBexLib.h"
#include "publication/UMetaRegels.h"
#include "publication/model/UInstellingenSectie.h"

namespace zr::lijst {

namespace {

using Soort = TMetaRegel::Soort;

// A municipality list longer than this is cut; the setting column holds far less in practice.
constexpr std::size_t kGemeentenRestLengte = 999;
constexpr std::string_view kGemeentes = "PublicatieGemeentes";

// The captions of the categories follow the legend in this order, each defaulting to the
// category's own caption.
constexpr std::string_view kCategorieTitels[] = {"Categorie_M_title", "Categorie_A_title",
                                                 "Categorie_P_title", "Categorie_V_title"};

// The block after the captions of the categories, in the order the web site reads it.
constexpr TMetaRegel kRegels[] = {
    {.soort = Soort::Tekst,
     .item = "Module_B_title",
     .element = "module_B_title",
     .standaard = "Bouw/Sloop gestart voor 2012"},
    {.soort = Soort::Tekst,
     .item = "Module_H_title",
     .element = "module_H_title",
     .standaard = "Horeca"},
    {.soort = Soort::Tekst,
     .item = "Module_M_title",
     .element = "module_M_title",
     .standaard = "Milieu"},
    {.soort = Soort::Tekst,
     .item = "Module_D_title",
     .element = "module_D_title",
     .standaard = "Diversen, apv"},
    {.soort = Soort::Tekst,
     .item = "Module_O_title",
     .element = "module_O_title",
     .standaard = "Omgeving"},
    kRegelTemplate,
    {.soort = Soort::Vlag, .item = "show_index_title", .element = "show_index_title"},
    {.soort = Soort::Tekst,
     .item = "Name_publicaties",
     .element = "name_publicaties",
     .standaard = "Bekendmakingen"},
    {.soort = Soort::Tekst,
     .item = "Marker_def_title",
     .element = "marker_def_title",
     .standaard = "Bekendmaking"},
    kRegelKaartVersie,
    {.soort = Soort::Keuze,
     .item = "Map_index_type",
     .element = "map_index_type",
     .standaard = "road",
     .keuzes = kKaartSoorten},
    {.soort = Soort::Getal, .item = "Map_index_zoom", .element = "map_index_zoom", .getal = 10},
    {.soort = Soort::Tekst, .item = "Map_def_info", .element = "map_def_info", .standaard = "bex"},
    {.soort = Soort::Getal, .item = "Map_def_lat", .element = "map_def_lat", .getal = 486826},
    {.soort = Soort::Getal, .item = "Map_def_lon", .element = "map_def_lon", .getal = 124439},
    {.soort = Soort::MeerInfo, .element = "more_info"},
    kRegelTerug,
};

// The codes of a municipality list of two or more ("0363, 0344"); none for a single code.
std::vector<std::string> GemeenteCodes(std::string rest) {
    std::vector<std::string> codes;
    rest = Trim(rest);
    // A single municipality needs no zoom centre of its own: the map's default centre serves.
    if (rest.find(',') == std::string::npos) return codes;
    for (auto komma = rest.find(','); komma != std::string::npos; komma = rest.find(',')) {
        // The code keeps its blanks, so that the settings named after it are looked up as written.
        codes.push_back(rest.substr(0, komma));
        rest = Trim(Utf8Left(std::string_view(rest).substr(komma + 1), kGemeentenRestLengte));
    }
    codes.push_back(rest);
    return codes;
}

// The zoom centres of the municipalities, their settings read in one query.
void SchrijfGemeentes(TXmlBouwer& bouwer, TPublicatieAanroep& aanroep, TXMLItem& ouder,
                      const std::vector<std::string>& codes) {
    if (codes.empty()) return;
    std::vector<std::string> items;
    for (const std::string& code : codes) {
        for (const char* item : {"Map_index_zoom_", "Map_def_lat_", "Map_def_lon_"})
            items.push_back(item + code);
    }
    const std::vector<std::string_view> namen(items.begin(), items.end());
    TInstellingenSectie instellingen;
    instellingen.Laden(aanroep.Verbonden(), kPublicatieSectie, namen);

    TXMLItem& zoom = bouwer.AddItem(&ouder, "map_zoom_gemeente");
    for (std::size_t i = 0; i < codes.size(); ++i) {
        TXMLItem& gemeente = bouwer.AddItem(&zoom, "gemeente");
        bouwer.AddValue(&gemeente, "gemeentecode", codes[i]);
        bouwer.AddValue(&gemeente, "gemeentenaam", aanroep.GemeenteNaam(codes[i]));
        TMetaSchrijver schrijf(bouwer, gemeente, instellingen);
        schrijf.Getal(namen[3 * i], 12, "gemeentezoom");
        schrijf.Getal(namen[3 * i + 1], 486826, "gemeente_def_lat");
        schrijf.Getal(namen[3 * i + 2], 124439, "gemeente_def_lon");
    }
}

}  // namespace

void SchrijfLijstMeta(TPublicatieZaroWorker& worker) {
    TXmlBouwer& bouwer = *worker.Parser();
    TdmZaro& dm = worker.Verbonden();
    std::vector<std::string_view> items = TMetaSchrijver::Items(kRegels);
    items.insert(items.end(), std::begin(kCategorieTitels), std::end(kCategorieTitels));
    items.push_back("Categorieen");
    items.push_back(kGemeentes);
    TInstellingenSectie instellingen;
    instellingen.Laden(dm, kPublicatieSectie, items);

    TXMLItem& meta = bouwer.AddItem(&worker.Document(), "Meta");
    TMetaSchrijver schrijf(bouwer, meta, instellingen);
    bouwer.AddValue(&meta, "coordinaatstelsel", worker.Stelsel());
    bouwer.AddValue(&meta, "legenda", worker.Modules());
    schrijf.Tekst("Categorieen", worker.Categorieen(), "categorie_legenda");
    for (const std::string_view item : kCategorieTitels) {
        // The item names its category's letter: "Categorie_M_title", element "categorie_M_title".
        const std::string_view letter = item.substr(std::string_view("Categorie_").size(), 1);
        schrijf.Tekst(item, ZoekCategorie(letter.front())->titel,
                      "categorie_" + std::string(letter) + "_title");
    }
    schrijf.Regels(kRegels);
    SchrijfGemeentes(bouwer, worker.Aanroep(), meta, GemeenteCodes(instellingen.Tekst(kGemeentes)));
}

}  // namespace zr::lijst
