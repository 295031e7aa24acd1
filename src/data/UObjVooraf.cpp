#include "data/UObjVooraf.h"

#include <algorithm>
#include <unordered_set>

#include "data/UObjRij.h"
#include "infrastructure/UBexLib.h"

namespace zr {

namespace {

// Runs `select` + " in (:k1, ...)" for the keys not yet in `kaart`, in chunks, and stores the
// first row of each key through `lees`; keys without a row are stored as "no row".
template <class Waarde, class Lees>
void LeesPerSleutel(db::Dataset& dataset, const std::string& select, const db::Params& vast,
                    std::string_view sleutelkolom, const std::vector<long long>& sleutels,
                    std::unordered_map<long long, std::optional<Waarde>>& kaart, Lees&& lees) {
    std::vector<long long> nieuw;
    std::unordered_set<long long> gezien;
    for (const long long sleutel : sleutels) {
        if (kaart.count(sleutel) == 0 && gezien.insert(sleutel).second) nieuw.push_back(sleutel);
    }
    const rij::Sluiter sluiter(dataset);
    for (std::size_t begin = 0; begin < nieuw.size(); begin += TVooraf::kSleutelsPerStatement) {
        const std::size_t einde = std::min(nieuw.size(), begin + TVooraf::kSleutelsPerStatement);
        std::string sql = select + " in (";
        db::Params params = vast;
        for (std::size_t i = begin; i < einde; ++i) {
            const std::string naam = "k" + rij::GeheelTekst(static_cast<long long>(i - begin));
            sql += (i == begin ? ":" : ", :") + naam;
            params.push_back({naam, nieuw[i]});
        }
        sql += ")";
        dataset.Open(sql, params);
        std::unordered_set<long long> gelezen;
        for (dataset.First(); !dataset.Eof(); dataset.Next()) {
            const long long sleutel = rij::Geheel(dataset, sleutelkolom);
            if (gelezen.insert(sleutel).second) kaart[sleutel] = lees(dataset);
        }
        for (std::size_t i = begin; i < einde; ++i) kaart.try_emplace(nieuw[i]);
        dataset.Close();
    }
}

template <class Waarde>
const std::optional<Waarde>* Zoek(const std::unordered_map<long long, std::optional<Waarde>>& kaart,
                                  long long sleutel) {
    const auto it = kaart.find(sleutel);
    return it == kaart.end() ? nullptr : &it->second;
}

}  // namespace

void TVooraf::LeesLokaties(db::Dataset& dataset, const std::vector<long long>& sleutels) {
    LeesCoordinaten(dataset, sleutels);
    LeesGemeenten(dataset, sleutels);
}

void TVooraf::LeesCoordinaten(db::Dataset& dataset, const std::vector<long long>& sleutels) {
    LeesPerSleutel(dataset,
                   "select DNKEY, DNXCOORDINAAT, DNYCOORDINAAT, DVGMLPOLYGOON from "
                   "TBPERCEELADRESSEN where DNKEY",
                   {}, "DNKEY", sleutels, coordinaten_, [](const db::Dataset& rij) {
                       return Coordinaten{rij::Tekst(rij, "DNXCOORDINAAT"),
                                          rij::Tekst(rij, "DNYCOORDINAAT"),
                                          rij::Tekst(rij, "DVGMLPOLYGOON")};
                   });
}

void TVooraf::LeesGemeenten(db::Dataset& dataset, const std::vector<long long>& sleutels) {
    LeesPerSleutel(
        dataset,
        "select DNKEYPERCEELADRESSEN, dvgemeenteid, dvgemeentenaam from VwFrmLokaties "
        "where DNKEYPERCEELADRESSEN",
        {}, "DNKEYPERCEELADRESSEN", sleutels, gemeenten_, [](const db::Dataset& rij) {
            return Gemeente{rij::Tekst(rij, "dvgemeenteid"), rij::Tekst(rij, "dvgemeentenaam")};
        });
}

void TVooraf::LeesAanvraagInfo(db::Dataset& dataset, std::string_view moduleCode,
                               const std::vector<long long>& sleutels) {
    if (aanvraagModule_ != moduleCode) {
        aanvraagInfo_.clear();
        aanvraagModule_ = moduleCode;
    }
    LeesPerSleutel(dataset,
                   "select DnKeyModule, DvOlonummer, DvDmsZaakcode, DvStatus, DvInrichtingnaam, "
                   "DlBezwaarBeroep from VwFrmAlleAanvragen where DvModule = :module and "
                   "DnKeyModule",
                   {{"module", std::string(moduleCode)}}, "DnKeyModule", sleutels, aanvraagInfo_,
                   [](const db::Dataset& rij) {
                       return AanvraagInfo{
                           rij::Tekst(rij, "DvOlonummer"), rij::Tekst(rij, "DvDmsZaakcode"),
                           rij::Tekst(rij, "DvStatus"), rij::Tekst(rij, "DvInrichtingnaam"),
                           SameText(rij::Tekst(rij, "DlBezwaarBeroep"), "T")};
                   });
}

void TVooraf::Leeg() {
    coordinaten_.clear();
    gemeenten_.clear();
    aanvraagInfo_.clear();
    aanvraagModule_.clear();
}

const std::optional<TVooraf::Coordinaten>* TVooraf::ZoekCoordinaten(long long sleutel) const {
    return Zoek(coordinaten_, sleutel);
}

const std::optional<TVooraf::Gemeente>* TVooraf::ZoekGemeente(long long sleutel) const {
    return Zoek(gemeenten_, sleutel);
}

const std::optional<TVooraf::AanvraagInfo>* TVooraf::ZoekAanvraagInfo(std::string_view moduleCode,
                                                                      long long sleutel) const {
    if (moduleCode != aanvraagModule_) return nullptr;
    return Zoek(aanvraagInfo_, sleutel);
}

}  // namespace zr
