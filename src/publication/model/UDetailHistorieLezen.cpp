// Readers of the procedure history of one case. How much of the steps and advices is shown is
// set per installation in the settings section "RUVO-STATUSINFO"; part permits and objection or
// appeal data exist only for environmental-planning cases.

#include <cmath>
#include <string>

#include "data/SluitBijEinde.h"
#include "data/SqlDelen.h"
#include "data/UModule.h"
#include "publication/model/UDetailGegevens.h"

namespace zr {

namespace {

constexpr std::string_view kProcedurestappen = "Procedurestappen";
constexpr std::string_view kAdviezen = "Adviezen";

// Reads every row from the current one to the end into a new record appended to `lijst`.
template <typename Record>
void LeesRijen(db::Dataset& dataset, std::vector<Record>& lijst) {
    for (; !dataset.Eof(); dataset.Next()) {
        Record record;
        record.Lees(dataset);
        lijst.push_back(std::move(record));
    }
}

}  // namespace

int TDetailGegevens::StatusInfoModus(std::string_view item) {
    if (!FStatusInfo) {
        FStatusInfo.emplace();
        FStatusInfo->Laden(*FDatamodule, kStatusInfoSectie, {kProcedurestappen, kAdviezen});
    }
    const std::optional<double> getal = FStatusInfo->Getal(item);
    // Only the small whole numbers are modes; anything else (huge, not a number) is "off".
    if (!getal || !(std::fabs(*getal) < 1000.0)) return 0;
    // A stored fraction rounds half to even, as the number column is read as a whole number.
    return static_cast<int>(std::nearbyint(*getal));
}

int TDetailGegevens::ProcedurestappenModus() {
    const int modus = StatusInfoModus(kProcedurestappen);
    return modus >= 1 && modus <= 3 ? modus : 0;
}

int TDetailGegevens::AdviezenModus() {
    const int modus = StatusInfoModus(kAdviezen);
    return modus >= 1 && modus <= 2 ? modus : 0;
}

void TDetailGegevens::LeesProcedurestappen() {
    const int modus = ProcedurestappenModus();
    if (modus == 0) return;
    SluitBijEinde sluit(*FDataset);
    std::string rest =
        " and DlIngebruik = :InGebruik and dvtrmvoorwjn = :Voorwaarde"
        " and ddtrmafgehandeld is not null";
    db::Params params{{"InGebruik", std::string("T")}, {"Voorwaarde", std::string("N")}};
    if (modus == 3) {
        rest += " and DlFataal = :Fataal";
        params.push_back({"Fataal", std::string("T")});
    }
    // Steps of equal number in the order of what is shown of them, and a step without a number
    // after the numbered ones, so that every engine lists the same steps in the same order.
    rest += modus == 1
                ? " order by ddtrmafgehandeld, " +
                      OrdeNullLaatst({"DntrmVolgnr", "dvtrmprocedurenaam", "dvtrmomschrijving"})
                : " order by " + OrdeNullLaatst({"DntrmVolgnr", "ddtrmafgehandeld",
                                                 "dvtrmprocedurenaam", "dvtrmomschrijving"});
    OpenMetSleutel("Select * from vwfrmtermijnbewstappen", FModuleInfo.moduleSleutel, rest,
                   std::move(params));
    if (IsLeeg(*FDataset)) return;
    // Only the step completed last (among equal dates the highest sequence number) is shown.
    if (modus == 1) {
        for (std::size_t rij = 1; rij < FDataset->RecordCount(); ++rij) FDataset->Next();
    }
    LeesRijen(*FDataset, FToetsingen);
}

void TDetailGegevens::LeesAdviezen() {
    const int modus = AdviezenModus();
    if (modus == 0) return;
    SluitBijEinde sluit(*FDataset);
    OpenMetSleutel(
        "select dvomschradviesinstantie, dladviespositief, ddadviesdatum  from vwadvies_instantie",
        FModuleInfo.moduleSleutel,
        std::string(modus == 1 ? " and ddadviesdatum is not null" : "") + " order by " +
            OrdeNullLaatst({"ddadviesdatum", "dvomschradviesinstantie", "dladviespositief"}));
    LeesRijen(*FDataset, FAdviezen);
}

void TDetailGegevens::LeesToestemmingen() {
    if (!FModuleInfo.bezwaarEnToestemmingen) return;
    SluitBijEinde sluit(*FDataset);
    OpenMetSleutel("select dvtoestemmingnaam, dvwerkzaamheden  from vwtoestemmingen",
                   FModuleInfo.moduleSleutel,
                   " and ddingetrokken is null order by " +
                       OrdeNullLaatst({"dvtoestemmingnaam", "dvwerkzaamheden"}));
    LeesRijen(*FDataset, FToestemmingen);
}

void TDetailGegevens::LeesBezwaarBeroep() {
    if (!FModuleInfo.bezwaarEnToestemmingen) return;
    const db::Dataset& rij = *FDataset;
    if (rij.FieldByName("ddindieningbezwaar").AsDateTime().IsZero() &&
        rij.FieldByName("ddrbindieningberoep").AsDateTime().IsZero()) {
        return;
    }
    auto record = std::make_unique<TBezwaarBeroep>();
    record->Lees(rij);
    FBezwaarBeroep = std::move(record);
}

}  // namespace zr
