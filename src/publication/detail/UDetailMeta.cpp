// The presentation settings of the case page. Every value has a built-in default, so a database
// without these settings still gives the web site a complete block. The block's settings are
// read in one query: the case page is asked for far more often than the list, and one round
// trip per setting would dominate its answer time.

#include "infrastructure/UBexLib.h"
#include "publication/detail/UInstellingenSectie.h"
#include "worker/UPublicatieZaroWorker.h"

namespace zr {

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
constexpr std::string_view kInfoBasis = "info_htm_basis";
constexpr std::string_view kInfoVariabelen[] = {"info_htm_var1", "info_htm_var2", "info_htm_var3"};

// The rules the list's meta block applies to each kind of setting, here on settings read at once.
class MetaSchrijver {
  public:
    MetaSchrijver(TBexParser& parser, TXMLItem& meta, const TInstellingenSectie& instellingen)
        : parser_(parser), meta_(meta), instellingen_(instellingen) {}

    // Only the empty text falls back: blanks are a stored value and leave the element empty.
    void Tekst(const Tekst& tekst) {
        const std::string waarde = instellingen_.Tekst(tekst.item);
        parser_.AddValue(&meta_, tekst.element, waarde.empty() ? tekst.standaard : waarde);
    }
    void Vlag(std::string_view item, std::string_view element) {
        parser_.AddValue(&meta_, element, instellingen_.Logic(item) == "T" ? "true" : "false");
    }
    // The stored text as stored when it is one of `toegestaan` ignoring case, else the default.
    void Keuze(std::string_view item, std::initializer_list<std::string_view> toegestaan,
               std::string_view standaard, std::string_view element) {
        const std::string waarde = instellingen_.Tekst(item);
        std::string_view tekst = standaard;
        for (const std::string_view woord : toegestaan) {
            if (SameText(waarde, woord)) tekst = waarde;
        }
        parser_.AddValue(&meta_, element, tekst);
    }
    // A stored 0 counts as not set.
    void Getal(std::string_view item, double standaard, std::string_view element) {
        const std::optional<double> waarde = instellingen_.Getal(item);
        const double getal = waarde && *waarde != 0.0 ? *waarde : standaard;
        parser_.AddValue(&meta_, element, FloatToStrSep(getal, '.'));
    }
    // The configured HTML fragment with its placeholders filled in, as a CDATA section.
    void MeerInfo() {
        std::string basis = instellingen_.Tekst(kInfoBasis);
        if (basis.empty()) {
            parser_.AddItem(&meta_, "more_info");
            return;
        }
        for (const std::string_view variabele : kInfoVariabelen) {
            basis = ReplaceAll(basis, "%" + std::string(variabele) + "%",
                               instellingen_.Tekst(variabele));
        }
        parser_.AddValue(&meta_, "more_info", "<![CDATA[" + basis + "]]>");
    }

  private:
    TBexParser& parser_;
    TXMLItem& meta_;
    const TInstellingenSectie& instellingen_;
};

}  // namespace

void TPublicatieZaroWorker::SchrijfDetailMeta() {
    TInstellingenSectie instellingen;
    instellingen.Laden(
        FDatamodule->TblInstel, kPublicatieSectie,
        {kKop[0].item, kKop[1].item, kKop[2].item, kShowDetailTitle, kMapVersion, kMapDetailType,
         kMapDetailZoom, kTitels[0].item, kTitels[1].item, kTitels[2].item, kTitels[3].item,
         kTitels[4].item, kTitels[5].item, kTitels[6].item, kTitels[7].item, kInfoBasis,
         kInfoVariabelen[0], kInfoVariabelen[1], kInfoVariabelen[2]});

    TXMLItem& meta = FParser->AddItem(FDocument, "Meta");
    MetaSchrijver schrijf(*FParser, meta, instellingen);
    FParser->AddValue(&meta, "coordinaatstelsel", FStelsel);
    for (const Tekst& tekst : kKop) schrijf.Tekst(tekst);
    // One settings row serves both: its logical column switches the title on, its text names it.
    schrijf.Vlag(kShowDetailTitle, "show_detail_title");
    schrijf.Tekst({kShowDetailTitle, "name_detail_title", "Zaakgegevens"});
    schrijf.Keuze(kMapVersion, {"bgt", "osm", "gmap3"}, "bgt", "map_version");
    schrijf.Keuze(kMapDetailType, {"road", "satellite"}, "road", "map_detail_type");
    schrijf.Getal(kMapDetailZoom, 19, "map_detail_zoom");
    for (const Tekst& titel : kTitels) schrijf.Tekst(titel);
    schrijf.MeerInfo();
}

}  // namespace zr
