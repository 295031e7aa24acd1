#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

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

  private:
    static std::string Sleutel(std::string_view soort, std::string_view sleutel);
    std::unordered_map<std::string, std::string> entries_;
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
