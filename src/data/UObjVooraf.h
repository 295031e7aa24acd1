#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/FZaroDatamodule.h"
#include "data/SqlDelen.h"
#include "data/UModule.h"
#include "platform/db/DateTime.h"

namespace zr {

// The keys, each once and in their order, for which `bekend` is false: what a read-ahead still
// has to read.
template <class Bekend>
std::vector<long long> OnbekendeSleutels(const std::vector<long long>& sleutels, Bekend&& bekend) {
    std::vector<long long> uit;
    std::unordered_set<long long> gezien;
    for (const long long sleutel : sleutels) {
        if (!bekend(sleutel) && gezien.insert(sleutel).second) uit.push_back(sleutel);
    }
    return uit;
}

// The keys, each once, in their order.
inline std::vector<long long> UniekeSleutels(const std::vector<long long>& sleutels) {
    return OnbekendeSleutels(sleutels, [](long long) { return false; });
}

// The per-case lookups of a set of cases (coordinates and municipality of their parcel
// addresses, the all-applications info of the cases, the draft-decision step date of
// environment cases, the IPM activities of environmental-planning cases), read beforehand in a
// few statements instead of a few per case. A long list spends most of its time in these round
// trips. The case and parcel-address objects consult it (borrowed); for a key that was not read
// beforehand they read that one key through a reader of their own, so both paths run the same
// statement and map the same columns. A key that was read but has no row answers "no row". The list
// clears it after each case query, so it only ever holds one query's cases.
class TVooraf {
  public:
    // Keys per statement: Oracle's bound for one in-list, and well inside the bound-parameter
    // limits of every engine (SQL Server's 2,100 the lowest).
    static constexpr std::size_t kSleutelsPerStatement = kInLijstMaximum;

    struct Coordinaten {
        std::string x, y, polygoon;
    };
    struct Gemeente {
        std::string id, naam;
    };
    struct AanvraagInfo {
        std::string oloNummer, dmsZaakcode, status, inrichtingnaam;
        bool heeftBezwaarBeroep = false;
    };

    // Reads coordinates and municipality of these parcel-address keys (repeats allowed) on
    // `dataset`, which is closed afterwards. Database errors propagate.
    void LeesLokaties(db::Dataset& dataset, const std::vector<long long>& sleutels);
    void LeesCoordinaten(db::Dataset& dataset, const std::vector<long long>& sleutels);
    void LeesGemeenten(db::Dataset& dataset, const std::vector<long long>& sleutels);
    // Reads the all-applications info of these case keys for one module code of the view.
    void LeesAanvraagInfo(db::Dataset& dataset, std::string_view moduleCode,
                          const std::vector<long long>& sleutels);
    // Reads DdAfgehandeld of the first step (by DNKEY) named `stap` (compared with the upper-case
    // description) of these case keys of `module` (environment).
    void LeesStapDatums(db::Dataset& dataset, const TModule& module, std::string_view stap,
                        const std::vector<long long>& sleutels);
    // Reads the IPM activities of the consents of these case keys of `module` (environmental
    // planning), each case's in the order of its consents' keys.
    void LeesIpmActiviteiten(db::Dataset& dataset, const TModule& module,
                             const std::vector<long long>& sleutels);
    void Leeg();

    // Null when the key was not read beforehand; else the first row, or nullopt for no row.
    const std::optional<Coordinaten>* ZoekCoordinaten(long long sleutel) const;
    const std::optional<Gemeente>* ZoekGemeente(long long sleutel) const;
    const std::optional<AanvraagInfo>* ZoekAanvraagInfo(std::string_view moduleCode,
                                                        long long sleutel) const;
    // Null when not read beforehand for this step name; nullopt when the case has no such step.
    const std::optional<DateTime>* ZoekStapDatum(std::string_view stap, long long sleutel) const;
    // Null when not read beforehand; else the activities, possibly none.
    const std::vector<std::string>* ZoekIpmActiviteiten(long long sleutel) const;

  private:
    std::unordered_map<long long, std::optional<Coordinaten>> coordinaten_;
    std::unordered_map<long long, std::optional<Gemeente>> gemeenten_;
    std::string aanvraagModule_;  // the module code the info below belongs to
    std::unordered_map<long long, std::optional<AanvraagInfo>> aanvraagInfo_;
    std::string stap_;  // the step name the dates below belong to
    std::unordered_map<long long, std::optional<DateTime>> stapDatums_;
    std::unordered_map<long long, std::vector<std::string>> ipmActiviteiten_;
};

}  // namespace zr
