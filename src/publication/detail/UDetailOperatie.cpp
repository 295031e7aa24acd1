#include "publication/detail/UDetailOperatie.h"

#include <charconv>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string>

#include "data/UModule.h"
#include "infrastructure/UBexLib.h"
#include "publication/UPerceeladresgegevens.h"
#include "publication/model/UDetailGegevens.h"
#include "publication/detail/UDetailMeta.h"
#include "publication/detail/UDetailSecties.h"
#include "publication/detail/UHistorieSecties.h"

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

    bool invoerGoed = false;
    try {
        invoerGoed = w.ControleerDetailInvoer(sleutel, module);
    } catch (const std::exception&) {
        // A failing check query refuses the request with the code as it stands (normally 999).
        invoerGoed = false;
    }
    if (invoerGoed) w.LeesStelsel();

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
    std::unique_ptr<TDetailGegevens> gegevens = MaakDetailGegevens(module);
    if (!gegevens) return;
    // A key that no 32-bit case key can equal finds no case, like any unknown key; it is not
    // looked up, so text that is no number never selects the case stored under key 0.
    if (sleutel < std::numeric_limits<std::int32_t>::min() ||
        sleutel > std::numeric_limits<std::int32_t>::max()) {
        w.SetFout(kFoutNietGevonden);
        SchrijfGeenZaak();
        return;
    }

    TdmZaro& dm = w.Verbonden();
    const bool aanvragerPubliceren = w.AanvragerPubliceren();
    const bool bezwaarBeroepPubliceren = gegevens->BezwaarBeroepPubliceren(dm);

    gegevens->Initialiseer(dm, dm.TblTbWorker, w.Stelsel(), static_cast<std::int32_t>(sleutel));
    if (!gegevens->Laden(aanvragerPubliceren, bezwaarBeroepPubliceren)) {
        w.SetFout(kFoutNietGevonden);
        SchrijfGeenZaak();
        return;
    }

    TXmlBouwer& bouwer = *w.Parser();
    TXMLItem& document = w.Document();
    if (aanvragerPubliceren)
        detail::SchrijfContact(bouwer, document, &gegevens->Aanvrager(), "Avr", true, "Aanvrager");
    detail::SchrijfContact(bouwer, document, gegevens->Architect(), "Arc", false, "Architect");
    SchrijfPerceeladresgegevens(bouwer, document, gegevens->Perceeladres(), w,
                                TLokatieInhoud::ZonderKadaster);
    detail::SchrijfVergunningGegevens(bouwer, document, gegevens->Vergunning());
    if (bezwaarBeroepPubliceren)
        detail::SchrijfBezwaarBeroep(bouwer, document, gegevens->BezwaarBeroep());
    detail::SchrijfToetsing(bouwer, document, gegevens->Toetsingen());
    detail::SchrijfAdviezen(bouwer, document, gegevens->Adviezen());
    detail::SchrijfToestemmingen(bouwer, document, gegevens->Toestemmingen());
}

}  // namespace zr
