#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/FZaroDatamodule.h"
#include "platform/db/Dataset.h"
#include "platform/db/DateTime.h"

namespace zr {

class TOpzoekCache;
class TVooraf;
struct TModule;

// Category text of the detail reader: the case object then shows the establishment name.
inline constexpr std::string_view kCategorieDetails = "Details";
// The case record of one permit case, read from the current row of its module's case view: the
// design's TObjBouwverg, the base of every module's case object. The class itself reads the
// modules whose descriptor names the shared columns (B and O); the case objects of H, M and W
// derive from it. Fields are public: the writers read them and the list selection adjusts
// FCategorie, FSoortVergunning and FIpmType after Lees.
class TObjBouwverg : public TZaroClass {
  public:
    // Fills the fields from the current row of `dataset` (which does not move). A missing
    // column or a database error propagates.
    virtual void Lees(const db::Dataset& dataset, std::string_view module,
                      std::string_view categorie);

    // Code-table lookups are remembered in `cache` when one is given (borrowed; may be null).
    // Set it before Koppel, so that the setting TObjMilieuverg reads there is remembered too.
    void ZetCache(TOpzoekCache* cache) { FCache = cache; }
    // All-applications info read beforehand for a set of cases (borrowed; may be null).
    void ZetVooraf(const TVooraf* vooraf) { FVooraf = vooraf; }

    // DvIpmOms of the first row of `sql` on TblTemp; "overig" when there is no row or it is
    // empty. TblTemp is closed on every path.
    std::string ZoekIpmOmschrijving(const std::string& sql, const db::Params& params);
    // The phase text of the case; FBesluitdatum and FOntwerpbesluitdatum must be set. A letter
    // that names no module reaches only the phases every module has.
    std::string BepaalFase(std::string_view module, const db::Dataset& dataset);
    // True when `tabel` (a program constant) has a row for `code` whose DlVerleend is "T".
    bool IsVerleend(std::string_view code, std::string_view tabel);
    // Status, OLO number, DMS code, establishment name and objection flag from
    // VwFrmAlleAanvragen; empty and false when the view has no row for the case.
    void LeesAanvraagInfo(std::string_view moduleCode, long long sleutel);

    long long FSleutel = 0;
    std::string FZaakcode;
    std::string FCategorie;
    std::string FWerkzaamheid;
    std::string FPublBouwwerk;
    DateTime FOntvangstdatum;
    DateTime FBesluitdatum;
    std::string FAardBesluit;
    std::string FSoortVergunning;
    std::string FModule;
    std::string FInrichting;
    DateTime FVerzenddatum;
    DateTime FOntwerpbesluitdatum;
    std::string FIpmType;
    std::optional<std::vector<std::string>> FIpmActiviteiten;  // only module W has a list
    std::string FFase;
    std::string FStatus;
    std::string FOloNummer;
    std::string FDmsZaakcode;
    std::string FInrichtingnaam;
    bool FHeeftBezwaarBeroep = false;

  protected:
    // The IPM type of the case row's kind in the module's kinds table ("overig" when none).
    std::string ZoekIpmType(const TModule& module, const db::Dataset& dataset);
    // DvOmschrijving of the first row of `sql` on TblTemp, "" when none; remembered per call
    // under `soort` and the parameter value when a cache is set.
    std::string ZoekOmschrijving(std::string_view soort, const std::string& sql,
                                 const db::Params& params);

    TOpzoekCache* FCache = nullptr;
    const TVooraf* FVooraf = nullptr;

  private:
    std::string Werkzaamheid(std::string_view tabel, long long sleutel);
};

}  // namespace zr
