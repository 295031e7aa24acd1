// Every value comes from the publication section of the settings table and falls back to a
// built-in default, so a database without these rows still yields a complete block.

#include "publication/list/ULijstMeta.h"

#include <string>

#include "data/FZaroDatamodule.h"
#include "infrastructure/UBexLib.h"
#include "publication/UMetaRegels.h"

namespace zr::lijst {

namespace {

// A municipality list longer than this is cut; the setting column holds far less in practice.
constexpr std::size_t kGemeentenRestLengte = 999;

void SchrijfGemeente(TXmlBouwer& bouwer, TdmZaro& dm, const TMetaBron& bron, TXMLItem& ouder,
                     const std::string& code) {
    TXMLItem& gemeente = bouwer.AddItem(&ouder, "gemeente");
    bouwer.AddValue(&gemeente, "gemeentecode", code);
    const std::string naam = QueryWaarde(
        dm.TblWorker, "select dvomschrijving from Tb33gemeente where Upper(dvgemeentecode) = :Code",
        {{"Code", UpperCase(code)}}, "", false);
    bouwer.AddValue(&gemeente, "gemeentenaam", naam);
    TMetaSchrijver schrijf(bouwer, gemeente, bron);
    schrijf.Getal("Map_index_zoom_" + code, 12, "gemeentezoom");
    schrijf.Getal("Map_def_lat_" + code, 486826, "gemeente_def_lat");
    schrijf.Getal("Map_def_lon_" + code, 124439, "gemeente_def_lon");
}

void SchrijfGemeentes(TXmlBouwer& bouwer, TdmZaro& dm, const TMetaBron& bron, TXMLItem& ouder) {
    std::string rest = Trim(bron.Tekst("PublicatieGemeentes"));
    // A single municipality needs no zoom centre of its own: the map's default centre serves.
    if (rest.find(',') == std::string::npos) return;
    TXMLItem& zoom = bouwer.AddItem(&ouder, "map_zoom_gemeente");
    for (auto komma = rest.find(','); komma != std::string::npos; komma = rest.find(',')) {
        // The code keeps its blanks, so that the settings named after it are looked up as written.
        SchrijfGemeente(bouwer, dm, bron, zoom, rest.substr(0, komma));
        rest = Trim(Utf8Left(std::string_view(rest).substr(komma + 1), kGemeentenRestLengte));
    }
    SchrijfGemeente(bouwer, dm, bron, zoom, rest);
}

}  // namespace

void SchrijfLijstMeta(TPublicatieZaroWorker& worker) {
    TXmlBouwer& bouwer = *worker.Parser();
    TdmZaro& dm = worker.Verbonden();
    const TDatamoduleBron bron(dm);
    TXMLItem& meta = bouwer.AddItem(&worker.Document(), "Meta");
    TMetaSchrijver schrijf(bouwer, meta, bron);
    bouwer.AddValue(&meta, "coordinaatstelsel", worker.Stelsel());
    bouwer.AddValue(&meta, "legenda", worker.Modules());
    schrijf.Tekst("Categorieen", worker.Categorieen(), "categorie_legenda");
    schrijf.Tekst("Categorie_M_title", "Meldingen", "categorie_M_title");
    schrijf.Tekst("Categorie_A_title", "Aangevraagde vergunningen", "categorie_A_title");
    schrijf.Tekst("Categorie_P_title", "Procedures en ontwerpbesluiten", "categorie_P_title");
    schrijf.Tekst("Categorie_V_title", "Beschikkingen en afgebroken aanvragen",
                  "categorie_V_title");
    schrijf.Tekst("Module_B_title", "Bouw/Sloop gestart voor 2012", "module_B_title");
    schrijf.Tekst("Module_H_title", "Horeca", "module_H_title");
    schrijf.Tekst("Module_M_title", "Milieu", "module_M_title");
    schrijf.Tekst("Module_D_title", "Diversen, apv", "module_D_title");
    schrijf.Tekst("Module_O_title", "Omgeving", "module_O_title");
    schrijf.Tekst("Template", "default", "template");
    schrijf.Vlag("show_index_title", "show_index_title");
    schrijf.Tekst("Name_publicaties", "Bekendmakingen", "name_publicaties");
    schrijf.Tekst("Marker_def_title", "Bekendmaking", "marker_def_title");
    schrijf.Keuze("Map_version", {"bgt", "osm", "gmap3"}, "bgt", "map_version");
    schrijf.Keuze("Map_index_type", {"road", "satellite"}, "road", "map_index_type");
    schrijf.Getal("Map_index_zoom", 10, "map_index_zoom");
    schrijf.Tekst("Map_def_info", "bex", "map_def_info");
    schrijf.Getal("Map_def_lat", 486826, "map_def_lat");
    schrijf.Getal("Map_def_lon", 124439, "map_def_lon");
    schrijf.MeerInfo();
    schrijf.Tekst("Back_to_index", "Naar het weekoverzicht", "back_to_index");
    SchrijfGemeentes(bouwer, dm, bron, meta);
}

}  // namespace zr::lijst
