#include "data/UObjOpzoekCache.h"

namespace zr {

std::string TOpzoekCache::Sleutel(std::string_view soort, std::string_view sleutel) {
    std::string s;
    s.reserve(soort.size() + 1 + sleutel.size());
    s.append(soort).append(1, '\x1d').append(sleutel);
    return s;
}

const std::string* TOpzoekCache::Zoek(std::string_view soort, std::string_view sleutel) const {
    const auto it = entries_.find(Sleutel(soort, sleutel));
    return it == entries_.end() ? nullptr : &it->second;
}

void TOpzoekCache::Bewaar(std::string_view soort, std::string_view sleutel, std::string waarde) {
    if (entries_.size() >= kMaxEntries) return;
    entries_.insert_or_assign(Sleutel(soort, sleutel), std::move(waarde));
}

}  // namespace zr
