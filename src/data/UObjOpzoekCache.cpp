/*
 * Keeps lookup results in three separate maps: texts by kind and key, draft decision dates by
 * case, and activity lists by case. The Zoek methods return a pointer into a map, or null when
 * nothing is stored, and callers then read the value and hand it to the matching Bewaar method.
 * Each map has its own limit of kMaxEntries.
 */
#include "data/UObjOpzoekCache.h"

namespace zr {

std::string TOpzoekCache::Sleutel(std::string_view soort, std::string_view sleutel) {
    std::string s;
    s.reserve(soort.size() + 1 + sleutel.size());
    // The separator keeps the parts distinct: "ab" with "c" and "a" with "bc" would otherwise
    // share one key.
    s.append(soort).append(1, '\x1d').append(sleutel);
    return s;
}

const std::string* TOpzoekCache::Zoek(std::string_view soort, std::string_view sleutel) const {
    const auto it = entries_.find(Sleutel(soort, sleutel));
    return it == entries_.end() ? nullptr : &it->second;
}

void TOpzoekCache::Bewaar(std::string_view soort, std::string_view sleutel, std::string waarde) {
    // At the limit existing entries stay readable, but they are no longer replaced either.
    if (entries_.size() >= kMaxEntries) return;
    entries_.insert_or_assign(Sleutel(soort, sleutel), std::move(waarde));
}

const DateTime* TOpzoekCache::ZoekOntwerpbesluitdatum(std::string_view stap, long long zaak) const {
    const auto it = ontwerpbesluitdatums_.find(zaak);
    // One date is held per case, so a date stored for another step counts as not read.
    if (it == ontwerpbesluitdatums_.end() || it->second.stap != stap) return nullptr;
    return &it->second.datum;
}

void TOpzoekCache::BewaarOntwerpbesluitdatum(std::string_view stap, long long zaak,
                                             DateTime datum) {
    if (ontwerpbesluitdatums_.size() >= kMaxEntries) return;
    ontwerpbesluitdatums_.insert_or_assign(zaak, StapDatum{std::string(stap), datum});
}

const std::vector<std::string>* TOpzoekCache::ZoekIpmActiviteiten(long long zaak) const {
    const auto it = ipmActiviteiten_.find(zaak);
    return it == ipmActiviteiten_.end() ? nullptr : &it->second;
}

void TOpzoekCache::BewaarIpmActiviteiten(long long zaak, std::vector<std::string> activiteiten) {
    if (ipmActiviteiten_.size() >= kMaxEntries) return;
    ipmActiviteiten_.insert_or_assign(zaak, std::move(activiteiten));
}

}  // namespace zr
