#include "data/UObjOpzoekCache.h"

#include <gtest/gtest.h>

#include <string>

namespace zr {
namespace {

TEST(TOpzoekCache, RemembersPerKindAndKey) {
    TOpzoekCache cache;
    int vragen = 0;
    const auto zoek = [&] {
        ++vragen;
        return std::string("Bouwen");
    };
    EXPECT_EQ(Onthoud(&cache, "werkzaamheid", "5", zoek), "Bouwen");
    EXPECT_EQ(Onthoud(&cache, "werkzaamheid", "5", zoek), "Bouwen");
    EXPECT_EQ(vragen, 1);
    // The same key of another kind is another lookup; so is an empty result remembered.
    EXPECT_EQ(Onthoud(&cache, "type", "5", [] { return std::string(); }), "");
    EXPECT_EQ(Onthoud(&cache, "type", "5", zoek), "");
    EXPECT_EQ(vragen, 1);
    // Kind and key are kept apart: "ab" + "c" is not "a" + "bc".
    cache.Bewaar("ab", "c", "1");
    EXPECT_EQ(cache.Zoek("a", "bc"), nullptr);
    // Without a cache every call asks.
    EXPECT_EQ(Onthoud(nullptr, "werkzaamheid", "5", zoek), "Bouwen");
    EXPECT_EQ(vragen, 2);
}

TEST(TOpzoekCache, StopsRememberingAtItsBound) {
    TOpzoekCache cache;
    for (std::size_t i = 0; i < TOpzoekCache::kMaxEntries + 10; ++i) {
        cache.Bewaar("k", std::to_string(i), "v");
    }
    EXPECT_EQ(cache.Size(), TOpzoekCache::kMaxEntries);
    ASSERT_NE(cache.Zoek("k", "0"), nullptr);
    EXPECT_EQ(cache.Zoek("k", std::to_string(TOpzoekCache::kMaxEntries)), nullptr);
}

}  // namespace
}  // namespace zr
