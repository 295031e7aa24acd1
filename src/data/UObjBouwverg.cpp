#include "data/UObjBouwverg.h"

#include <string>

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
    std::string_view werkTabel;
    long long werkSleutel = 0;
    if (module == "B") {
        FZaakcode = rij::Tekst(dataset, "DVBOUWNR");
        FSoortVergunning = rij::Tekst(dataset, "DVSOORTPLANOMS");
        if (categorie == kCategorieProceduresBouw) {
            FIpmType = kVrijstelling;
        } else {
            FIpmType = ZoekIpmType("TbSoortPlan", rij::Geheel(dataset, "DNSOORTPLAN"));
        }
        werkTabel = "TBBOUWWERKZ";
        werkSleutel = rij::Geheel(dataset, "DNKEYBOUWWERKZ");
    } else if (module == "O") {
        FZaakcode = rij::Tekst(dataset, "DVVERGUNNINGSNR");
        FSoortVergunning = rij::Tekst(dataset, "DVSOORTVERGOMS");
        if (categorie == kCategorieProceduresOverig) {
            FIpmType = kVrijstelling;
        } else {
            FIpmType =
                ZoekIpmOmschrijving("select DvIpmOms from TbSoortOvVerg where DvCode = :code",
                                    {{"code", rij::Tekst(dataset, "DVCODESOORTOVVERG")}});
        }
        werkTabel = "TBOVWERKZ";
        werkSleutel = rij::Geheel(dataset, "DNKEYOVWERKZ");
    }

    FSleutel = rij::Geheel(dataset, "DNKEY");
    FCategorie = categorie;
    FPublBouwwerk = rij::Tekst(dataset, "DVPUBLBOUWWERK");
    FOntvangstdatum = rij::Datum(dataset, "DDONTVANGSTDATUM");
    FBesluitdatum = rij::Datum(dataset, "DDBESLUITDATUM");
    FAardBesluit = rij::Tekst(dataset, "DVAARDBESLUIT");
    FModule = module;

    if (werkSleutel > 0) FWerkzaamheid = Werkzaamheid(werkTabel, werkSleutel);

    FInrichting.clear();
    FVerzenddatum = DateTime{};
    FOntwerpbesluitdatum = rij::Datum(dataset, "DDPUBLPROC");

    FFase = BepaalFase(module, dataset);
    LeesAanvraagInfo(module, FSleutel);

    if (categorie == kCategorieDetails) FInrichting = FInrichtingnaam;
}

std::string TObjBouwverg::Werkzaamheid(std::string_view tabel, long long sleutel) {
    return Onthoud(FCache, "werkzaamheid " + std::string(tabel), rij::GeheelTekst(sleutel),
                   [&] { return FDatamodule->GetOmschrijving(tabel, sleutel); });
}

std::string TObjBouwverg::ZoekIpmOmschrijving(const std::string& sql, const db::Params& params) {
    return Onthoud(FCache, sql, rij::ParamTekst(params), [&] {
        std::string oms = QueryWaarde(FDatamodule->TblTemp, sql, params, "", false, "DvIpmOms");
        return oms.empty() ? std::string(kIpmOverig) : oms;
    });
}

std::string TObjBouwverg::ZoekIpmType(std::string_view tabel, long long sleutel) {
    return ZoekIpmOmschrijving("select DvIpmOms from " + std::string(tabel) + " where DnKey = :key",
                               {{"key", sleutel}});
}

std::string TObjBouwverg::ZoekOmschrijving(std::string_view soort, const std::string& sql,
                                           const db::Params& params) {
    return Onthoud(FCache, soort, rij::ParamTekst(params), [&] {
        return QueryWaarde(FDatamodule->TblTemp, sql, params, "", false, "DvOmschrijving");
    });
}

std::string TObjBouwverg::BepaalFase(std::string_view module, const db::Dataset& dataset) {
    if (module == "W" && !rij::IsNull(dataset, "DdOnherroepelijk")) {
        return "vergunning onherroepelijk";
    }
    if (module == "W" && !rij::IsNull(dataset, "DdVernietigd")) return "vergunning vernietigd";
    if (module != "H" && !rij::IsNull(dataset, "DdIngetrokken")) return "procedure afgebroken";
    if (FBesluitdatum.days > 0) {
        return IsVerleend(rij::Tekst(dataset, "DVCODEAARDBESLUIT"), kTabelAardBesluit)
                   ? "vergunning verleend"
                   : "vergunning geweigerd";
    }
    if (FOntwerpbesluitdatum.days > 0 && (module == "W" || module == "M")) {
        return "ontwerpbesluit genomen";
    }
    return "aanvraag ontvangen";
}

bool TObjBouwverg::IsVerleend(std::string_view code, std::string_view tabel) {
    return Onthoud(FCache, "verleend " + std::string(tabel), code, [&] {
               return QueryWaarde(
                   FDatamodule->TblTemp,
                   "select DlVerleend from " + std::string(tabel) + " where DvCode = :code",
                   {{"code", std::string(code)}}, "", false, "DlVerleend");
           }) == "T";
}

void TObjBouwverg::LeesAanvraagInfo(std::string_view moduleCode, long long sleutel) {
    if (const auto* bekend = FVooraf ? FVooraf->ZoekAanvraagInfo(moduleCode, sleutel) : nullptr) {
        const TVooraf::AanvraagInfo info = bekend->value_or(TVooraf::AanvraagInfo{});
        FOloNummer = info.oloNummer;
        FDmsZaakcode = info.dmsZaakcode;
        FInrichtingnaam = info.inrichtingnaam;
        FStatus = info.status;
        FHeeftBezwaarBeroep = info.heeftBezwaarBeroep;
        return;
    }
    db::Dataset& query = *FQuery;
    const rij::Sluiter sluiter(query);
    query.Open(
        "select DvOlonummer, DvDmsZaakcode, DvStatus, DvInrichtingnaam, DlBezwaarBeroep "
        "from VwFrmAlleAanvragen where DnKeyModule = :key and DvModule = :module",
        {{"key", sleutel}, {"module", std::string(moduleCode)}});
    if (query.IsEmpty()) {
        FOloNummer.clear();
        FDmsZaakcode.clear();
        FInrichtingnaam.clear();
        FStatus.clear();
        FHeeftBezwaarBeroep = false;
        return;
    }
    FOloNummer = rij::Tekst(query, "DvOlonummer");
    FDmsZaakcode = rij::Tekst(query, "DvDmsZaakcode");
    FInrichtingnaam = rij::Tekst(query, "DvInrichtingnaam");
    FStatus = rij::Tekst(query, "DvStatus");
    FHeeftBezwaarBeroep = SameText(rij::Tekst(query, "DlBezwaarBeroep"), "T");
}

}  // namespace zr
