// The procedure history of the case page: objection and appeal, procedure steps, advices and
// part permits. A section without content is left out of the response entirely.

#include "publication/detail/UHistorieSecties.h"

#include "publication/model/UInvoer.h"

namespace zr::detail {

namespace {

// Local to this file, so changing it affects the history dates but not those of the case data.
constexpr std::string_view kDatumPatroon = "yyyy-mm-dd";

}  // namespace

void SchrijfBezwaarBeroep(TXmlBouwer& bouwer, TXMLItem& document, const TBezwaarBeroep* record) {
    // Null means the case has no such data; returning before AddItem is what keeps the section out
    // of the response.
    if (record == nullptr) return;
    TXMLItem& sectie = bouwer.AddItem(&document, "BezwaarBeroep");
    // Sends the six dates of this section through one pattern; the rulings themselves are written
    // as plain text.
    const auto datum = [&](std::string_view naam, DateTime waarde) {
        bouwer.AddValue(&sectie, naam, DatumTekst(kDatumPatroon, waarde));
    };
    datum("BezwaarIngediendDatum", record->FBezwaarIngediend);
    datum("BezwaarUitspraakDatum", record->FBezwaarUitspraakDatum);
    bouwer.AddValue(&sectie, "BezwaarUitspraak", record->FBezwaarUitspraak);
    datum("BeroepRbIngediendDatum", record->FBeroepRbIngediend);
    datum("BeroepRbUitspraakDatum", record->FBeroepRbUitspraakDatum);
    bouwer.AddValue(&sectie, "BeroepRbUitspraak", record->FBeroepRbUitspraak);
    // This last stage has two dates only: unlike the two stages before it, no ruling text is
    // written.
    datum("BeroepRvSIngediendDatum", record->FBeroepRvSIngediend);
    datum("BeroepRvSUitspraakDatum", record->FBeroepRvSUitspraakDatum);
}

// Writes one Toetsing element with a Procedurestap per list entry, in list order; two steps give
// one section with two children. Any sorting must therefore be done before the list gets here.
void SchrijfToetsing(TXmlBouwer& bouwer, TXMLItem& document, const std::vector<TToetsing>& lijst) {
    if (lijst.empty()) return;
    TXMLItem& sectie = bouwer.AddItem(&document, "Toetsing");
    for (const TToetsing& stap : lijst) {
        // `sectie` is used again on each pass, so this relies on the builder keeping an item in
        // place while children are added to it.
        TXMLItem& element = bouwer.AddItem(&sectie, "Procedurestap");
        bouwer.AddValue(&element, "ProcedureNaam", stap.FProcedureNaam);
        // The element name differs from its source: the step's description is published as
        // ProcedureOnderdeel.
        bouwer.AddValue(&element, "ProcedureOnderdeel", stap.FOmschrijving);
        bouwer.AddValue(&element, "DatumAfgehandeld",
                        DatumTekst(kDatumPatroon, stap.FDatumAfgehandeld));
    }
}

// Works as SchrijfToetsing does: the early return avoids an empty Adviezen element, and the
// advices keep their list order.
void SchrijfAdviezen(TXmlBouwer& bouwer, TXMLItem& document, const std::vector<TAdvies>& lijst) {
    if (lijst.empty()) return;
    TXMLItem& sectie = bouwer.AddItem(&document, "Adviezen");
    for (const TAdvies& advies : lijst) {
        TXMLItem& element = bouwer.AddItem(&sectie, "Advies");
        bouwer.AddValue(&element, "Adviesinstantie", advies.FInstantie);
        bouwer.AddValue(&element, "Advieswaarde", advies.FWaarde);
        bouwer.AddValue(&element, "DatumAdvies", DatumTekst(kDatumPatroon, advies.FDatum));
    }
}

// The only list section without dates: each part permit gives its name and its work, again in list
// order.
void SchrijfToestemmingen(TXmlBouwer& bouwer, TXMLItem& document,
                          const std::vector<TToestemming>& lijst) {
    if (lijst.empty()) return;
    TXMLItem& sectie = bouwer.AddItem(&document, "Toestemmingen");
    for (const TToestemming& toestemming : lijst) {
        TXMLItem& element = bouwer.AddItem(&sectie, "Toestemming");
        bouwer.AddValue(&element, "Toestemmingsnaam", toestemming.FNaam);
        bouwer.AddValue(&element, "Werkzaamheden", toestemming.FWerkzaamheden);
    }
}

}  // namespace zr::detail
