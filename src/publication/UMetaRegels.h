#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "publication/model/UInstellingBron.h"
#include "worker/UXmlBouwer.h"

namespace zr {

// One element of a Meta block and the setting of the publication section it shows.
struct TMetaRegel {
    enum class Soort { Tekst, Vlag, Keuze, Getal, MeerInfo };
    Soort soort;
    std::string_view item = {};  // not used by MeerInfo, which reads its own items
    std::string_view element = {};
    std::string_view standaard = {};                // Tekst, Keuze
    std::span<const std::string_view> keuzes = {};  // Keuze: the texts allowed
    double getal = 0;                               // Getal: the default
};

// The rows both blocks have.
inline constexpr std::string_view kKaartVersies[] = {"bgt", "osm", "gmap3"};
inline constexpr std::string_view kKaartSoorten[] = {"road", "satellite"};
inline constexpr TMetaRegel kRegelTemplate{.soort = TMetaRegel::Soort::Tekst,
                                           .item = "Template",
                                           .element = "template",
                                           .standaard = "default"};
inline constexpr TMetaRegel kRegelKaartVersie{.soort = TMetaRegel::Soort::Keuze,
                                              .item = "Map_version",
                                              .element = "map_version",
                                              .standaard = "bgt",
                                              .keuzes = kKaartVersies};
inline constexpr TMetaRegel kRegelTerug{.soort = TMetaRegel::Soort::Tekst,
                                        .item = "Back_to_index",
                                        .element = "back_to_index",
                                        .standaard = "Naar het weekoverzicht"};

// The rules of the list's and the detail's meta blocks, each adding one element under `ouder`
// from a setting, with a built-in default when the setting is not usable.
class TMetaSchrijver {
  public:
    // The items MeerInfo reads.
    static constexpr std::string_view kMeerInfoItems[] = {"info_htm_basis", "info_htm_var1",
                                                          "info_htm_var2", "info_htm_var3"};

    TMetaSchrijver(TXmlBouwer& parser, TXMLItem& ouder, const TMetaBron& bron)
        : parser_(parser), ouder_(ouder), bron_(bron) {}

    // Only the empty text falls back: blanks are a stored value and leave the element empty.
    void Tekst(std::string_view item, std::string_view standaard, std::string_view element);
    // "true" only for exactly "T".
    void Vlag(std::string_view item, std::string_view element);
    // The stored text as stored when it is one of `toegestaan` ignoring case, else the default.
    void Keuze(std::string_view item, std::span<const std::string_view> toegestaan,
               std::string_view standaard, std::string_view element);
    void Keuze(std::string_view item, std::initializer_list<std::string_view> toegestaan,
               std::string_view standaard, std::string_view element) {
        Keuze(item, std::span(toegestaan.begin(), toegestaan.size()), standaard, element);
    }
    // A missing row or a stored 0 counts as not set.
    void Getal(std::string_view item, double standaard, std::string_view element);
    // The configured HTML fragment with its placeholders filled in, as a CDATA section.
    void MeerInfo();
    // Each row's element by its rule, in the rows' order.
    void Regels(std::span<const TMetaRegel> regels);

    // The settings items the rows read, MeerInfo's included, to load them at once.
    static std::vector<std::string_view> Items(std::span<const TMetaRegel> regels);

  private:
    TXmlBouwer& parser_;
    TXMLItem& ouder_;
    const TMetaBron& bron_;
};

}  // namespace zr
