// The Meta block of the list response: presentation settings for the web site's weekly overview
// and its map, with a zoom centre per municipality when the service publishes for several.

#include <string>

#include "data/FZaroDatamodule.h"
#include "infrastructure/UBexLib.h"
#include "worker/UPublicatieZaroWorker.h"

namespace zr {

namespace {

// A municipality list longer than this is cut; the setting column holds far less in practice.
constexpr std::size_t kGemeentenRestLengte = 999;

}  // namespace

void TPublicatieZaroWorker::SchrijfLijstMeta() {
    TXMLItem& meta = FParser->AddItem(FDocument, "Meta");
    FParser->AddValue(&meta, "coordinaatstelsel", FStelsel);
    FParser->AddValue(&meta, "legenda", FModules);
    MetaTekst(meta, "Categorieen", FCategorieen, "categorie_legenda");
    MetaTekst(meta, "Categorie_M_title", "Meldingen", "categorie_M_title");
    MetaTekst(meta, "Categorie_A_title", "Aangevraagde vergunningen", "categorie_A_title");
    MetaTekst(meta, "Categorie_P_title", "Procedures en ontwerpbesluiten", "categorie_P_title");
    MetaTekst(meta, "Categorie_V_title", "Beschikkingen en afgebroken aanvragen",
              "categorie_V_title");
    MetaTekst(meta, "Module_B_title", "Bouw/Sloop gestart voor 2012", "module_B_title");
    MetaTekst(meta, "Module_H_title", "Horeca", "module_H_title");
    MetaTekst(meta, "Module_M_title", "Milieu", "module_M_title");
    MetaTekst(meta, "Module_D_title", "Diversen, apv", "module_D_title");
    MetaTekst(meta, "Module_O_title", "Omgeving", "module_O_title");
    MetaTekst(meta, "Template", "default", "template");
    MetaVlag(meta, "show_index_title", "show_index_title");
    MetaTekst(meta, "Name_publicaties", "Bekendmakingen", "name_publicaties");
    MetaTekst(meta, "Marker_def_title", "Bekendmaking", "marker_def_title");
    MetaKeuze(meta, "Map_version", {"bgt", "osm", "gmap3"}, "bgt", "map_version");
    MetaKeuze(meta, "Map_index_type", {"road", "satellite"}, "road", "map_index_type");
    MetaGetal(meta, "Map_index_zoom", 10, "map_index_zoom");
    MetaTekst(meta, "Map_def_info", "bex", "map_def_info");
    MetaGetal(meta, "Map_def_lat", 486826, "map_def_lat");
    MetaGetal(meta, "Map_def_lon", 124439, "map_def_lon");
    MetaMeerInfo(meta);
    MetaTekst(meta, "Back_to_index", "Naar het weekoverzicht", "back_to_index");
    MetaGemeentes(meta);
}

void TPublicatieZaroWorker::MetaGemeentes(TXMLItem& ouder) {
    std::string rest = Trim(FDatamodule->LeesTekst(kPublicatieSectie, "PublicatieGemeentes"));
    // A single municipality needs no zoom centre of its own: the map's default centre serves.
    if (rest.find(',') == std::string::npos) return;
    TXMLItem& zoom = FParser->AddItem(&ouder, "map_zoom_gemeente");
    for (auto komma = rest.find(','); komma != std::string::npos; komma = rest.find(',')) {
        // The code keeps its blanks, so that the settings named after it are looked up as written.
        MetaGemeente(zoom, rest.substr(0, komma));
        rest = Trim(Utf8Left(std::string_view(rest).substr(komma + 1), kGemeentenRestLengte));
    }
    MetaGemeente(zoom, rest);
}

void TPublicatieZaroWorker::MetaGemeente(TXMLItem& ouder, const std::string& code) {
    TXMLItem& gemeente = FParser->AddItem(&ouder, "gemeente");
    FParser->AddValue(&gemeente, "gemeentecode", code);
    const std::string naam =
        QueryWaarde(FDatamodule->TblWorker,
                    "select dvomschrijving from Tb33gemeente where Upper(dvgemeentecode) = :Code",
                    {{"Code", UpperCase(code)}}, "", false);
    FParser->AddValue(&gemeente, "gemeentenaam", naam);
    MetaGetal(gemeente, "Map_index_zoom_" + code, 12, "gemeentezoom");
    MetaGetal(gemeente, "Map_def_lat_" + code, 486826, "gemeente_def_lat");
    MetaGetal(gemeente, "Map_def_lon_" + code, 124439, "gemeente_def_lon");
}

}  // namespace zr
