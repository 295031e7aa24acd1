// The presentation settings of the case page. Every value has a built-in default, so a database
// without these settings still gives the web site a complete block. The block's settings are
// read in one query: the case page is asked for far more often than the list, and one round
// trip per setting would dominate its answer time.

#include "publication/detail/UDetailMeta.h"

#include "publication/UInstellingenSectie.h"

namespace zr::detail {

namespace {

// A text setting: setting item, element, default.
struct Tekst {
    std::string_view item;
    std::string_view element;
    std::string_view standaard;
};

constexpr Tekst kKop[] = {
    {"Documents_searchpath", "documents_searchpath", "documents/"},
    {"Template", "template", "default"},
    {"Back_to_index", "back_to_index", "Naar het weekoverzicht"},
};

constexpr Tekst kTitels[] = {
    {"Aanvrager_title", "aanvrager_title", "Aanvrager"},
    {"Architect_title", "architect_title", "Architect"},
    {"Locatie_title", "locatie_title", "Locatie"},
    {"Vergunning_title", "vergunning_title", "Zaak"},
    {"Toetsing_title", "toetsing_title", "Toetsing"},
    {"Adviezen_title", "adviezen_title", "Adviezen"},
    {"Toestemmingen_title", "toestemmingen_title", "Onderdelen"},
    {"Bezwaarberoep_title", "bezwaarberoep_title", "Bezwaar en beroep"},
};

constexpr std::string_view kShowDetailTitle = "Show_detail_title";
constexpr std::string_view kMapVersion = "Map_version";
constexpr std::string_view kMapDetailType = "Map_detail_type";
constexpr std::string_view kMapDetailZoom = "Map_detail_zoom";

}  // namespace

void SchrijfDetailMeta(TPublicatieZaroWorker& worker) {
    TXmlBouwer& bouwer = *worker.Parser();
    TInstellingenSectie instellingen;
    instellingen.Laden(
        worker.Verbonden().TblInstel, kPublicatieSectie,
        {kKop[0].item, kKop[1].item, kKop[2].item, kShowDetailTitle, kMapVersion, kMapDetailType,
         kMapDetailZoom, kTitels[0].item, kTitels[1].item, kTitels[2].item, kTitels[3].item,
         kTitels[4].item, kTitels[5].item, kTitels[6].item, kTitels[7].item, "info_htm_basis",
         "info_htm_var1", "info_htm_var2", "info_htm_var3"});

    TXMLItem& meta = bouwer.AddItem(&worker.Document(), "Meta");
    TMetaSchrijver schrijf(bouwer, meta, instellingen);
    bouwer.AddValue(&meta, "coordinaatstelsel", worker.Stelsel());
    for (const Tekst& tekst : kKop) schrijf.Tekst(tekst.item, tekst.standaard, tekst.element);
    // One settings row serves both: its logical column switches the title on, its text names it.
    schrijf.Vlag(kShowDetailTitle, "show_detail_title");
    schrijf.Tekst(kShowDetailTitle, "Zaakgegevens", "name_detail_title");
    schrijf.Keuze(kMapVersion, {"bgt", "osm", "gmap3"}, "bgt", "map_version");
    schrijf.Keuze(kMapDetailType, {"road", "satellite"}, "road", "map_detail_type");
    schrijf.Getal(kMapDetailZoom, 19, "map_detail_zoom");
    for (const Tekst& titel : kTitels) schrijf.Tekst(titel.item, titel.standaard, titel.element);
    schrijf.MeerInfo();
}

}  // namespace zr::detail
