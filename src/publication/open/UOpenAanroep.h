#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "publication/model/ULeesAanroep.h"
#include "publication/open/UOpenParameters.h"

namespace zr::open {

class TRdWgs84;

inline constexpr std::string_view kInstellingPersonen = "OpenData_Personen";
inline constexpr std::string_view kInstellingTegels = "OpenData_Tegels";
inline constexpr std::string_view kInstellingTegelsBron = "OpenData_TegelsBron";

// One open-data request's call: the publication model's questions, read without writing, and
// the settings only the open view has. The open view's writers serialise what it answers.
class TOpenAanroep {
  public:
    // Sets the call up; never throws. When it goes, it adds what its data module met of the
    // database to `database` (when given).
    explicit TOpenAanroep(std::string_view dllNaam, TDatabaseVerslag* database = nullptr)
        : lezen_(dllNaam, "TOpenAanroep", database) {}

    TPublicatieAanroep& Model() { return lezen_.Aanroep(); }
    const TPublicatieAanroep& Model() const { return lezen_.Aanroep(); }

    // The lower bound of the period; 1900-01-01 when not configured. Needs a passed check.
    TDag Ondergrens();
    // WGS84 area of the configured box, or kNederland; needs a passed check.
    std::array<double, 4> Gebied(const TRdWgs84& projectie);
    // Whether natural persons' names and addresses may be published ("T" exactly).
    bool PersonenPubliceren();
    // The tile-layer URL template for the map page; empty when none is configured.
    std::string Tegels();
    // The attribution the tile layer's licence asks for; may be empty.
    std::string TegelsBron();

  private:
    TLeesAanroep lezen_;
};

}  // namespace zr::open
