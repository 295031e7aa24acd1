#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "publication/model/ULeesAanroep.h"
#include "publication/open/UOpenDocumenten.h"
#include "publication/open/UOpenParameters.h"

namespace zr::open {

class TRdWgs84;

inline constexpr std::string_view kInstellingPersonen = "OpenData_Personen";
inline constexpr std::string_view kInstellingTegels = "OpenData_Tegels";
inline constexpr std::string_view kInstellingTegelsBron = "OpenData_TegelsBron";
inline constexpr std::string_view kInstellingMaxAge = "OpenData_MaxAge";
inline constexpr std::string_view kInstellingContactNaam = "OpenData_ContactNaam";
inline constexpr std::string_view kInstellingContactEmail = "OpenData_ContactEmail";
inline constexpr std::string_view kInstellingContactUrl = "OpenData_ContactUrl";
inline constexpr std::string_view kInstellingLicentie = "OpenData_Licentie";

// How long a cache may keep an open answer without asking again, when no setting says so.
inline constexpr int kStandaardMaxAge = 60;
inline constexpr int kMaxMaxAge = 86400;
// CC0 1.0, the licence of the published data when no setting names another.
inline constexpr std::string_view kStandaardLicentie =
    "http://creativecommons.org/publicdomain/zero/1.0/";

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
    // The seconds a cache may keep an answer (OpenData_MaxAge, whole seconds from 0 to
    // kMaxMaxAge); kStandaardMaxAge when it is not set or out of range.
    int MaxAge();
    TOpenContact Contact();
    // The URI of the data's licence (OpenData_Licentie); kStandaardLicentie when not set.
    std::string Licentie();

  private:
    TLeesAanroep lezen_;
};

}  // namespace zr::open
