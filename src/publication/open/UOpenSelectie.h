#pragma once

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

}  // namespace zr::open
