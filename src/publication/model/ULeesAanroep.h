#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "data/DatabaseVerslag.h"
#include "publication/model/UAanroepOpzet.h"
#include "publication/model/UPublicatieAanroep.h"

namespace zr {

// A call that only reads: set up as a SOAP call is, but without its version row, and on a
// connection that refuses to write for as long as the call lasts (TdmZaro::AlleenLezen). Every
// question goes to Aanroep(), under the same checks and settings as the SOAP operations.
class TLeesAanroep {
  public:
    // Never throws for a missing configuration, service or database, nor when the connection
    // cannot be made read-only (the call then answers the database's processing code). When it
    // goes, it adds what its data module met of the database to `verslag` (when given).
    TLeesAanroep(std::string_view dllNaam, std::string logBron, TDatabaseVerslag* verslag);
    ~TLeesAanroep();
    TLeesAanroep(const TLeesAanroep&) = delete;
    TLeesAanroep& operator=(const TLeesAanroep&) = delete;

    TPublicatieAanroep& Aanroep() { return aanroep_; }
    const TPublicatieAanroep& Aanroep() const { return aanroep_; }

    // The configured box as the coordinate conversion of system `stelsel` reads it (west, south,
    // east, north); none when it is not configured whole. Needs a passed check.
    std::optional<std::array<double, 4>> Box(std::string_view stelsel);

  private:
    TAanroepOpzet opzet_;
    TPublicatieAanroep aanroep_;
    TDatabaseVerslag* verslag_;
};

}  // namespace zr
