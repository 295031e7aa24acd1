#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/FZaroDatamodule.h"
#include "data/UObjContactadres.h"
#include "publication/model/UHistorie.h"
#include "publication/model/UInstellingenSectie.h"

namespace zr {

class TObjBouwverg;
class TObjPerceeladres;
class TCoordinaten;
struct TModule;

// Reads everything the page of one case shows, before any of it is written: the case row, its
// location, applicant, architect and history, into records that know nothing of XML. The
// module's descriptor names the views, tables and key columns. All queries run on the borrowed
// dataset and bind the key as an integer parameter; database errors propagate with the dataset
// closed.
class TDetailGegevens : public TZaroClass {
  public:
    explicit TDetailGegevens(const TModule& module);
    ~TDetailGegevens() override;
    TDetailGegevens(const TDetailGegevens&) = delete;
    TDetailGegevens& operator=(const TDetailGegevens&) = delete;

    // Prepares an empty reader for the case of the module with key `sleutel`; `stelsel` is the
    // coordinate-system letter ("W" or "R"). Runs the coordinate bounding-box query.
    void Initialiseer(TdmZaro& datamodule, db::Dataset& dataset, std::string_view stelsel,
                      std::int32_t sleutel);
    // Whether the objection/appeal section is read and published: only modules that have one,
    // and only while the "BezwaarBeroepPubliceren" setting is on. Both the SOAP page and the
    // open view ask here, so they never disagree on what a case shows.
    bool BezwaarBeroepPubliceren(TdmZaro& datamodule) const;
    // False when the case row does not exist (nothing else is read then); true when all is read.
    bool Laden(bool aanvragerPubliceren, bool bezwaarBeroepPubliceren);

    // Modes of the history sections from "RUVO-STATUSINFO": 0 (off) to 3, and 0 to 2.
    int ProcedurestappenModus();
    int AdviezenModus();

    void LeesAanvrager();
    void LeesArchitect();
    void LeesProcedurestappen();
    void LeesAdviezen();
    // Objection/appeal data and part permits, for the modules that have them. The first reads
    // the current case row: call it while the case query is still open.
    void LeesBezwaarBeroep();
    void LeesToestemmingen();

    const TModule& Module() const { return FModuleInfo; }

    std::int32_t Sleutel() const { return FSleutel; }
    const TObjContactadres& Aanvrager() const { return *FAanvrager; }
    // Whether Laden read the applicant: what the settings publish of it.
    bool AanvragerGepubliceerd() const { return FAanvragerGepubliceerd; }
    const TObjContactadres* Architect() const { return FArchitect.get(); }  // null when none
    TObjPerceeladres& Perceeladres() { return *FPerceeladres; }
    const TObjBouwverg& Vergunning() const { return *FVergunning; }
    const std::vector<TToetsing>& Toetsingen() const { return FToetsingen; }
    const std::vector<TAdvies>& Adviezen() const { return FAdviezen; }
    const std::vector<TToestemming>& Toestemmingen() const { return FToestemmingen; }
    const TBezwaarBeroep* BezwaarBeroep() const { return FBezwaarBeroep.get(); }  // null when none

  protected:
    void OpenZaakQuery();
    void OpenAanvragerQuery();
    void OpenArchitectQuery();
    // Runs "<select> where <kolom> = :Sleutel<rest>" with the case key bound.
    void OpenMetSleutel(std::string_view select, std::string_view kolom, std::string_view rest = {},
                        db::Params extra = {});
    // The number of a "RUVO-STATUSINFO" item as a whole number, 0 without a row. Both modes
    // are read in one query, on the first call.
    int StatusInfoModus(std::string_view item);

    const TModule& FModuleInfo;
    db::Dataset* FDataset = nullptr;  // borrowed from the data module
    std::int32_t FSleutel = 0;
    bool FAanvragerGepubliceerd = false;
    // Declared so that members are released in the reverse of this order.
    std::vector<TToestemming> FToestemmingen;
    std::vector<TAdvies> FAdviezen;
    std::vector<TToetsing> FToetsingen;
    std::unique_ptr<TBezwaarBeroep> FBezwaarBeroep;
    std::unique_ptr<TObjBouwverg> FVergunning;
    std::unique_ptr<TObjContactadres> FArchitect;
    std::unique_ptr<TObjContactadres> FAanvrager;
    std::unique_ptr<TObjPerceeladres> FPerceeladres;
    std::unique_ptr<TCoordinaten> FCoordinaten;
    std::optional<TInstellingenSectie> FStatusInfo;
};

// The reader of a module letter, or null for a letter that names no module.
std::unique_ptr<TDetailGegevens> MaakDetailGegevens(char module);

}  // namespace zr
