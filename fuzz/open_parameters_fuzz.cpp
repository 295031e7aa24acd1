// The query of an open-data request and an item's id come from anyone. The query is read as
// the items and the feed read it, every parameter by its own reader; only TOngeldigeParameter
// (a 400 answer) may come out. Asserted: at most kMaxParameters names, each once, no value
// longer than the readers allow; limit within 1..kMaxLimit, offset within 0..kMaxOffset; module
// and category letters allowed ones, each once, in their fixed order; a period's days valid,
// written back as "yyyy-mm-dd" and read again as the same day, its start not after its end; a
// box with its south edge not north of its north edge; an item id read only in the one spelling
// the features write it; any Accept header choosing a format without throwing; a sort of distinct
// keys, only the features' property names kept, a postcode filter in its one form.
#include <date/date.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "publication/open/UOpenParameters.h"
#include "publication/open/UOpenSortering.h"

namespace {

using namespace zr::open;

void Require(bool condition) {
    if (!condition) std::abort();
}

void CheckDay(TDag day) {
    Require(day.ok());
    const std::string text = DagTekst(day);
    Require(text.size() == 10 && DagVan(text) == day);
}

void CheckLetters(std::string_view letters, std::string_view allowed) {
    std::size_t from = 0;
    for (const char letter : letters) {
        const std::size_t at = allowed.find(letter, from);
        Require(at != std::string_view::npos);
        from = at + 1;
    }
}

template <typename Read>
void Try(Read read) {
    try {
        read();
    } catch (const TOngeldigeParameter&) {
    }
}

void CheckQuery(std::string_view text) {
    TQuery query;
    try {
        query = LeesQuery(text);
    } catch (const TOngeldigeParameter&) {
        return;
    }
    Require(query.size() <= kMaxParameters);
    for (std::size_t i = 0; i < query.size(); ++i) {
        Require(query[i].second.size() <= 1000);
        for (std::size_t j = i + 1; j < query.size(); ++j)
            Require(query[i].first != query[j].first);
        Require(Waarde(query, query[i].first) == std::string_view(query[i].second));
    }
    Try([&] {
        WeigerOnbekend(query, {"datetime", "bbox", "bbox-crs", "crs", "limit", "offset", "module",
                               "categorie", "f", "dagen"});
    });
    Try([&] { LeesUitvoerCrs(query); });
    Try([&] {
        const TFilters filters = LeesFilters(query);
        CheckLetters(filters.modules, "BOMHW");
        CheckLetters(filters.categorieen, "AVPM");
        if (filters.bbox) {
            Require(filters.bbox->minY <= filters.bbox->maxY);
            if (filters.bbox->crs == TCrs::Rd) Require(filters.bbox->minX <= filters.bbox->maxX);
        }
    });
    // The items' own choices: the format (the value of `f` as an Accept header too), the order,
    // the property filters and the properties kept.
    Try([&] {
        const TItemsKeuze keuze = LeesItemsKeuze(query, Waarde(query, "f"), TCrs::Crs84);
        Require(keuze.sortby.size() <= 3);
        for (std::size_t i = 0; i < keuze.sortby.size(); ++i) {
            for (std::size_t j = i + 1; j < keuze.sortby.size(); ++j)
                Require(keuze.sortby[i].veld != keuze.sortby[j].veld);
        }
        const auto& namen = ItemEigenschappen();
        Require(keuze.properties.size() <= namen.size());
        for (const std::string& naam : keuze.properties)
            Require(std::find(namen.begin(), namen.end(), naam) != namen.end());
        if (keuze.eigen.postcode) Require(keuze.eigen.postcode->size() == 6);
        if (keuze.eigen.fase) Require(!keuze.eigen.fase->empty());
    });
    if (const auto limit = Waarde(query, "limit")) {
        Try([&] {
            const int value = LeesLimit(*limit);
            Require(value >= 1 && value <= kMaxLimit);
        });
    }
    if (const auto offset = Waarde(query, "offset")) {
        Try([&] {
            const std::int64_t value = LeesOffset(*offset);
            Require(value >= 0 && value <= kMaxOffset);
        });
    }
    if (const auto dagen = Waarde(query, "dagen")) {
        Try([&] {
            const int value = LeesGetal("dagen", *dagen, 1, 90);
            Require(value >= 1 && value <= 90);
        });
    }
    if (const auto datetime = Waarde(query, "datetime")) {
        Try([&] {
            const TDatumFilter filter = LeesDatetime(*datetime);
            if (filter.van) CheckDay(*filter.van);
            if (filter.totMet) CheckDay(*filter.totMet);
            if (filter.van && filter.totMet)
                Require(date::sys_days(*filter.van) <= date::sys_days(*filter.totMet));
        });
    }
}

void CheckFeatureId(std::string_view text) {
    const auto id = LeesFeatureId(text);
    if (!id) return;
    Require(std::string_view("BOMHW").find(id->module) != std::string_view::npos);
    Require(std::string(1, id->module) + "-" + std::to_string(id->sleutel) == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0:
            CheckQuery(text);
            break;
        case 1:
            CheckFeatureId(text);
            break;
        default:
            // A value as it stands, without the query's decoding.
            Try([&] {
                const TDatumFilter filter = LeesDatetime(text);
                if (filter.van) CheckDay(*filter.van);
                if (filter.totMet) CheckDay(*filter.totMet);
            });
            Try([&] { LeesBbox(text, std::nullopt); });
            for (const TCrs crs : kCrsLijst) Try([&] { LeesBbox(text, CrsUri(crs)); });
            // Any Accept header chooses a format, and never throws.
            KiesFormaat(std::nullopt, text);
            Try([&] { LeesSortby(text); });
            Try([&] { LeesProperties(text); });
            break;
    }
    return 0;
}
