#include "publication/detail/UDetailOperatie.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "data/UModule.h"
#include "infrastructure/UBexLib.h"
#include "publication/UPerceeladresgegevens.h"
#include "publication/detail/UDetailMeta.h"
#include "publication/detail/UDetailSecties.h"
#include "publication/detail/UHistorieSecties.h"
#include "publication/model/UDetailGegevens.h"

namespace zr {

namespace {

// The case key as the integer the reader binds: decimal digits (with an optional sign) that fit
// a 32-bit key; nothing for any other text.
std::optional<std::int32_t> SleutelWaarde(std::string_view tekst) {
    long long waarde = 0;
    if (!TryStrToInt(tekst, waarde)) return std::nullopt;
    if (waarde < std::numeric_limits<std::int32_t>::min() ||
        waarde > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(waarde);
}

// Passed to SchrijfDetail for a key text that is no case key: no 32-bit key can equal it.
constexpr long long kGeenSleutel = std::numeric_limits<long long>::min();

}  // namespace

std::string TDetailOperatie::Voer(std::string_view sleutel, std::string_view module) {
    TPublicatieZaroWorker& w = worker_;
    w.StartDocument();
    TXmlBouwer& bouwer = *w.Parser();
    TXMLItem& document = w.Document();
    w.Log(3, "Test parameter");

    const bool invoerGoed = w.Schrijf(w.Aanroep().ControleerDetail(sleutel, module)).Gelukt();

    // A key text that is no number is echoed as 0.
    const std::optional<std::int32_t> sleutelWaarde = SleutelWaarde(sleutel);
    char getal[16];
    const auto eind = std::to_chars(getal, getal + sizeof getal, sleutelWaarde.value_or(0)).ptr;
    bouwer.AddValue(&document, "Sleutel", std::string_view(getal, eind - getal));
    bouwer.AddValue(&document, "Module", module);

    if (w.Opgezet()) detail::SchrijfDetailMeta(w);

    if (invoerGoed) {
        w.Log(3, "");
        w.ZetVerwerkt();
        SchrijfDetail(sleutelWaarde ? *sleutelWaarde : kGeenSleutel, module.front());
        w.Log(3, "klaar : StatusSoort = Verwerkt");
        return bouwer.GetXML();
    }

    SchrijfGeenZaak();
    std::string resultaat = bouwer.GetXML();
    w.Log(3, "Foutcode " + w.VerwerkingscodeTekst());
    w.Log(3, "");
    return resultaat;
}

void TDetailOperatie::SchrijfGeenZaak() {
    TXmlBouwer& bouwer = *worker_.Parser();
    bouwer.AddItem(&worker_.Document(), "Perceeladresgegevens");
    bouwer.AddItem(&worker_.Document(), "VergunningGegevens");
}

void TDetailOperatie::SchrijfDetail(long long sleutel, char module) {
    TPublicatieZaroWorker& w = worker_;
    const std::unique_ptr<TDetailGegevens> gegevens = w.Aanroep().Zaak(module, sleutel);
    if (!gegevens) {
        // A letter without a module has no reader (the check lets none through); a key without a
        // case is answered 700 with empty sections.
        if (w.Aanroep().Fout() != kFoutNietGevonden) return;
        w.SetFout(kFoutNietGevonden);
        SchrijfGeenZaak();
        return;
    }

    TXmlBouwer& bouwer = *w.Parser();
    TXMLItem& document = w.Document();
    if (gegevens->AanvragerGepubliceerd())
        detail::SchrijfContact(bouwer, document, &gegevens->Aanvrager(), "Avr", true, "Aanvrager");
    detail::SchrijfContact(bouwer, document, gegevens->Architect(), "Arc", false, "Architect");
    SchrijfPerceeladresgegevens(bouwer, document, gegevens->Perceeladres(),
                                w.Aanroep().Huisnummers(), TLokatieInhoud::ZonderKadaster);
    detail::SchrijfVergunningGegevens(bouwer, document, gegevens->Vergunning());
    // The reader reads objection and appeal only where the settings publish them.
    detail::SchrijfBezwaarBeroep(bouwer, document, gegevens->BezwaarBeroep());
    detail::SchrijfToetsing(bouwer, document, gegevens->Toetsingen());
    detail::SchrijfAdviezen(bouwer, document, gegevens->Adviezen());
    detail::SchrijfToestemmingen(bouwer, document, gegevens->Toestemmingen());
}

}  // namespace zr
