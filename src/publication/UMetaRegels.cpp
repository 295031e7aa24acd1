/*
 * Turns settings into XML elements under one parent. Each writer method reads its setting from
 * bron_, decides between the stored value and a fallback, and passes the result to parser_. Regels
 * drives these methods from a table of rules, while Items lists the settings that same table
 * reads, so a caller can load them before Regels runs.
 */
#include "publication/UMetaRegels.h"

#include "infrastructure/UBexLib.h"

namespace zr {

void TMetaSchrijver::Tekst(std::string_view item, std::string_view standaard,
                           std::string_view element) {
    const std::string waarde = bron_.Tekst(item);
    parser_.AddValue(&ouder_, element, waarde.empty() ? standaard : std::string_view(waarde));
}

void TMetaSchrijver::Vlag(std::string_view item, std::string_view element) {
    parser_.AddValue(&ouder_, element, bron_.Logic(item) == "T" ? "true" : "false");
}

void TMetaSchrijver::Keuze(std::string_view item, std::span<const std::string_view> toegestaan,
                           std::string_view standaard, std::string_view element) {
    // Must outlive the loop, since tekst may point into it until AddValue. A stored "OSM" matches
    // the allowed "osm" and is written as "OSM".
    const std::string waarde = bron_.Tekst(item);
    std::string_view tekst = standaard;
    for (const std::string_view woord : toegestaan) {
        if (SameText(waarde, woord)) {
            tekst = waarde;
            break;
        }
    }
    parser_.AddValue(&ouder_, element, tekst);
}

void TMetaSchrijver::Getal(std::string_view item, double standaard, std::string_view element) {
    const std::optional<double> waarde = bron_.Getal(item);
    const double getal = waarde && *waarde != 0.0 ? *waarde : standaard;
    parser_.AddValue(&ouder_, element, FloatToStrSep(getal, '.'));
}

void TMetaSchrijver::MeerInfo() {
    std::string basis = bron_.Tekst("info_htm_basis");
    if (basis.empty()) {
        // The element is present even when no fragment is configured.
        parser_.AddItem(&ouder_, "more_info");
        return;
    }
    // Skips the first item, the fragment itself. The placeholder is the item name between percent
    // signs, such as %info_htm_var1%. Variables are filled in one after another, so a
    // %info_htm_var2% inside the text of the first is replaced too.
    for (const std::string_view variabele : std::span(kMeerInfoItems).subspan(1)) {
        basis = ReplaceAll(basis, "%" + std::string(variabele) + "%", bron_.Tekst(variabele));
    }
    // The writer passes a text that starts with a CDATA opener through unescaped, so the web site
    // receives the HTML fragment as it is configured.
    parser_.AddValue(&ouder_, "more_info", "<![CDATA[" + basis + "]]>");
}

void TMetaSchrijver::Regels(std::span<const TMetaRegel> regels) {
    for (const TMetaRegel& regel : regels) {
        // There is no default branch: a new Soort needs a case here, and in Items if it reads
        // settings of its own.
        switch (regel.soort) {
            case TMetaRegel::Soort::Tekst:
                Tekst(regel.item, regel.standaard, regel.element);
                break;
            case TMetaRegel::Soort::Vlag:
                Vlag(regel.item, regel.element);
                break;
            case TMetaRegel::Soort::Keuze:
                Keuze(regel.item, regel.keuzes, regel.standaard, regel.element);
                break;
            case TMetaRegel::Soort::Getal:
                Getal(regel.item, regel.getal, regel.element);
                break;
            case TMetaRegel::Soort::MeerInfo:
                MeerInfo();
                break;
        }
    }
}

// The result holds views, so the texts behind the rules must outlive it.
std::vector<std::string_view> TMetaSchrijver::Items(std::span<const TMetaRegel> regels) {
    std::vector<std::string_view> items;
    for (const TMetaRegel& regel : regels) {
        if (regel.soort == TMetaRegel::Soort::MeerInfo) {
            items.insert(items.end(), std::begin(kMeerInfoItems), std::end(kMeerInfoItems));
        } else {
            items.push_back(regel.item);
        }
    }
    return items;
}

}  // namespace zr
