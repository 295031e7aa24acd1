#pragma once

#include <string>
#include <string_view>

#include "worker/UPublicatieZaroWorker.h"

namespace zr {

// The list operation of one call: checks the period and the settings, writes the echo and the
// Meta block, selects the cases of the period and writes one Aanvraag element per entry.
class TLijstOperatie {
  public:
    // Borrows a worker after its Init, for this one call.
    explicit TLijstOperatie(TPublicatieZaroWorker& worker) : worker_(worker) {}

    // The response document; a database error after the checks propagates.
    std::string Voer(std::string_view vanaf, std::string_view totmet);

  private:
    TPublicatieZaroWorker& worker_;
};

}  // namespace zr
