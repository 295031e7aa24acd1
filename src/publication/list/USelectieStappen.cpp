// The selections that need the procedure steps or the consents besides the case views: the
// published procedures of modules B and O, the decision steps of module M and the consents of
// module W.

#include <string>
#include <vector>

#include "data/SqlDelen.h"
#include "data/UObjRij.h"
#include "infrastructure/UBexLib.h"
#include "publication/list/UObjaanvragen.h"
#include "worker/UPublicatieZaroWorker.h"

namespace zr {

namespace {

constexpr std::size_t kToestemmingNaamLengte = 40;

// An integer key column; a NULL key counts as no key.
long long SleutelOf0(const db::Dataset& dataset, std::string_view kolom) {
    const db::Field veld = dataset.FieldByName(kolom);
    return veld.IsNull() ? 0 : veld.AsInteger();
}

}  // namespace

// Walks the module's cases once per visible kind and keeps a case that has both a current
// procedure and a step of a published one. Entries therefore come grouped by kind, then by
// DDONTVANGSTDATUM and key; a kind listed twice yields its cases twice.
void TObjaanvragen::SelecteerProcedures(const TModule& module) {
    if (!HeeftCategorie('P')) return;
    const std::vector<long long> procedures = GepubliceerdeProcedures(module.letter);
    if (procedures.empty()) return;
    const std::string sleutelkolom(module.moduleSleutel);
    const std::string stappen = "select DnKeyOrgProcedure from TBTermijnBewStappen where " +
                                sleutelkolom + " = :Sleutel and " +
                                InLijst("DnKeyOrgProcedure", procedures) + " order by DNKEY";
    const std::string zaakQuery = "Select * from " + std::string(module.zaakView) +
                                  " where DDPUBLPROC >= :DatumVan and DDPUBLPROC <= :DatumTm ";
    const std::string soortConditie = " and " + std::string(module.soortKolom) + " = :Soort";

    FSoorten.ZetFilter(std::string(1, module.letter));
    // Entries never change the kinds table, so its visible rows stay put while cases are added.
    const std::vector<const TPublAanvrSoort*> zichtbaar = FSoorten.Zichtbaar();
    db::Dataset& zaken = FDatamodule->TblPublAanvrVergunningen;
    for (const TPublAanvrSoort* kind : zichtbaar) {
        zaken.Open(zaakQuery + FGemeente.sql + soortConditie + " order by DDONTVANGSTDATUM, DNKEY",
                   Parameters(true, {{"Soort", kind->Sleutel}}));
        // Belongs between Open and the loop, since it ends by going back to the first row. What it
        // read fits this query only, hence the Leeg after the loop.
        LeesVooraf(module.letter);
        for (; !zaken.Eof(); zaken.Next()) {
            const long long sleutel = rij::Geheel(zaken, "DNKEY");
            const long long huidig = HuidigeProcedure(sleutel, sleutelkolom);
            std::string naam;
            // The current procedure only has to exist; the name comes from the published step.
            // With current 12, published {7} and a step of 7, the case is listed under the name of
            // 7. An empty name leaves the kind that the case record read.
            if (ProcedureGepubliceerd(stappen, {{"Sleutel", sleutel}}, huidig, naam))
                VoegAanvraagToe(module.letter, module.procedureTekst, 'P', naam);
        }
        FVooraf.Leeg();
    }
}

// Runs the second statement only when the first gave 0. A NULL procedure in the first open step
// counts as 0 too, so with a handled step of procedure 9 the result is 9.
long long TObjaanvragen::HuidigeProcedure(long long sleutel, std::string_view sleutelkolom) {
    db::Dataset& temp = FDatamodule->TblTemp;
    const rij::Sluiter sluiter(temp);
    const std::string begin =
        std::string("select * from TbTermijnbewStappen where ").append(sleutelkolom) +
        " = :Sleutel";
    long long huidig = 0;
    if (OpenQuery(temp,
                  begin + " and ddafgehandeld is null  and DlIngebruik = :Ingebruik and "
                          "dvvoorwaardejn = :Voorwaarde order by dddeadline, DNKEY",
                  {{"Sleutel", sleutel},
                   {"Ingebruik", std::string("T")},
                   {"Voorwaarde", std::string("N")}}) &&
        !temp.IsEmpty())
        huidig = SleutelOf0(temp, "DnKeyOrgProcedure");
    if (huidig == 0 &&
        OpenQuery(temp, begin + " and ddafgehandeld is not null  order by dnvolgnr desc, DNKEY",
                  {{"Sleutel", sleutel}}) &&
        !temp.IsEmpty())
        huidig = SleutelOf0(temp, "DnKeyOrgProcedure");
    return huidig;
}

// Looks only at the first row of `statement`; a NULL procedure there still returns true, with
// `naam` empty. Open is called directly, so a database error propagates, whereas HuidigeProcedure
// turns a failed query into 0.
bool TObjaanvragen::ProcedureGepubliceerd(const std::string& statement, const db::Params& params,
                                          long long huidig, std::string& naam) {
    naam.clear();
    if (huidig == 0) return false;
    db::Dataset& temp = FDatamodule->TblTemp;
    const rij::Sluiter sluiter(temp);
    temp.Open(statement, params);
    if (temp.IsEmpty()) return false;
    const db::Field procedure = temp.FieldByName("DnKeyOrgProcedure");
    if (!procedure.IsNull()) naam = ProcedureNaam(procedure.AsInteger());
    return true;
}

// Asks the data module once per key and remembers the answer, an empty name included.
std::string TObjaanvragen::ProcedureNaam(long long sleutel) {
    const auto bekend = FProcedureNamen.find(sleutel);
    if (bekend != FProcedureNamen.end()) return bekend->second;
    std::string naam = FDatamodule->GetProcedureNaam(sleutel);
    FProcedureNamen.emplace(sleutel, naam);
    return naam;
}

void TObjaanvragen::SelecteerMilieuStappen() {
    // Category V goes before P, which fixes their order in the list. In SQL a NULL DvSoortVergOms
    // does not satisfy `not like` either, so such a case drops out of V along with the %melding%
    // ones.
    if (HeeftCategorie('V'))
        SelecteerMilieuStap("Stap Milieu Besluit", "Besluiten verleend", 'V',
                            " and DvSoortVergOms not like :Melding ",
                            {{"Melding", std::string("%melding%")}});
    if (HeeftCategorie('P'))
        SelecteerMilieuStap("Stap Milieu Ontwerpbesluit", "Procedures", 'P', "", {});
}

// Takes the steps with one description that were handled in the period and links each step's case
// to the visible kinds. The kinds filter is not set here, so the one already in force applies. A
// case with two matching steps is taken twice.
void TObjaanvragen::SelecteerMilieuStap(std::string_view instelling, std::string_view tekst,
                                        char categorie, std::string_view suffix,
                                        const db::Params& suffixParams) {
    // Upper-cased to match Upper() in the statement: a setting "Besluit" is compared as BESLUIT. A
    // blank setting skips this selection.
    const std::string stap = UpperCase(FDatamodule->LeesTekst(kPublicatieSectie, instelling));
    if (IsBlank(stap)) return;
    const TModule& milieu = Module('M');
    const std::string zaakkolom(milieu.moduleSleutel);
    // The steps need a dataset of their own, because the case dataset is reopened for each of them
    // while this one is still being walked.
    db::Dataset& stappen = FDatamodule->TblTbTermijnBewStappen;
    const rij::Sluiter sluiter(stappen);
    stappen.Open("Select " + zaakkolom +
                     " from tbtermijnbewstappen where ddafgehandeld is not null and "
                     "ddafgehandeld >= :DatumVan and ddafgehandeld <= :DatumTm and " +
                     zaakkolom +
                     " is not null and Upper(DvTermijnOmschrijving) = :Stap order by DNKEY",
                 {{"DatumVan", FVan}, {"DatumTm", FTotMet}, {"Stap", stap}});
    db::Dataset& zaken = FDatamodule->TblPublAanvrVergunningen;
    for (; !stappen.Eof(); stappen.Next()) {
        // The case query has no period condition, as the step's handling date already decided
        // that.
        zaken.Open("Select * from " + std::string(milieu.zaakView) + " where DnKey = :Sleutel" +
                       FGemeente.sql + std::string(suffix),
                   Parameters(false, [&] {
                       db::Params extra{{"Sleutel", rij::Geheel(stappen, zaakkolom)}};
                       extra.insert(extra.end(), suffixParams.begin(), suffixParams.end());
                       return extra;
                   }()));
        KoppelSoorten(milieu.soortKolom, 'M', tekst, categorie);
    }
}

// Makes entries per consent, not per case: a case with three consents in the period gives three,
// provided its kind is published.
void TObjaanvragen::SelecteerToestemmingen() {
    if (!HeeftCategorie('P') || !FDatamodule->MinimaleDatabaseVersie("3.0.6", "3.0")) return;
    const TModule& omgeving = Module('W');
    const std::string zaakkolom(omgeving.moduleSleutel);
    db::Dataset& toestemmingen = FDatamodule->TblTbActiviteiten;
    const rij::Sluiter sluiter(toestemmingen);
    toestemmingen.Open("Select " + zaakkolom +
                           ", DvToestemmingNaam from VWTOESTEMMINGEN where DDPUBLPROC >= "
                           ":DatumVan and DDPUBLPROC <= :DatumTm order by DDPUBLPROC, " +
                           zaakkolom,
                       {{"DatumVan", FVan}, {"DatumTm", FTotMet}});
    db::Dataset& zaken = FDatamodule->TblPublAanvrVergunningen;
    for (; !toestemmingen.Eof(); toestemmingen.Next()) {
        zaken.Open("Select * from " + std::string(omgeving.zaakView) + " where DnKey = :Sleutel" +
                       FGemeente.sql,
                   Parameters(false, {{"Sleutel", SleutelOf0(toestemmingen, zaakkolom)}}));
        // A yes or no test, unlike KoppelSoorten: two visible kinds that match the same case still
        // give one entry per consent.
        if (!SoortGepubliceerd(omgeving.soortKolom)) continue;
        VoegAanvraagToe(
            'W', "Procedures", 'P',
            Utf8Left(rij::Tekst(toestemmingen, "DvToestemmingNaam"), kToestemmingNaamLengte),
            "Vrijstelling bestemmingsplan");
    }
}

}  // namespace zr
