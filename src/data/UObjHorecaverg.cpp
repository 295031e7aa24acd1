/*
 * Fills a case record from one row of the module H case view and turns two codes of that row into
 * descriptions. Lees copies the columns first and then runs the inherited steps that depend on
 * them. Both code lookups go through ZoekOmschrijving, so a cache that is set can answer repeated
 * codes without a query.
 */
#include "data/UObjHorecaverg.h"

#include "data/UModule.h"
#include "data/UObjRij.h"

namespace zr {

void TObjHorecaverg::Lees(const db::Dataset& dataset, std::string_view module,
                          std::string_view /*categorie*/) {
    const TModule& horeca = Module('H');
    FSleutel = rij::Geheel(dataset, "DNKEY");
    FZaakcode = rij::Tekst(dataset, "DVVERGNUMMER");
    FWerkzaamheid = "het uitbaten van een";
    FPublBouwwerk = ZoekSoortOnderneming(rij::Geheel(dataset, "DnKeySoortOnderneming"));
    FOntvangstdatum = rij::Datum(dataset, "DDAANVRAAGDATUM");
    FModule.assign(1, 'H');
    FSoortVergunning = rij::Tekst(dataset, "DVSOORTHORVERGOMS");
    FBesluitdatum = rij::Datum(dataset, "dddatumbesluit");
    FAardBesluit = ZoekAardBesluit(rij::Tekst(dataset, "DVCODEAARDBESLUIT"));
    FInrichting = rij::Tekst(dataset, "DVZAAKNAAM");
    // This module fills neither date. Both are emptied before BepaalFase, which reads
    // FOntwerpbesluitdatum, so a reused object carries nothing over.
    FVerzenddatum = DateTime{};
    FOntwerpbesluitdatum = DateTime{};
    FIpmType = ZoekIpmType(horeca, dataset);
    FFase = BepaalFase(module, dataset);
    LeesAanvraagInfo(horeca.aanvraagModule, FSleutel);
}

std::string TObjHorecaverg::ZoekSoortOnderneming(long long sleutel) {
    // The first argument keeps these keys apart from those of other code tables in the shared
    // cache.
    return ZoekOmschrijving("soort onderneming",
                            "select DvOmschrijving from TbHorSrtOnderneming where DnKey = :key",
                            {{"key", sleutel}});
}

std::string TObjHorecaverg::ZoekAardBesluit(std::string_view code) {
    return ZoekOmschrijving("aard besluit horeca",
                            "select DvOmschrijving from TbHorAardBesluit where DvCode = :code",
                            {{"code", std::string(code)}});
}

}  // namespace zr
