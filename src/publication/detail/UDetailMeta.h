#pragma once

#include "worker/UPublicatieZaroWorker.h"

namespace zr::detail {

// Adds the case page's Meta block to the worker's document. Database errors propagate.
void SchrijfDetailMeta(TPublicatieZaroWorker& worker);

}  // namespace zr::detail
