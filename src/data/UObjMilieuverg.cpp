/*
 * Builds the case record of module M in two stages. Koppel fetches the name of the step that marks
 * the draft decision; Lees then copies the row's columns and uses that name to find the draft
 * date. The date is sought in the shared cache, then in the read-ahead, and last with a query of
 * its own. Lees has to follow Koppel, because a blank step name leaves the draft date empty.
 */
#include "data/UObjMilieuverg.h"

#include "data/UModule.h"
#include "data/UObjOpzoekCache.h"
#include "data/UObjRij.h"
#include "data/UObjVooraf.h"
#include "infrastructure/UBexLib.h"

namespace zr {

namespace {
constexpr std::string_view kItemStap = "Stap Milieu Ontwerpbesluit";
}  // namespace

std::string TObjMilieuverg::StapOntwerpbesluit(TdmZaro& datamodule, TOpzoekCache* cache) {
    // The step query compares this text with Upper(DvTermijnOmschrijving), so without the capitals
    // a mixed-case setting would match no row.
    return Onthoud(cache, "instelling", kItemStap,
                   [&] { return UpperCase(datamodule.LeesTekst(kPublicatieSectie, kItemStap)); });
}

void TObjMilieuverg::Koppel(TdmZaro& datamodule) {
    TObjBouwverg::Koppel(datamodule);
    FStapOntwerpbesluit = StapOntwerpbesluit(datamodule, FCache);
}

void TObjMilieuverg::Lees(const db::Dataset& dataset, std::string_view module,
                          std::string_view /*categorie*/) {
    const TModule& milieu = Module('M');
    FSleutel = rij::Geheel(dataset, "DNKEY");
    FZaakcode = rij::Tekst(dataset, "DVVERGNUMMER");
    FWerkzaamheid = rij::Tekst(dataset, "dvwerkzaamheid");
    FPublBouwwerk = rij::Tekst(dataset, "DVPUBLBOUWWERK");
    FOntvangstdatum = rij::Datum(dataset, "DDONTVANGSTDATUM");
    FModule.assign(1, 'M');
    FSoortVergunning = rij::Tekst(dataset, "DVSOORTVERGOMS");
    FBesluitdatum = rij::Datum(dataset, "DDBESLUITDATUM");
    FAardBesluit = rij::Tekst(dataset, "DVAARDBESLUIT");
    FInrichting = rij::Tekst(dataset, "DVINRICHTINGNAAM");
    FVerzenddatum = DateTime{};
    // Has to come before BepaalFase, which needs both decision dates.
    FOntwerpbesluitdatum = LeesOntwerpbesluitdatum(FSleutel);
    FIpmType = ZoekIpmType(milieu, dataset);
    FFase = BepaalFase(module, dataset);
    LeesAanvraagInfo(milieu.aanvraagModule, FSleutel);
}

DateTime TObjMilieuverg::LeesOntwerpbesluitdatum(long long sleutel) {
    if (Trim(FStapOntwerpbesluit).empty()) return DateTime{};
    if (FCache != nullptr) {
        const DateTime* bekend = FCache->ZoekOntwerpbesluitdatum(FStapOntwerpbesluit, sleutel);
        if (bekend != nullptr) return *bekend;
    }
    const DateTime datum = LeesStapDatum(sleutel);
    // The zero date of a case without the step is offered to the cache as well, so that a repeated
    // reading can skip the search.
    if (FCache != nullptr) FCache->BewaarOntwerpbesluitdatum(FStapOntwerpbesluit, sleutel, datum);
    return datum;
}

DateTime TObjMilieuverg::LeesStapDatum(long long sleutel) {
    TVooraf eigen;
    const auto* gevonden =
        FVooraf != nullptr ? FVooraf->ZoekStapDatum(FStapOntwerpbesluit, sleutel) : nullptr;
    if (gevonden == nullptr) {
        eigen.LeesStapDatums(FDatamodule->TblTemp, Module('M'), FStapOntwerpbesluit, {sleutel});
        gevonden = eigen.ZoekStapDatum(FStapOntwerpbesluit, sleutel);
    }
    // Not null here: the own read stores an entry for the key even when no row was found.
    return gevonden->value_or(DateTime{});
}

}  // namespace zr
