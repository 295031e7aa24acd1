#include "publication/list/UPublicatieLijst.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/DateTime.h"
#include "publication/list/UAanvraagUitvoer.h"
#include "publication/list/ULijstMeta.h"

namespace zr {

namespace {

// Entries selected before the next are written: small enough that a list's memory stays that
// of its query rows, large enough that the hand-over costs nothing next to the writing.
constexpr std::size_t kLijstPartij = 256;

}  // namespace

std::string TLijstOperatie::Voer(std::string_view vanaf, std::string_view totmet) {
    TPublicatieZaroWorker& w = worker_;
    w.StartDocument();
    TXmlBouwer& bouwer = *w.Parser();
    TXMLItem& document = w.Document();
    w.Log(3, "Test parameter");
    const bool geldig = w.Schrijf(w.Aanroep().ControleerLijst(vanaf, totmet)).Gelukt();

    bouwer.AddValue(&document, "DatumVanaf", FormatDateTime("yyyy-mm-dd", w.DatumVanaf()));
    bouwer.AddValue(&document, "DatumTotMet", FormatDateTime("yyyy-mm-dd", w.DatumTotMet()));
    if (w.Opgezet()) lijst::SchrijfLijstMeta(w);
    TXMLItem& aanvragen = bouwer.AddItem(&document, "Aanvragen");

    if (!geldig) {
        std::string resultaat = bouwer.GetXML();
        w.Log(3, "Foutcode " + w.VerwerkingscodeTekst());
        w.Log(3, "");
        return resultaat;
    }

    w.Log(3, "");
    w.Log(3, "Init Aanvragen");
    w.Log(3, "ok");
    w.Log(3, "");
    w.Log(3, "PublicatieVerzoek");
    // Entries are written and dropped a batch at a time while the selection goes on, so a long
    // list holds neither all its entries nor the whole document in memory.
    bool begonnen = false;
    const auto schrijf = [&](std::vector<std::unique_ptr<TObjPublicatieVerzoek>> partij) {
        if (!begonnen) {
            begonnen = true;
            w.Log(3, "Publicatielijst maken");
            w.Log(3, "Test op Publicaties");
            w.Log(3, "");
            w.Log(3, "Er is een publicatielijst");
            w.Log(3, "Opbouwen van vergunningen xml");
            // The code is final before the first entry: a streamed document's start goes out
            // with the first entries, and a failure after that breaks the answer off instead
            // of changing it.
            w.ZetVerwerkt();
        }
        for (std::unique_ptr<TObjPublicatieVerzoek>& verzoek : partij) {
            lijst::SchrijfAanvraag(bouwer, aanvragen, *verzoek, w.Aanroep().Huisnummers());
            verzoek.reset();
            bouwer.Flush(aanvragen);
        }
    };
    w.Aanroep().Lijst({}, schrijf, kLijstPartij);
    if (!begonnen) {
        w.Log(3, "Publicatielijst maken");
        w.Log(3, "Test op Publicaties");
        w.Log(3, "Niets aanwezig : StatusSoort = Verwerkt");
        w.Log(3, "");
        w.ZetVerwerkt();
        return bouwer.GetXML();
    }
    w.Log(3, "klaar : StatusSoort = Verwerkt");
    return bouwer.GetXML();
}

}  // namespace zr
