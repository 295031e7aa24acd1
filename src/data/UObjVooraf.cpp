/*
 * Reads lookups for many cases at once, so that the case and address objects need no query per
 * case. The Lees methods skip keys already held, query the rest in chunks and store an entry for
 * each requested key, also when the database has no row. The Zoek methods therefore have two kinds
 * of miss: a null pointer means not read yet, an empty optional or list means read and nothing
 * found. Application info and step dates are held for one module code and one step name at a time;
 * asking for another drops the earlier set.
 */
#include "data/UObjVooraf.h"

#include <algorithm>

#include "data/UModule.h"
#include "data/UObjRij.h"
#include "infrastructure/UBexLib.h"

namespace zr {

namespace {

// The keys, each once, that `kaart` does not hold yet.
template <class Kaart>
std::vector<long long> Nieuw(const std::vector<long long>& sleutels, const Kaart& kaart) {
    // Presence is what counts here, so a key stored as "no row" is not queried again.
    return OnbekendeSleutels(sleutels,
                             [&kaart](long long sleutel) { return kaart.count(sleutel) != 0; });
}

// Runs `select` + " in (:k0, ...)" + `order` for the keys in chunks and hands every row to
// `rij`; the dataset is closed afterwards, also when a statement fails.
template <class Rij>
void LeesInDelen(db::Dataset& dataset, const std::string& select, const db::Params& vast,
                 std::string_view order, const std::vector<long long>& sleutels, Rij&& rij) {
    const rij::Sluiter sluiter(dataset);
    // With 5 keys and chunks of 2, the statements would take 2, 2 and 1 keys. Without keys the
    // loop does not run, so no statement with an empty "in ()" is sent.
    for (std::size_t begin = 0; begin < sleutels.size(); begin += TVooraf::kSleutelsPerStatement) {
        const std::size_t aantal =
            std::min(sleutels.size() - begin, TVooraf::kSleutelsPerStatement);
        // Each chunk starts again from the fixed parameters, so the key parameters of the previous
        // chunk are not carried along.
        db::Params params = vast;
        const std::string sql =
            select + " in (" +
            ParameterLijst("k", std::span<const long long>(sleutels).subspan(begin, aantal),
                           params) +
            ")" + std::string(order);
        dataset.Open(sql, params);
        for (dataset.First(); !dataset.Eof(); dataset.Next()) rij(dataset);
        dataset.Close();
    }
}

// Runs the statement for the keys not yet in `kaart` and stores the first row of each key
// (in the statement's order) through `lees`; keys without a row are stored as "no row".
template <class Waarde, class Lees>
void LeesPerSleutel(db::Dataset& dataset, const std::string& select, const db::Params& vast,
                    std::string_view order, std::string_view sleutelkolom,
                    const std::vector<long long>& sleutels,
                    std::unordered_map<long long, std::optional<Waarde>>& kaart, Lees&& lees) {
    const std::vector<long long> nieuw = Nieuw(sleutels, kaart);
    // Rows are gathered apart from `kaart`: if a later chunk fails, the exception leaves `kaart`
    // as it was, and no key is wrongly marked as having no row.
    std::unordered_map<long long, std::optional<Waarde>> gelezen;
    LeesInDelen(dataset, select, vast, order, nieuw, [&](const db::Dataset& rij) {
        auto& waarde = gelezen[rij::Geheel(rij, sleutelkolom)];
        // Later rows of the same key are ignored, which makes the statement's order decide which
        // row counts.
        if (!waarde) waarde = lees(rij);
    });
    // Indexing `gelezen` creates an empty optional for a key that had no row; that entry is what
    // tells "no row" from "not read".
    for (const long long sleutel : nieuw) kaart[sleutel] = std::move(gelezen[sleutel]);
}

template <class Waarde>
const std::optional<Waarde>* Zoek(const std::unordered_map<long long, std::optional<Waarde>>& kaart,
                                  long long sleutel) {
    const auto it = kaart.find(sleutel);
    // The pointer leads into the map itself. Adding other keys leaves it valid, but clearing the
    // map, through Leeg or a change of module or step, does not.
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
                   {}, "", "DNKEY", sleutels, coordinaten_, [](const db::Dataset& rij) {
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
        {}, "", "DNKEYPERCEELADRESSEN", sleutels, gemeenten_, [](const db::Dataset& rij) {
            return Gemeente{rij::Tekst(rij, "dvgemeenteid"), rij::Tekst(rij, "dvgemeentenaam")};
        });
}

void TVooraf::LeesAanvraagInfo(db::Dataset& dataset, std::string_view moduleCode,
                               const std::vector<long long>& sleutels) {
    // The map is keyed by case key alone, and key 12 in one module is a different case from key 12
    // in another. Entries of the previous module therefore have to go before new ones are added.
    if (aanvraagModule_ != moduleCode) {
        aanvraagInfo_.clear();
        aanvraagModule_ = moduleCode;
    }
    LeesPerSleutel(dataset,
                   "select DnKeyModule, DvOlonummer, DvDmsZaakcode, DvStatus, DvInrichtingnaam, "
                   "DlBezwaarBeroep from VwFrmAlleAanvragen where DvModule = :module and "
                   "DnKeyModule",
                   {{"module", std::string(moduleCode)}}, "", "DnKeyModule", sleutels,
                   aanvraagInfo_, [](const db::Dataset& rij) {
                       return AanvraagInfo{
                           rij::Tekst(rij, "DvOlonummer"), rij::Tekst(rij, "DvDmsZaakcode"),
                           rij::Tekst(rij, "DvStatus"), rij::Tekst(rij, "DvInrichtingnaam"),
                           SameText(rij::Tekst(rij, "DlBezwaarBeroep"), "T")};
                   });
}

void TVooraf::LeesStapDatums(db::Dataset& dataset, const TModule& module, std::string_view stap,
                             const std::vector<long long>& sleutels) {
    // The dates belong to one step name. Kept under a new name, an old entry would make its key
    // look already read and give the date of the wrong step.
    if (stap_ != stap) {
        stapDatums_.clear();
        stap_ = stap;
    }
    // The column name comes from the module descriptor and is joined into the SQL text, as a
    // column cannot be a parameter; the step name and keys are passed as parameters.
    const std::string zaakkolom(module.moduleSleutel);
    // The key first, then the single case's own order, so that each key's first row is the one
    // the case alone would find first.
    LeesPerSleutel(dataset,
                   "select " + zaakkolom +
                       ", DdAfgehandeld from tbtermijnbewstappen where "
                       "Upper(DvTermijnOmschrijving) = :stap and " +
                       zaakkolom,
                   {{"stap", std::string(stap)}},
                   " order by " + zaakkolom + ", " + OrdeNullLaatst({"DdAfgehandeld"}), zaakkolom,
                   sleutels, stapDatums_,
                   [](const db::Dataset& rij) { return rij::Datum(rij, "DdAfgehandeld"); });
}

void TVooraf::LeesIpmActiviteiten(db::Dataset& dataset, const TModule& module,
                                  const std::vector<long long>& sleutels) {
    // Qualified with the table name because the statement joins two tables; the result column gets
    // the alias DNKEYZAAK, so the row reader needs no module-dependent name.
    const std::string zaakkolom = "TbToestemmingen." + std::string(module.moduleSleutel);
    const std::vector<long long> nieuw = Nieuw(sleutels, ipmActiviteiten_);
    std::unordered_map<long long, std::vector<std::string>> gelezen;
    LeesInDelen(
        dataset,
        "select " + zaakkolom +
            " as DNKEYZAAK, dvipmactiviteit from TbToestemmingen, TbSrtToestemming "
            "where TbToestemmingen.DnKeySrtToestemming = TbSrtToestemming.DnKey "
            "and TbSrtToestemming.DvIpmactiviteit is not null and " +
            zaakkolom,
        {}, " order by " + zaakkolom + ", TbSrtToestemming.DvIpmactiviteit", nieuw,
        [&](const db::Dataset& rij) {
            // Unlike the other lookups this one keeps all rows of a key. A key falls in a single
            // chunk, so the statement's sorting by activity holds for its whole list.
            gelezen[rij::Geheel(rij, "DNKEYZAAK")].push_back(rij::Tekst(rij, "DvIpmactiviteit"));
        });
    // A case without activities gets an empty list here, which callers receive as a valid answer
    // and not as a null pointer.
    for (const long long sleutel : nieuw) ipmActiviteiten_[sleutel] = std::move(gelezen[sleutel]);
}

// The module code and step name are emptied together with their maps, so that the labels keep
// matching the contents.
void TVooraf::Leeg() {
    coordinaten_.clear();
    gemeenten_.clear();
    aanvraagInfo_.clear();
    aanvraagModule_.clear();
    stapDatums_.clear();
    stap_.clear();
    ipmActiviteiten_.clear();
}

const std::optional<TVooraf::Coordinaten>* TVooraf::ZoekCoordinaten(long long sleutel) const {
    return Zoek(coordinaten_, sleutel);
}

const std::optional<TVooraf::Gemeente>* TVooraf::ZoekGemeente(long long sleutel) const {
    return Zoek(gemeenten_, sleutel);
}

const std::optional<TVooraf::AanvraagInfo>* TVooraf::ZoekAanvraagInfo(std::string_view moduleCode,
                                                                      long long sleutel) const {
    // Another module's set counts as not read. The caller then does its own lookup instead of
    // receiving a different case that happens to have the same key.
    if (moduleCode != aanvraagModule_) return nullptr;
    return Zoek(aanvraagInfo_, sleutel);
}

const std::optional<DateTime>* TVooraf::ZoekStapDatum(std::string_view stap,
                                                      long long sleutel) const {
    // The comparison is exact, so the caller has to pass the step name in the same capitals as at
    // reading.
    if (stap != stap_) return nullptr;
    return Zoek(stapDatums_, sleutel);
}

const std::vector<std::string>* TVooraf::ZoekIpmActiviteiten(long long sleutel) const {
    const auto it = ipmActiviteiten_.find(sleutel);
    return it == ipmActiviteiten_.end() ? nullptr : &it->second;
}

}  // namespace zr
