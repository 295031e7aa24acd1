#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "publication/open/UOpenAntwoord.h"
#include "publication/open/UOpenItems.h"
#include "publication/open/UOpenParameters.h"

namespace zr::open {

class TOpenAanroep;

// The items of a period as the list selects them, filtered by module, category and box.
struct TSelectie {
    std::optional<TOpenAntwoord> probleem;  // set when the checks refused the period
    int verwerkingscode = 0;                // the checks' code: 0 when they let it through
    std::vector<TItem> items;
    TDag van;
    TDag totMet;
};

// `periode`'s open start is the configured lower bound, its open end today. Database errors
// propagate.
TSelectie Selecteer(TOpenAanroep& aanroep, const TDatumFilter& periode, const TFilters& filters,
                    const TCrsProjectie& projectie);

// One page of the items of a period: the items `offset` to `offset + limit` of the selection
// Selecteer makes, and how many it has in all. Only the page's cases are read whole; of the
// others the selection keeps their module, key and whether they count, so a page costs memory
// for its own items alone, whatever the period.
struct TPagina {
    std::optional<TOpenAntwoord> probleem;  // set when the checks refused the period
    int verwerkingscode = 0;
    std::vector<TItem> items;  // the page's, in the selection's order
    std::int64_t aantal = 0;   // every item of the selection
};

TPagina SelecteerPagina(TOpenAanroep& aanroep, const TDatumFilter& periode, const TFilters& filters,
                        const TCrsProjectie& projectie, std::int64_t offset, std::int64_t limit);

}  // namespace zr::open
