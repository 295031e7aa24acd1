// Writers of the meta settings that the list and the detail response share: every value comes
// from the publication section of the settings table and falls back to a built-in default, so a
// database without these rows still yields a complete block.

#include <string>

#include "data/FZaroDatamodule.h"
#include "infrastructure/UBexLib.h"
#include "worker/UPublicatieZaroWorker.h"

namespace zr {

void TPublicatieZaroWorker::MetaTekst(TXMLItem& ouder, std::string_view item,
                                      std::string_view standaard, std::string_view element) {
    const std::string waarde = FDatamodule->LeesTekst(kPublicatieSectie, item);
    // Only the empty text falls back: blanks are a stored value and leave the element empty.
    FParser->AddValue(&ouder, element, waarde.empty() ? standaard : std::string_view(waarde));
}

void TPublicatieZaroWorker::MetaGetal(TXMLItem& ouder, std::string_view item, double standaard,
                                      std::string_view element) {
    const double waarde = FDatamodule->LeesGetal(kPublicatieSectie, item);
    const bool bruikbaar = FDatamodule->Gevonden && waarde != 0.0;
    FParser->AddValue(&ouder, element, FloatToStrSep(bruikbaar ? waarde : standaard, '.'));
}

void TPublicatieZaroWorker::MetaMeerInfo(TXMLItem& ouder) {
    std::string basis = FDatamodule->LeesTekst(kPublicatieSectie, "info_htm_basis");
    if (basis.empty()) {
        FParser->AddItem(&ouder, "more_info");
        return;
    }
    for (const char* variabele : {"info_htm_var1", "info_htm_var2", "info_htm_var3"}) {
        const std::string placeholder = std::string("%") + variabele + "%";
        basis =
            ReplaceAll(basis, placeholder, FDatamodule->LeesTekst(kPublicatieSectie, variabele));
    }
    // The writer passes a text that starts with a CDATA opener through unescaped, so the web site
    // receives the HTML fragment as it is configured.
    FParser->AddValue(&ouder, "more_info", "<![CDATA[" + basis + "]]>");
}

void TPublicatieZaroWorker::MetaKeuze(TXMLItem& ouder, std::string_view item,
                                      std::initializer_list<std::string_view> toegestaan,
                                      std::string_view standaard, std::string_view element) {
    const std::string waarde = FDatamodule->LeesTekst(kPublicatieSectie, item);
    std::string_view tekst = standaard;
    for (const std::string_view woord : toegestaan) {
        if (SameText(waarde, woord)) {
            tekst = waarde;
            break;
        }
    }
    FParser->AddValue(&ouder, element, tekst);
}

void TPublicatieZaroWorker::MetaVlag(TXMLItem& ouder, std::string_view item,
                                     std::string_view element) {
    const std::string waarde = FDatamodule->LeesLogic(kPublicatieSectie, item);
    FParser->AddValue(&ouder, element, waarde == "T" ? "true" : "false");
}

}  // namespace zr
