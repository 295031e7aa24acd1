/*
 * Fills a case object from the current row of a dataset. Lees copies the columns, has descriptions
 * and the permit type looked up in code tables, derives the phase and adds the data of the
 * application. Names of tables and columns that differ per module come from its TModule
 * descriptor. Lookups in code tables go through Onthoud with FCache, under a name for the sort of
 * lookup plus the key. The order inside Lees matters, because later steps use fields that earlier
 * ones have set.
 */
#include "data/UObjBouwverg.h"

#include <string>

#include "data/UModule.h"
#include "data/UObjOpzoekCache.h"
#include "data/UObjRij.h"
#include "data/UObjVooraf.h"
#include "infrastructure/UBexLib.h"

namespace zr {

namespace {

constexpr std::string_view kVrijstelling = "vrijstelling bestemmingsplan";
constexpr std::string_view kIpmOverig = "overig";
constexpr std::string_view kTabelAardBesluit = "TbAardBesluit";

}  // namespace

void TObjBouwverg::Lees(const db::Dataset& dataset, std::string_view module,
                        std::string_view categorie) {
    // The size test guards front, which may not be called on an empty view. A text of any other
    // length than one gives no descriptor, just like an unknown letter.
    const TModule* beschrijving = module.size() == 1 ? ZoekModule(module.front()) : nullptr;
    std::string_view werkTabel;
    long long werkSleutel = 0;
    // Skipped for modules without a zaakcodeKolom, such as M, H and W. The work key then stays 0,
    // so the lookup of the works below is skipped too.
    if (beschrijving != nullptr && !beschrijving->zaakcodeKolom.empty()) {
        FZaakcode = rij::Tekst(dataset, beschrijving->zaakcodeKolom);
        FSoortVergunning = rij::Tekst(dataset, beschrijving->soortOmsKolom);
        // A published procedure is an exemption of the zoning plan, whatever the kind.
        FIpmType = categorie == beschrijving->procedureTekst ? std::string(kVrijstelling)
                                                             : ZoekIpmType(*beschrijving, dataset);
        werkTabel = beschrijving->werkTabel;
        werkSleutel = rij::Geheel(dataset, beschrijving->werkKolom);
    }

    FSleutel = rij::Geheel(dataset, "DNKEY");
    FCategorie = categorie;
    FPublBouwwerk = rij::Tekst(dataset, "DVPUBLBOUWWERK");
    FOntvangstdatum = rij::Datum(dataset, "DDONTVANGSTDATUM");
    FBesluitdatum = rij::Datum(dataset, "DDBESLUITDATUM");
    FAardBesluit = rij::Tekst(dataset, "DVAARDBESLUIT");
    FModule = module;

    if (werkSleutel > 0) FWerkzaamheid = Werkzaamheid(werkTabel, werkSleutel);

    // Starts empty for every row; only the details category fills it, at the end.
    FInrichting.clear();
    FVerzenddatum = DateTime{};
    FOntwerpbesluitdatum = rij::Datum(dataset, "DDPUBLPROC");

    // BepaalFase reads FBesluitdatum and FOntwerpbesluitdatum, so both must have been taken from
    // this row first.
    FFase = BepaalFase(module, dataset);
    // Uses the descriptor's own code for applications, so a case of module M is looked up under
    // "E". It also sets FInrichtingnaam, which the last step needs.
    LeesAanvraagInfo(beschrijving != nullptr ? beschrijving->aanvraagModule : module, FSleutel);

    if (categorie == kCategorieDetails) FInrichting = FInrichtingnaam;
}

// The table name is part of the cache name, because key 5 in TBBOUWWERKZ is a different work from
// key 5 in TBOVWERKZ.
std::string TObjBouwverg::Werkzaamheid(std::string_view tabel, long long sleutel) {
    return Onthoud(FCache, "werkzaamheid " + std::string(tabel), rij::GeheelTekst(sleutel),
                   [&] { return FDatamodule->GetOmschrijving(tabel, sleutel); });
}

// The fallback to "overig" sits inside the remembered function, so a kind without a description is
// cached with that text as well.
std::string TObjBouwverg::ZoekIpmOmschrijving(const std::string& sql, const db::Params& params) {
    return Onthoud(FCache, sql, rij::ParamTekst(params), [&] {
        std::string oms = QueryWaarde(FDatamodule->TblTemp, sql, params, "", false, "DvIpmOms");
        return oms.empty() ? std::string(kIpmOverig) : oms;
    });
}

// The parameter takes the type of the key column: text for O, an integer for the others. Names
// cannot be bound as parameters and are joined in from the descriptor; B gives "select DvIpmOms
// from TBSOORTPLAN where DNKEY = :key".
std::string TObjBouwverg::ZoekIpmType(const TModule& module, const db::Dataset& dataset) {
    const db::Value sleutel = module.soortSleutelIsTekst
                                  ? db::Value(rij::Tekst(dataset, module.soortKolom))
                                  : db::Value(rij::Geheel(dataset, module.soortKolom));
    return ZoekIpmOmschrijving("select DvIpmOms from " + std::string(module.soortTabel) +
                                   " where " + std::string(module.soortSleutel) + " = :key",
                               {{"key", sleutel}});
}

// The cache name is soort and not the query, so one soort must always go with the same query;
// otherwise two queries would share their answers.
std::string TObjBouwverg::ZoekOmschrijving(std::string_view soort, const std::string& sql,
                                           const db::Params& params) {
    return Onthoud(FCache, soort, rij::ParamTekst(params), [&] {
        return QueryWaarde(FDatamodule->TblTemp, sql, params, "", false, "DvOmschrijving");
    });
}

// The first phase that applies wins, so the order of the tests is the rule. A W case with both a
// decision and a withdrawal date is reported as "procedure afgebroken".
std::string TObjBouwverg::BepaalFase(std::string_view module, const db::Dataset& dataset) {
    const TModule* beschrijving = module.size() == 1 ? ZoekModule(module.front()) : nullptr;
    // The flag is tested before the column, so DdOnherroepelijk and DdVernietigd are read only for
    // modules that have those phases, which is W alone.
    const auto kan = [beschrijving](bool TModule::*fase) {
        return beschrijving != nullptr && beschrijving->*fase;
    };
    if (kan(&TModule::faseOnherroepelijk) && !rij::IsNull(dataset, "DdOnherroepelijk")) {
        return "vergunning onherroepelijk";
    }
    if (kan(&TModule::faseOnherroepelijk) && !rij::IsNull(dataset, "DdVernietigd")) {
        return "vergunning vernietigd";
    }
    // Without a module every phase of withdrawal counts, as for all modules but hospitality.
    if ((beschrijving == nullptr || beschrijving->faseIngetrokken) &&
        !rij::IsNull(dataset, "DdIngetrokken")) {
        return "procedure afgebroken";
    }
    if (FBesluitdatum.days > 0) {
        return IsVerleend(rij::Tekst(dataset, "DVCODEAARDBESLUIT"), kTabelAardBesluit)
                   ? "vergunning verleend"
                   : "vergunning geweigerd";
    }
    // A filled date is not enough: for B it leaves the phase at "aanvraag ontvangen", as only M
    // and W have a draft decision.
    if (FOntwerpbesluitdatum.days > 0 && kan(&TModule::faseOntwerpbesluit)) {
        return "ontwerpbesluit genomen";
    }
    return "aanvraag ontvangen";
}

// Only the value "T" counts as granted; any other answer, an empty one included, makes BepaalFase
// report a refusal. The cache keeps the value itself and the comparison follows outside it.
bool TObjBouwverg::IsVerleend(std::string_view code, std::string_view tabel) {
    return Onthoud(FCache, "verleend " + std::string(tabel), code, [&] {
               return QueryWaarde(
                   FDatamodule->TblTemp,
                   "select DlVerleend from " + std::string(tabel) + " where DvCode = :code",
                   {{"code", std::string(code)}}, "", false, "DlVerleend");
           }) == "T";
}

void TObjBouwverg::LeesAanvraagInfo(std::string_view moduleCode, long long sleutel) {
    // Must live as long as gevonden, which may point into it.
    TVooraf eigen;
    const auto* gevonden =
        FVooraf != nullptr ? FVooraf->ZoekAanvraagInfo(moduleCode, sleutel) : nullptr;
    // Without a preloaded entry the data is read for this single key.
    if (gevonden == nullptr) {
        eigen.LeesAanvraagInfo(*FQuery, moduleCode, {sleutel});
        gevonden = eigen.ZoekAanvraagInfo(moduleCode, sleutel);
    }
    // An entry without a value means that the application data was looked up and not found; the
    // fields then get their defaults, so nothing of an earlier case remains in them.
    const TVooraf::AanvraagInfo info = gevonden->value_or(TVooraf::AanvraagInfo{});
    FOloNummer = info.oloNummer;
    FDmsZaakcode = info.dmsZaakcode;
    FInrichtingnaam = info.inrichtingnaam;
    FStatus = info.status;
    FHeeftBezwaarBeroep = info.heeftBezwaarBeroep;
}

}  // namespace zr
