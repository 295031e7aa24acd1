// The presentation settings of the case page. Every value has a built-in default, so a database
// without these settings still gives the web site a complete block. The block's settings are
// read in one query: the case page is asked for far more often than the list, and one round
// trip per setting would dominate its answer time.

#include "publication/detail/UDetailMeta.h"

#include "data/FZaroDatamodule.h"
#include "publication/UMetaRegels.h"
#include "publication/model/UInstellingenSectie.h"

namespace zr::detail {

namespace {

using Soort = TMetaRegel::Soort;

// The block after its coordinate system, in the order the web site reads it.
constexpr TMetaRegel kRegels[] = {
    {.soort = Soort::Tekst,
     .item = "Documents_searchpath",
     .element = "documents_searchpath",
     .standaard = "documents/"},
    kRegelTemplate,
    kRegelTerug,
    // One settings row serves both: its logical column switches the title on, its text names it.
    {.soort = Soort::Vlag, .item = "Show_detail_title", .element = "show_detail_title"},
    {.soort = Soort::Tekst,
     .item = "Show_detail_title",
     .element = "name_detail_title",
     .standaard = "Zaakgegevens"},
    kRegelKaartVersie,
    {.soort = Soort::Keuze,
     .item = "Map_detail_type",
     .element = "map_detail_type",
     .standaard = "road",
     .keuzes = kKaartSoorten},
    {.soort = Soort::Getal, .item = "Map_detail_zoom", .element = "map_detail_zoom", .getal = 19},
    {.soort = Soort::Tekst,
     .item = "Aanvrager_title",
     .element = "aanvrager_title",
     .standaard = "Aanvrager"},
    {.soort = Soort::Tekst,
     .item = "Architect_title",
     .element = "architect_title",
     .standaard = "Architect"},
    {.soort = Soort::Tekst,
     .item = "Locatie_title",
     .element = "locatie_title",
     .standaard = "Locatie"},
    {.soort = Soort::Tekst,
     .item = "Vergunning_title",
     .element = "vergunning_title",
     .standaard = "Zaak"},
    {.soort = Soort::Tekst,
     .item = "Toetsing_title",
     .element = "toetsing_title",
     .standaard = "Toetsing"},
    {.soort = Soort::Tekst,
     .item = "Adviezen_title",
     .element = "adviezen_title",
     .standaard = "Adviezen"},
    {.soort = Soort::Tekst,
     .item = "Toestemmingen_title",
     .element = "toestemmingen_title",
     .standaard = "Onderdelen"},
    {.soort = Soort::Tekst,
     .item = "Bezwaarberoep_title",
     .element = "bezwaarberoep_title",
     .standaard = "Bezwaar en beroep"},
    {.soort = Soort::MeerInfo, .element = "more_info"},
};

}  // namespace

void SchrijfDetailMeta(TPublicatieZaroWorker& worker) {
    TXmlBouwer& bouwer = *worker.Parser();
    TInstellingenSectie instellingen;
    instellingen.Laden(worker.Verbonden(), kPublicatieSectie, TMetaSchrijver::Items(kRegels));
    TXMLItem& meta = bouwer.AddItem(&worker.Document(), "Meta");
    bouwer.AddValue(&meta, "coordinaatstelsel", worker.Stelsel());
    TMetaSchrijver(bouwer, meta, instellingen).Regels(kRegels);
}

}  // namespace zr::detail
