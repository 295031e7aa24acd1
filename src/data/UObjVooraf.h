#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/FZaroDatamodule.h"

namespace zr {

// The per-case lookups of a set of cases (coordinates and municipality of their parcel
// addresses, the all-applications info of the cases), read beforehand in a few statements
// instead of a few per case. A long list spends most of its time in these round trips. The
// case and parcel-address objects consult it (borrowed); for a key that was not read beforehand
// they read that one key through a reader of their own, so both paths run the same statement
// and map the same columns. A key that was read but has no row answers "no row". The list
// clears it after each case query, so it only ever holds one query's cases.
class TVooraf {
  public:
    // Keys per statement: well inside the bound-parameter limits of every engine.
    static constexpr std::size_t kSleutelsPerStatement = 200;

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
    void Leeg();

    // Null when the key was not read beforehand; else the first row, or nullopt for no row.
    const std::optional<Coordinaten>* ZoekCoordinaten(long long sleutel) const;
    const std::optional<Gemeente>* ZoekGemeente(long long sleutel) const;
    const std::optional<AanvraagInfo>* ZoekAanvraagInfo(std::string_view moduleCode,
                                                        long long sleutel) const;

  private:
    std::unordered_map<long long, std::optional<Coordinaten>> coordinaten_;
    std::unordered_map<long long, std::optional<Gemeente>> gemeenten_;
    std::string aanvraagModule_;  // the module code the info below belongs to
    std::unordered_map<long long, std::optional<AanvraagInfo>> aanvraagInfo_;
};

}  // namespace zr
