#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/DateTime.h"

namespace zr {

// Results of code-table lookups (type, works, decision descriptions) remembered for the
// duration of one call, so the thousands of case objects of a long list ask the database for
// each code once. The owner creates one per call and hands it to the case objects; code tables
// are not expected to change during a call.
class TOpzoekCache {
  public:
    // Past this many entries new results are no longer remembered (memory stays bounded).
    static constexpr std::size_t kMaxEntries = 20000;

    // The remembered value, or nullptr when this lookup has not been done yet.
    const std::string* Zoek(std::string_view soort, std::string_view sleutel) const;
    void Bewaar(std::string_view soort, std::string_view sleutel, std::string waarde);
    std::size_t Size() const { return entries_.size(); }

    // Per-case lookups of the environment and environmental-planning records: a case listed in
    // several categories is read again for each, with the same answer. Null when not yet read.
    const DateTime* ZoekOntwerpbesluitdatum(std::string_view stap, long long zaak) const;
    void BewaarOntwerpbesluitdatum(std::string_view stap, long long zaak, DateTime datum);
    const std::vector<std::string>* ZoekIpmActiviteiten(long long zaak) const;
    void BewaarIpmActiviteiten(long long zaak, std::vector<std::string> activiteiten);

  private:
    static std::string Sleutel(std::string_view soort, std::string_view sleutel);
    std::unordered_map<std::string, std::string> entries_;
    struct StapDatum {
        std::string stap;
        DateTime datum;
    };
    std::unordered_map<long long, StapDatum> ontwerpbesluitdatums_;
    std::unordered_map<long long, std::vector<std::string>> ipmActiviteiten_;
};

// The remembered result of a lookup when `cache` has one, else `zoek()`, remembered from then
// on. Without a cache (null) every call runs `zoek`.
template <class Zoek>
std::string Onthoud(TOpzoekCache* cache, std::string_view soort, std::string_view sleutel,
                    Zoek&& zoek) {
    if (cache == nullptr) return zoek();
    if (const std::string* bekend = cache->Zoek(soort, sleutel)) return *bekend;
    std::string waarde = zoek();
    cache->Bewaar(soort, sleutel, waarde);
    return waarde;
}

}  // namespace zr
