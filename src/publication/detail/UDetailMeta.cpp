// The presentation settings of the case page. Every value has a built-in default, so a database
// without these settings still gives the web site a complete block.

#include "worker/UPublicatieZaroWorker.h"

namespace zr {

namespace {

// The section captions of the case page: setting item, element, default.
struct Titel {
    std::string_view item;
    std::string_view element;
    std::string_view standaard;
};

constexpr Titel kTitels[] = {
    {"Aanvrager_title", "aanvrager_title", "Aanvrager"},
    {"Architect_title", "architect_title", "Architect"},
    {"Locatie_title", "locatie_title", "Locatie"},
    {"Vergunning_title", "vergunning_title", "Zaak"},
    {"Toetsing_title", "toetsing_title", "Toetsing"},
    {"Adviezen_title", "adviezen_title", "Adviezen"},
    {"Toestemmingen_title", "toestemmingen_title", "Onderdelen"},
    {"Bezwaarberoep_title", "bezwaarberoep_title", "Bezwaar en beroep"},
};

}  // namespace

void TPublicatieZaroWorker::SchrijfDetailMeta() {
    TXMLItem& meta = FParser->AddItem(FDocument, "Meta");
    FParser->AddValue(&meta, "coordinaatstelsel", FStelsel);
    MetaTekst(meta, "Documents_searchpath", "documents/", "documents_searchpath");
    MetaTekst(meta, "Template", "default", "template");
    MetaTekst(meta, "Back_to_index", "Naar het weekoverzicht", "back_to_index");
    // One settings row serves both: its logical column switches the title on, its text names it.
    MetaVlag(meta, "Show_detail_title", "show_detail_title");
    MetaTekst(meta, "Show_detail_title", "Zaakgegevens", "name_detail_title");
    MetaKeuze(meta, "Map_version", {"bgt", "osm", "gmap3"}, "bgt", "map_version");
    MetaKeuze(meta, "Map_detail_type", {"road", "satellite"}, "road", "map_detail_type");
    MetaGetal(meta, "Map_detail_zoom", 19, "map_detail_zoom");
    for (const Titel& titel : kTitels) {
        MetaTekst(meta, titel.item, titel.standaard, titel.element);
    }
    MetaMeerInfo(meta);
}

}  // namespace zr
