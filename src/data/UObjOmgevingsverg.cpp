/*
 * Fills the case record of module W from one row of its view, then completes it with lookups by
 * case key: IPM type, IPM activities, phase and all-applications info. The activities come from
 * the cache, else from the read-ahead, else from a query. Because they are appended, a second Lees
 * on the same object keeps the earlier ones in the list.
 */
#include "data/UObjOmgevingsverg.h"

#include <string>
#include <vector>

#include "data/UModule.h"
#include "data/UObjOpzoekCache.h"
#include "data/UObjRij.h"
#include "data/UObjVooraf.h"

namespace zr {

void TObjOmgevingsverg::Lees(const db::Dataset& dataset, std::string_view module,
                             std::string_view /*categorie*/) {
    FSleutel = rij::Geheel(dataset, "DNKEY");
    FZaakcode = rij::Tekst(dataset, "DVZAAKCODE");
    FWerkzaamheid.clear();
    FPublBouwwerk = rij::Tekst(dataset, "DVAANVRAAGNAAM");
    FOntvangstdatum = rij::Datum(dataset, "DDAANVRAAG");
    FModule.assign(1, 'W');
    FSoortVergunning = rij::Tekst(dataset, "DVSOORTAANVRAAG");
    FBesluitdatum = rij::Datum(dataset, "DDBESLUITDATUM");
    FAardBesluit = rij::Tekst(dataset, "DVAARDBESLUIT");
    FVerzenddatum = rij::Datum(dataset, "DDBESCHVERZONDEN");
    FOntwerpbesluitdatum = rij::Datum(dataset, "DDONTWERPBESL");
    FIpmType = ZoekIpmType(Module('W'), dataset);
    LeesIpmActiviteiten(FSleutel);
    FFase = BepaalFase(module, dataset);
    LeesAanvraagInfo(Module('W').aanvraagModule, FSleutel);
    // This module takes the establishment from the all-applications info, so the copy can only
    // follow LeesAanvraagInfo.
    FInrichting = FInrichtingnaam;
}

void TObjOmgevingsverg::LeesIpmActiviteiten(long long sleutel) {
    if (!FIpmActiviteiten) FIpmActiviteiten.emplace();
    if (FCache != nullptr) {
        // An empty remembered list also counts as found and saves the query.
        if (const auto* bekend = FCache->ZoekIpmActiviteiten(sleutel)) {
            FIpmActiviteiten->insert(FIpmActiviteiten->end(), bekend->begin(), bekend->end());
            return;
        }
    }
    TVooraf eigen;
    const auto* gevonden = FVooraf != nullptr ? FVooraf->ZoekIpmActiviteiten(sleutel) : nullptr;
    if (gevonden == nullptr) {
        eigen.LeesIpmActiviteiten(FDatamodule->TblTemp, Module('W'), {sleutel});
        gevonden = eigen.ZoekIpmActiviteiten(sleutel);
    }
    // A separate copy, so that the cache receives this case's activities alone and not what
    // FIpmActiviteiten already held.
    std::vector<std::string> gelezen = *gevonden;
    FIpmActiviteiten->insert(FIpmActiviteiten->end(), gelezen.begin(), gelezen.end());
    if (FCache != nullptr) FCache->BewaarIpmActiviteiten(sleutel, std::move(gelezen));
}

}  // namespace zr
