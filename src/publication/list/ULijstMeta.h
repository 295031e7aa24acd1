#pragma once

#include "worker/UPublicatieZaroWorker.h"

namespace zr::lijst {

// Adds the list's Meta block to the worker's document: the presentation settings of the weekly
// overview and its map, with a zoom centre per municipality when the service publishes for
// several. Database errors propagate.
void SchrijfLijstMeta(TPublicatieZaroWorker& worker);

}  // namespace zr::lijst
