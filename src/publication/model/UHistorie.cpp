/*
 * Copies the current row of an open dataset into plain history records. The caller positions the
 * dataset, moves it on and closes it; LeesRijen does so for steps, advices and part permits, while
 * the objection record is taken from the case row. Ruling codes are turned into display text on
 * the way.
 */
#include "publication/model/UHistorie.h"

namespace zr {

void TToetsing::Lees(const db::Dataset& dataset) {
    FProcedureNaam = dataset.FieldByName("dvtrmprocedurenaam").AsString();
    FOmschrijving = dataset.FieldByName("dvtrmomschrijving").AsString();
    FDatumAfgehandeld = dataset.FieldByName("ddtrmafgehandeld").AsDateTime();
}

void TAdvies::Lees(const db::Dataset& dataset) {
    FInstantie = dataset.FieldByName("dvomschradviesinstantie").AsString();
    FWaarde = dataset.FieldByName("dladviespositief").AsString();
    FDatum = dataset.FieldByName("ddadviesdatum").AsDateTime();
}

void TToestemming::Lees(const db::Dataset& dataset) {
    // The column names differ in case from those in the select of LeesToestemmingen, so this
    // relies on a field lookup that ignores case.
    FNaam = dataset.FieldByName("dvToestemmingnaam").AsString();
    FWerkzaamheden = dataset.FieldByName("dvWerkzaamheden").AsString();
}

// LeesBezwaarBeroep asks for this record once either the objection or the first appeal has a
// filing date, so the other parts may hold zero dates and empty rulings.
void TBezwaarBeroep::Lees(const db::Dataset& dataset) {
    FBezwaarIngediend = dataset.FieldByName("ddindieningbezwaar").AsDateTime();
    FBezwaarUitspraakDatum = dataset.FieldByName("ddbezwbesluit").AsDateTime();
    FBezwaarUitspraak = UitspraakTekst(dataset.FieldByName("dvbezwaardbesl").AsString());
    FBeroepRbIngediend = dataset.FieldByName("ddrbindieningberoep").AsDateTime();
    FBeroepRbUitspraakDatum = dataset.FieldByName("ddrbuitspraak").AsDateTime();
    FBeroepRbUitspraak = UitspraakTekst(dataset.FieldByName("dvrbaardbesl").AsString());
    FBeroepRvSIngediend = dataset.FieldByName("ddrvsindieningberoep").AsDateTime();
    FBeroepRvSUitspraakDatum = dataset.FieldByName("ddrvsuitspraak").AsDateTime();
}

std::string TBezwaarBeroep::UitspraakTekst(std::string_view code) {
    // Has to come first, or a case without a decision would fall through to "Gegrond".
    if (code.empty()) return {};
    if (code == "N" || code == "n") return "Niet ontvankelijk";
    if (code == "O" || code == "o") return "Ongegrond";
    return "Gegrond";
}

}  // namespace zr
