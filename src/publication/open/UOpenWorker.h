#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "publication/model/UObjPublicatieVerzoek.h"
#include "publication/open/UOpenParameters.h"
#include "worker/UPublicatieZaroWorker.h"

namespace zr {
class TDetailGegevens;
}

namespace zr::open {

class TRdWgs84;

inline constexpr std::string_view kInstellingPersonen = "OpenData_Personen";
inline constexpr std::string_view kInstellingTegels = "OpenData_Tegels";
inline constexpr std::string_view kInstellingTegelsBron = "OpenData_TegelsBron";

// The publication worker of one open-data request: the same set-up, checks and settings as a
// SOAP call, so that the open view publishes under the same rules.
class TOpenWorker : public TPublicatieZaroWorker {
  public:
    // Runs Init; never throws. When it goes, it adds what its data module met of the database to
    // `database` (when given).
    explicit TOpenWorker(std::string dllNaam, TDatabaseVerslag* database = nullptr);
    ~TOpenWorker() override;
    TOpenWorker(const TOpenWorker&) = delete;
    TOpenWorker& operator=(const TOpenWorker&) = delete;
    std::string_view ClassName() const override { return "TOpenWorker"; }

    // The list's checks (set-up, database version, period, lower bound, "Modules" and
    // "Categorieen") for the period; 0 when the list may run, else its processing code.
    int ControleerPeriode(TDag van, TDag totMet);
    // The set-up and database-version check only; 0 or the processing code.
    int ControleerDienst();

    // The list's entries for the checked period, in list order, selected for the modules of the
    // settings that `modules` (empty: all) keeps. Database errors propagate.
    std::vector<std::unique_ptr<TObjPublicatieVerzoek>> Selecteer(std::string_view modules);

    // The detail's checks and readers for one case: 0 with `gegevens` loaded as the SOAP detail
    // reads it, or the processing code (700 for a case that does not exist). Database errors
    // propagate.
    int LeesDetail(char module, std::int32_t sleutel, std::unique_ptr<TDetailGegevens>& gegevens);
    // Whether the detail publishes the applicant.
    bool AanvragerGepubliceerd() { return AanvragerPubliceren(); }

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

    int Code() const { return Verwerkingscode(); }

  private:
    TDatabaseVerslag* database_;
};

}  // namespace zr::open
