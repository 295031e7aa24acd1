#pragma once

#include <string>
#include <string_view>

#include "worker/UPublicatieZaroWorker.h"

namespace zr {

// The detail operation of one call: everything the web site shows on the page of one case, as
// one XML document. It checks the input, writes the head of the response, reads the case with
// the module's reader and then writes the sections in their fixed order. It never changes the
// database.
class TDetailOperatie {
  public:
    // Borrows a worker after its Init, for this one call.
    explicit TDetailOperatie(TPublicatieZaroWorker& worker) : worker_(worker) {}

    // The response document; a database error after the checks propagates.
    std::string Voer(std::string_view sleutel, std::string_view module);

  private:
    // Reads and writes the case; `sleutel` outside the 32-bit range finds no case.
    void SchrijfDetail(long long sleutel, char module);
    // The empty location and case sections of an answer without a case.
    void SchrijfGeenZaak();

    TPublicatieZaroWorker& worker_;
};

}  // namespace zr
