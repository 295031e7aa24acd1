// The selection of the list: per module one query per category on the date column that marks
// the category's event, each row matched against the publishable kinds; then the published
// procedures, decision steps and consents.

#include "publication/model/UObjaanvragen.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/SqlDelen.h"
#include "data/UCategorie.h"
#include "data/UModule.h"
#include "data/UObjMilieuverg.h"
#include "data/UObjRij.h"
#include "infrastructure/UBexLib.h"
#include "publication/model/UProcedureStappen.h"

namespace zr {

namespace {

std::unique_ptr<TObjPublicatieVerzoek> NieuwVerzoek(const TModule& module) {
    return std::make_unique<TObjPublicatieVerzoek>(std::make_unique<TObjPerceeladres>(module),
                                                   module.maakZaak());
}

// Releases the coordinate converter when the selection ends, whichever way it ends.
class CoordinatenLoslater {
  public:
    explicit CoordinatenLoslater(std::unique_ptr<TCoordinaten>& coordinaten)
        : coordinaten_(coordinaten) {}
    ~CoordinatenLoslater() { coordinaten_.reset(); }
    CoordinatenLoslater(const CoordinatenLoslater&) = delete;
    CoordinatenLoslater& operator=(const CoordinatenLoslater&) = delete;

  private:
    std::unique_ptr<TCoordinaten>& coordinaten_;
};

constexpr std::size_t kToestemmingNaamLengte = 40;

// An integer key column; a NULL key counts as no key.
long long SleutelOf0(const db::Dataset& dataset, std::string_view kolom) {
    const db::Field veld = dataset.FieldByName(kolom);
    return veld.IsNull() ? 0 : veld.AsInteger();
}

// The keys of the rows as SleutelOf0 reads them, up to the first row whose key does not
// convert: the walk over the rows fails there, and only the rows before it may be looked up
// beforehand. The dataset goes back to its first row.
std::vector<long long> SleutelsTotFout(db::Dataset& dataset, std::string_view kolom) {
    std::vector<long long> sleutels;
    for (dataset.First(); !dataset.Eof(); dataset.Next()) {
        try {
            sleutels.push_back(SleutelOf0(dataset, kolom));
        } catch (const db::ConversionError&) {
            break;
        }
    }
    dataset.First();
    return sleutels;
}

}  // namespace

void TObjaanvragen::SelecteerAanvragen(TdmZaro& dm, std::string_view stelsel, DateTime van,
                                       DateTime totMet) {
    FCoordinaten = std::make_unique<TCoordinaten>();
    const CoordinatenLoslater loslater(FCoordinaten);
    FCoordinaten->Initialiseer(dm, stelsel);
    FVan = van;
    FTotMet = totMet;

    VulSoorten();
    if (FSoorten.IsEmpty()) return;
    FGemeente = GemeenteFilter(FDatamodule->LeesTekst(kPublicatieSectie, "PublicatieGemeentes"));

    for (const TModule& module : Modules()) {
        if (FModules.find(module.letter) != std::string::npos) SelecteerModule(module);
    }
}

namespace {

void Selecteer(TObjaanvragen& aanvragen, TdmZaro& dm, const TLijstVraag& vraag) {
    aanvragen.Koppel(dm);
    aanvragen.FModules = vraag.modules;
    aanvragen.FCategorieen = vraag.categorieen;
    aanvragen.SelecteerAanvragen(dm, vraag.stelsel, vraag.van, vraag.totMet);
}

}  // namespace

std::vector<std::unique_ptr<TObjPublicatieVerzoek>> SelecteerLijst(TdmZaro& dm,
                                                                   const TLijstVraag& vraag) {
    TObjaanvragen aanvragen;
    Selecteer(aanvragen, dm, vraag);
    return aanvragen.NeemVerzoeken();
}

void SelecteerLijst(TdmZaro& dm, const TLijstVraag& vraag, const TVerzoekAfnemer& afnemer,
                    std::size_t partij, TVerzoekKeuze keuze) {
    TObjaanvragen aanvragen;
    aanvragen.ZetAfnemer(afnemer, partij);
    aanvragen.ZetKeuze(std::move(keuze));
    Selecteer(aanvragen, dm, vraag);
    std::vector<std::unique_ptr<TObjPublicatieVerzoek>> rest = aanvragen.NeemVerzoeken();
    if (!rest.empty()) afnemer(std::move(rest));
}

void TObjaanvragen::ZetAfnemer(TVerzoekAfnemer afnemer, std::size_t partij) {
    FAfnemer = std::move(afnemer);
    FPartij = partij == 0 ? 1 : partij;
}

void TObjaanvragen::VulSoorten() {
    for (const TModule* module : ModulesVoorSoorten()) {
        if (FModules.find(module->letter) == std::string::npos) continue;
        for (const TSoortRij& rij : module->soorten) {
            if (rij.categorie != 0 && !HeeftCategorie(rij.categorie)) continue;
            db::Params params;
            if (rij.parameter != nullptr)
                params.push_back({rij.parameter, std::string(rij.waarde)});
            VoegSoortenToe(rij.vanToepOp, rij.tabel != nullptr ? rij.tabel : module->soortTabel,
                           rij.sleutelkolom != nullptr ? rij.sleutelkolom : module->soortSleutel,
                           rij.extra, params);
        }
    }
}

db::Params TObjaanvragen::Parameters(bool periode, const db::Params& extra) const {
    db::Params params;
    if (periode) {
        params.push_back({"DatumVan", FVan});
        params.push_back({"DatumTm", FTotMet});
    }
    params.insert(params.end(), FGemeente.params.begin(), FGemeente.params.end());
    params.insert(params.end(), extra.begin(), extra.end());
    return params;
}

void TObjaanvragen::SelecteerModule(const TModule& module) {
    db::Dataset& zaken = FDatamodule->TblPublAanvrVergunningen;
    const rij::Sluiter sluiter(zaken);
    FSoorten.ZetFilter(std::string(1, module.letter));
    for (const TZaakQuery& query : module.zaakQueries) {
        if (!HeeftCategorie(query.categorie)) continue;
        db::Params extra;
        if (query.parameter != nullptr)
            extra.push_back({query.parameter, std::string(query.waarde)});
        zaken.Open("Select * from " + std::string(module.zaakView) + " where " + query.conditie +
                       FGemeente.sql + query.suffix + query.order,
                   Parameters(true, extra));
        LeesVooraf(module);
        KoppelSoorten(module.soortKolom, module.letter, ZoekCategorie(query.categorie)->tekst,
                      query.categorie);
        FVooraf.Leeg();
    }
    // Besides the case views: the published procedures, and the steps of the modules whose
    // decisions or consents are published by their own dates.
    if (!module.procedureTekst.empty()) SelecteerProcedures(module);
    if (module.extraSelectie == TExtraSelectie::Stappen) SelecteerMilieuStappen(module);
    if (module.extraSelectie == TExtraSelectie::Toestemmingen) SelecteerToestemmingen(module);
}

void TObjaanvragen::KoppelSoorten(std::string_view soortveld, char module, std::string_view tekst,
                                  char categorie) {
    db::Dataset& zaken = FDatamodule->TblPublAanvrVergunningen;
    for (; !zaken.Eof(); zaken.Next()) VoegZichtbaarToe(soortveld, module, tekst, categorie);
}

void TObjaanvragen::VoegZichtbaarToe(std::string_view soortveld, char module,
                                     std::string_view tekst, char categorie) {
    const db::Dataset& zaken = FDatamodule->TblPublAanvrVergunningen;
    const std::size_t aantal = FSoorten.AantalZichtbaar(rij::Tekst(zaken, soortveld));
    for (std::size_t i = 0; i < aantal; ++i) VoegAanvraagToe(module, tekst, categorie);
}

bool TObjaanvragen::SoortGepubliceerd(std::string_view soortveld) const {
    const db::Dataset& zaken = FDatamodule->TblPublAanvrVergunningen;
    return !zaken.Eof() && FSoorten.AantalZichtbaar(rij::Tekst(zaken, soortveld)) > 0;
}

namespace {

// The key the case's objects will look up by, when it reads as one. A value that does not
// convert is left to the object's own read, which reports it at that row.
std::optional<long long> Sleutel(const db::Dataset& zaken, std::string_view kolom, bool nullIs0) {
    const db::Field veld = zaken.FieldByName(kolom);
    if (veld.IsNull()) return nullIs0 ? std::optional<long long>(0) : std::nullopt;
    try {
        return veld.AsInteger();
    } catch (const db::ConversionError&) {
        return std::nullopt;
    }
}

}  // namespace

void TObjaanvragen::LeesVooraf(const TModule& module) {
    db::Dataset& zaken = FDatamodule->TblPublAanvrVergunningen;
    std::vector<long long> percelen;
    std::vector<long long> zaaksleutels;
    for (; !zaken.Eof(); zaken.Next()) {
        if (FSoorten.AantalZichtbaar(rij::Tekst(zaken, module.soortKolom)) == 0) continue;
        if (const auto perceel = Sleutel(zaken, module.perceelKolom, module.perceelNullIsNul))
            percelen.push_back(*perceel);
        if (const auto zaak = Sleutel(zaken, "DNKEY", true)) zaaksleutels.push_back(*zaak);
    }
    zaken.First();
    if (percelen.empty() && zaaksleutels.empty()) return;
    db::Dataset& temp = FDatamodule->TblTemp;
    FVooraf.LeesLokaties(temp, percelen);
    FVooraf.LeesAanvraagInfo(temp, module.aanvraagModule, zaaksleutels);
    // What the case records of this module look up per case besides; a case listed under an
    // earlier query of this call has it in the call's cache already.
    if (module.extraSelectie == TExtraSelectie::Stappen) {
        const std::string stap = TObjMilieuverg::StapOntwerpbesluit(*FDatamodule, &FCache);
        if (!Trim(stap).empty())
            FVooraf.LeesStapDatums(
                temp, module, stap, OnbekendeSleutels(zaaksleutels, [&](long long sleutel) {
                    return FCache.ZoekOntwerpbesluitdatum(stap, sleutel) != nullptr;
                }));
    }
    if (module.extraSelectie == TExtraSelectie::Toestemmingen)
        FVooraf.LeesIpmActiviteiten(temp, module,
                                    OnbekendeSleutels(zaaksleutels, [&](long long sleutel) {
                                        return FCache.ZoekIpmActiviteiten(sleutel) != nullptr;
                                    }));
}

std::unordered_map<long long, std::vector<std::size_t>> TObjaanvragen::OpenZaken(
    const TModule& module, const std::vector<long long>& sleutels, std::string_view suffix,
    const db::Params& suffixParams) {
    std::unordered_map<long long, std::vector<std::size_t>> rijen;
    const std::vector<long long> uniek = UniekeSleutels(sleutels);
    if (uniek.empty()) return rijen;
    db::Dataset& zaken = FDatamodule->TblPublAanvrVergunningen;
    zaken.Open("Select * from " + std::string(module.zaakView) + " where " +
                   InLijst("DnKey", uniek) + FGemeente.sql + std::string(suffix),
               Parameters(false, suffixParams));
    for (; !zaken.Eof(); zaken.Next()) rijen[rij::Geheel(zaken, "DNKEY")].push_back(zaken.RecNo());
    zaken.First();
    LeesVooraf(module);
    return rijen;
}

void TObjaanvragen::VoegAanvraagToe(char module, std::string_view tekst, char categorie,
                                    std::string_view soort, std::string_view ipmType) {
    const db::Dataset& zaak = FDatamodule->TblPublAanvrVergunningen;
    std::unique_ptr<TObjPublicatieVerzoek> verzoek = NieuwVerzoek(Module(module));
    // Before Koppel: the environment record reads a setting there that the cache keeps.
    verzoek->FVergunning->ZetCache(&FCache);
    verzoek->FVergunning->ZetVooraf(&FVooraf);
    verzoek->FPerceeladres->ZetVooraf(&FVooraf);
    verzoek->Koppel(*FDatamodule);
    verzoek->FPerceeladres->Lees(zaak);
    if (FCoordinaten) FCoordinaten->ZetPerceeladres(*verzoek->FPerceeladres);
    TObjBouwverg& vergunning = *verzoek->FVergunning;
    if (FKeuze) {
        // The case record's reads (its lookups, its phase, the all-applications info) are the
        // larger part of an entry; an entry nobody takes is left before them.
        vergunning.FModule.assign(1, module);
        vergunning.FSleutel = rij::Geheel(zaak, "DNKEY");
        vergunning.FCategorie.assign(1, categorie);
        if (!FKeuze(*verzoek)) return;
    }
    vergunning.Lees(zaak, std::string_view(&module, 1), tekst);
    vergunning.FCategorie = std::string(1, categorie);
    if (!soort.empty()) vergunning.FSoortVergunning = soort;
    if (!ipmType.empty()) vergunning.FIpmType = ipmType;
    FVerzoeken.push_back(std::move(verzoek));
    // An entry holds its own copies of what it read, so it outlives the query and the
    // read-ahead it came from; handing it on here changes nothing in what is selected next.
    if (FAfnemer && FVerzoeken.size() >= FPartij) FAfnemer(NeemVerzoeken());
}

// ---- The selections that need the procedure steps or the consents besides the case views: the
// published procedures of modules B and O, the decision steps of module M and the consents of
// module W.

void TObjaanvragen::SelecteerProcedures(const TModule& module) {
    if (!HeeftCategorie(kCategorieProcedures)) return;
    const std::vector<long long> procedures = GepubliceerdeProcedures(module.letter);
    if (procedures.empty()) return;
    const std::string sleutelkolom(module.moduleSleutel);
    const std::string zaakQuery = "Select * from " + std::string(module.zaakView) +
                                  " where DDPUBLPROC >= :DatumVan and DDPUBLPROC <= :DatumTm ";
    const std::string soortConditie = " and " + std::string(module.soortKolom) + " = :Soort";

    FSoorten.ZetFilter(std::string(1, module.letter));
    // Entries never change the kinds table, so its visible rows stay put while cases are added.
    const std::vector<const TPublAanvrSoort*> zichtbaar = FSoorten.Zichtbaar();
    db::Dataset& zaken = FDatamodule->TblPublAanvrVergunningen;
    for (const TPublAanvrSoort* kind : zichtbaar) {
        zaken.Open(zaakQuery + FGemeente.sql + soortConditie +
                       " order by case when DDONTVANGSTDATUM is null then 1 else 0 end, "
                       "DDONTVANGSTDATUM, DNKEY",
                   Parameters(true, {{"Soort", kind->Sleutel}}));
        LeesVooraf(module);
        TProcedureStappen stappen;
        stappen.LeesHuidig(FDatamodule->TblTemp, sleutelkolom, SleutelsTotFout(zaken, "DNKEY"));
        stappen.LeesGepubliceerd(FDatamodule->TblTemp, sleutelkolom, procedures);
        for (; !zaken.Eof(); zaken.Next()) {
            const long long sleutel = rij::Geheel(zaken, "DNKEY");
            std::optional<long long> procedure;
            if (stappen.Huidig(sleutel) == 0 || !stappen.Gepubliceerd(sleutel, procedure)) continue;
            VoegAanvraagToe(module.letter, module.procedureTekst, kCategorieProcedures,
                            procedure ? ProcedureNaam(*procedure) : std::string());
        }
        FVooraf.Leeg();
    }
}

long long TObjaanvragen::HuidigeProcedure(long long sleutel, std::string_view sleutelkolom) {
    TProcedureStappen stappen;
    stappen.LeesHuidig(FDatamodule->TblTemp, sleutelkolom, {sleutel});
    return stappen.Huidig(sleutel);
}

std::string TObjaanvragen::ProcedureNaam(long long sleutel) {
    const auto bekend = FProcedureNamen.find(sleutel);
    if (bekend != FProcedureNamen.end()) return bekend->second;
    std::string naam = FDatamodule->GetProcedureNaam(sleutel);
    FProcedureNamen.emplace(sleutel, naam);
    return naam;
}

void TObjaanvragen::SelecteerMilieuStappen(const TModule& milieu) {
    if (HeeftCategorie(kCategorieBesluiten))
        SelecteerMilieuStap(milieu, "Stap Milieu Besluit", kCategorieBesluiten,
                            " and DvSoortVergOms not like :Melding ",
                            {{"Melding", std::string("%melding%")}});
    if (HeeftCategorie(kCategorieProcedures))
        SelecteerMilieuStap(milieu, "Stap Milieu Ontwerpbesluit", kCategorieProcedures, "", {});
}

void TObjaanvragen::SelecteerMilieuStap(const TModule& milieu, std::string_view instelling,
                                        char categorie, std::string_view suffix,
                                        const db::Params& suffixParams) {
    const std::string stap = UpperCase(FDatamodule->LeesTekst(kPublicatieSectie, instelling));
    if (IsBlank(stap)) return;
    const std::string zaakkolom(milieu.moduleSleutel);
    db::Dataset& stappen = FDatamodule->TblTbTermijnBewStappen;
    const rij::Sluiter sluiter(stappen);
    stappen.Open(
        "Select " + zaakkolom +
            " from tbtermijnbewstappen where ddafgehandeld is not null and "
            "ddafgehandeld >= :DatumVan and ddafgehandeld <= :DatumTm and " +
            zaakkolom +
            " is not null and Upper(DvTermijnOmschrijving) = :Stap order by ddafgehandeld, " +
            zaakkolom,
        {{"DatumVan", FVan}, {"DatumTm", FTotMet}, {"Stap", stap}});
    // The cases of all steps in one query, then the steps in their order: a case with two
    // steps is listed twice, a step whose case the filter leaves out adds nothing.
    const auto rijen = OpenZaken(milieu, SleutelsTotFout(stappen, zaakkolom), suffix, suffixParams);
    db::Dataset& zaken = FDatamodule->TblPublAanvrVergunningen;
    for (; !stappen.Eof(); stappen.Next()) {
        const auto zaak = rijen.find(rij::Geheel(stappen, zaakkolom));
        if (zaak == rijen.end()) continue;
        for (const std::size_t nummer : zaak->second) {
            zaken.MoveTo(nummer);
            VoegZichtbaarToe(milieu.soortKolom, milieu.letter, ZoekCategorie(categorie)->tekst,
                             categorie);
        }
    }
    FVooraf.Leeg();
}

void TObjaanvragen::SelecteerToestemmingen(const TModule& omgeving) {
    if (!HeeftCategorie(kCategorieProcedures) ||
        !FDatamodule->MinimaleDatabaseVersie("3.0.6", "3.0"))
        return;
    const std::string zaakkolom(omgeving.moduleSleutel);
    db::Dataset& toestemmingen = FDatamodule->TblTbActiviteiten;
    const rij::Sluiter sluiter(toestemmingen);
    toestemmingen.Open("Select " + zaakkolom +
                           ", DvToestemmingNaam from VWTOESTEMMINGEN where DDPUBLPROC >= "
                           ":DatumVan and DDPUBLPROC <= :DatumTm order by DDPUBLPROC, " +
                           zaakkolom + ", " + OrdeNullLaatst({"DvToestemmingNaam"}),
                       {{"DatumVan", FVan}, {"DatumTm", FTotMet}});
    // As for the environment steps; a consent looks at the first row of its case only.
    const auto rijen = OpenZaken(omgeving, SleutelsTotFout(toestemmingen, zaakkolom), "", {});
    db::Dataset& zaken = FDatamodule->TblPublAanvrVergunningen;
    for (; !toestemmingen.Eof(); toestemmingen.Next()) {
        const auto zaak = rijen.find(SleutelOf0(toestemmingen, zaakkolom));
        if (zaak == rijen.end()) continue;
        zaken.MoveTo(zaak->second.front());
        if (!SoortGepubliceerd(omgeving.soortKolom)) continue;
        VoegAanvraagToe(
            omgeving.letter, ZoekCategorie(kCategorieProcedures)->tekst, kCategorieProcedures,
            Utf8Left(rij::Tekst(toestemmingen, "DvToestemmingNaam"), kToestemmingNaamLengte),
            "Vrijstelling bestemmingsplan");
    }
    FVooraf.Leeg();
}

}  // namespace zr
