// The selections that need the procedure steps or the consents besides the case views: the
// published procedures of modules B and O, the decision steps of module M and the consents of
// module W.

#include <string>
#include <vector>

#include "data/UObjRij.h"
#include "infrastructure/UBexLib.h"
#include "publication/list/UObjaanvragen.h"
#include "worker/UPublicatieZaroWorker.h"

namespace zr {

namespace {

constexpr std::size_t kToestemmingNaamLengte = 40;

struct TProcedureModule {
    const char* zaakQuery;  // the municipality filter and the kind condition follow it
    const char* soortConditie;
    const char* sleutelkolom;  // the case key column of the step table
    const char* tekst;
};

TProcedureModule ProcedureModule(char module) {
    if (module == 'B')
        return {
            "Select * from VWBOUWVERGOBJSTRSP where DDPUBLPROC >= :DatumVan  and DDPUBLPROC "
            "<= :DatumTm ",
            " and DnSoortPlan = :Soort", "DnKeyBouwVergunningen", "Procedures bouw"};
    return {
        "Select * from VWOVVERGSTRAAT where DDPUBLPROC >= :DatumVan  and DDPUBLPROC <= "
        ":DatumTm ",
        " and DVCODESOORTOVVERG = :Soort", "DnKeyOvVergunningen", "Procedures overig"};
}

// The keys as the program read them, for the one composed list of the selection.
std::string KommaLijst(const std::vector<long long>& sleutels) {
    std::string lijst;
    for (const long long sleutel : sleutels) {
        if (!lijst.empty()) lijst += ", ";
        lijst += std::to_string(sleutel);
    }
    return lijst;
}

// An integer key column; a NULL key counts as no key.
long long SleutelOf0(const db::Dataset& dataset, std::string_view kolom) {
    const db::Field veld = dataset.FieldByName(kolom);
    return veld.IsNull() ? 0 : veld.AsInteger();
}

}  // namespace

void TObjaanvragen::SelecteerProcedures(char module) {
    if (!HeeftCategorie('P')) return;
    const std::vector<long long> procedures = GepubliceerdeProcedures(module);
    if (procedures.empty()) return;
    const TProcedureModule soort = ProcedureModule(module);
    const std::string stappen =
        std::string("select DnKeyOrgProcedure from TBTermijnBewStappen where ") +
        soort.sleutelkolom + " = :Sleutel and DnKeyOrgProcedure in ( " + KommaLijst(procedures) +
        ") order by DNKEY";

    FSoorten.ZetFilter(std::string(1, module));
    // Entries never change the kinds table, so its visible rows stay put while cases are added.
    const std::vector<const TPublAanvrSoort*> zichtbaar = FSoorten.Zichtbaar();
    db::Dataset& zaken = FDatamodule->TblPublAanvrVergunningen;
    for (const TPublAanvrSoort* kind : zichtbaar) {
        zaken.Open(std::string(soort.zaakQuery) + FGemeente.sql + soort.soortConditie +
                       " order by DDONTVANGSTDATUM, DNKEY",
                   Parameters(true, {{"Soort", kind->Sleutel}}));
        LeesVooraf(module);
        for (; !zaken.Eof(); zaken.Next()) {
            const long long sleutel = rij::Geheel(zaken, "DNKEY");
            const long long huidig = HuidigeProcedure(sleutel, soort.sleutelkolom);
            std::string naam;
            if (ProcedureGepubliceerd(stappen, {{"Sleutel", sleutel}}, huidig, naam))
                VoegAanvraagToe(module, soort.tekst, 'P', naam);
        }
        FVooraf.Leeg();
    }
}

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

std::string TObjaanvragen::ProcedureNaam(long long sleutel) {
    const auto bekend = FProcedureNamen.find(sleutel);
    if (bekend != FProcedureNamen.end()) return bekend->second;
    std::string naam = FDatamodule->GetProcedureNaam(sleutel);
    FProcedureNamen.emplace(sleutel, naam);
    return naam;
}

void TObjaanvragen::SelecteerMilieuStappen() {
    if (HeeftCategorie('V'))
        SelecteerMilieuStap("Stap Milieu Besluit", "Besluiten verleend", 'V',
                            " and DvSoortVergOms not like :Melding ",
                            {{"Melding", std::string("%melding%")}});
    if (HeeftCategorie('P'))
        SelecteerMilieuStap("Stap Milieu Ontwerpbesluit", "Procedures", 'P', "", {});
}

void TObjaanvragen::SelecteerMilieuStap(std::string_view instelling, std::string_view tekst,
                                        char categorie, std::string_view suffix,
                                        const db::Params& suffixParams) {
    const std::string stap = UpperCase(FDatamodule->LeesTekst(kPublicatieSectie, instelling));
    if (IsBlank(stap)) return;
    db::Dataset& stappen = FDatamodule->TblTbTermijnBewStappen;
    const rij::Sluiter sluiter(stappen);
    stappen.Open(
        "Select DnKeyMilVergunningen from tbtermijnbewstappen where ddafgehandeld is not null and "
        "ddafgehandeld >= :DatumVan  and ddafgehandeld <= :DatumTm  and DnKeyMilVergunningen is "
        "not null  and Upper(DvTermijnOmschrijving) = :Stap order by DNKEY",
        {{"DatumVan", FVan}, {"DatumTm", FTotMet}, {"Stap", stap}});
    db::Dataset& zaken = FDatamodule->TblPublAanvrVergunningen;
    for (; !stappen.Eof(); stappen.Next()) {
        zaken.Open("Select * from VWMILVERGOBJSTRAAT where DnKey = :Sleutel" + FGemeente.sql +
                       std::string(suffix),
                   Parameters(false, [&] {
                       db::Params extra{{"Sleutel", rij::Geheel(stappen, "DnKeyMilVergunningen")}};
                       extra.insert(extra.end(), suffixParams.begin(), suffixParams.end());
                       return extra;
                   }()));
        KoppelSoorten("DNKEYSOORTMILVERG", 'M', tekst, categorie);
    }
}

void TObjaanvragen::SelecteerToestemmingen() {
    if (!HeeftCategorie('P') || !FDatamodule->MinimaleDatabaseVersie("3.0.6", "3.0")) return;
    db::Dataset& toestemmingen = FDatamodule->TblTbActiviteiten;
    const rij::Sluiter sluiter(toestemmingen);
    toestemmingen.Open(
        "Select DnKeyOmgVergunningen, DvToestemmingNaam from VWTOESTEMMINGEN where DDPUBLPROC >= "
        ":DatumVan  and DDPUBLPROC <= :DatumTm  order by DDPUBLPROC, DnKeyOmgVergunningen",
        {{"DatumVan", FVan}, {"DatumTm", FTotMet}});
    db::Dataset& zaken = FDatamodule->TblPublAanvrVergunningen;
    for (; !toestemmingen.Eof(); toestemmingen.Next()) {
        zaken.Open(
            "Select * from VWOMGVERGOBJSTRAAT where DnKey = :Sleutel" + FGemeente.sql,
            Parameters(false, {{"Sleutel", SleutelOf0(toestemmingen, "DnKeyOmgVergunningen")}}));
        if (!SoortGepubliceerd("DNKEYSOORTOMGVERG")) continue;
        VoegAanvraagToe(
            'W', "Procedures", 'P',
            Utf8Left(rij::Tekst(toestemmingen, "DvToestemmingNaam"), kToestemmingNaamLengte),
            "Vrijstelling bestemmingsplan");
    }
}

}  // namespace zr
