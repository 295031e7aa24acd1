#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/FZaroDatamodule.h"
#include "data/UObjContactadres.h"
#include "publication/detail/UHistorie.h"
#include "publication/UInstellingenSectie.h"

namespace zr {

class TObjBouwverg;
class TObjPerceeladres;
class TCoordinaten;

// Reads everything the page of one case shows, before any of it is written: the case row, its
// location, applicant, architect and history. The base holds the load sequence and the readers
// every module shares; a module subclass names its case view, applicant view, contact link
// table and the key column of its history views. All queries run on the borrowed dataset and
// bind the key as an integer parameter; database errors propagate with the dataset closed.
class TDetailGegevens : public TZaroClass {
  public:
    TDetailGegevens();
    ~TDetailGegevens() override;
    TDetailGegevens(const TDetailGegevens&) = delete;
    TDetailGegevens& operator=(const TDetailGegevens&) = delete;

    // Prepares an empty reader for the module's case with key `sleutel`; `stelsel` is the
    // coordinate-system letter ("W" or "R"). Runs the coordinate bounding-box query.
    void Initialiseer(TdmZaro& datamodule, db::Dataset& dataset, std::string_view stelsel,
                      char module, std::int32_t sleutel);
    // False when the case row does not exist (nothing else is read then); true when all is read.
    bool Laden(char module, bool aanvragerPubliceren, bool bezwaarBeroepPubliceren);

    // Modes of the history sections from "RUVO-STATUSINFO": 0 (off) to 3, and 0 to 2.
    int ProcedurestappenModus();
    int AdviezenModus();

    void LeesAanvrager();
    void LeesArchitect();
    void LeesProcedurestappen();
    void LeesAdviezen();
    // Only environmental-planning cases have objection/appeal data and part permits.
    virtual void LeesBezwaarBeroep() {}
    virtual void LeesToestemmingen() {}

    // Names supplied per module.
    virtual std::string_view ZaakView() const = 0;
    virtual std::string_view AanvragerView() const = 0;
    virtual std::string_view ContactTabel() const = 0;
    virtual std::string_view SleutelKolom() const = 0;

    std::int32_t Sleutel() const { return FSleutel; }
    const TObjContactadres& Aanvrager() const { return *FAanvrager; }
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

    db::Dataset* FDataset = nullptr;  // borrowed from the data module
    std::int32_t FSleutel = 0;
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

// Building and demolition permits (module B).
class TDetailGegevensBouw : public TDetailGegevens {
  public:
    std::string_view ZaakView() const override { return "VWBOUWVERGOBJSTRSP"; }
    std::string_view AanvragerView() const override { return "VWBOUWAVRCONTACTEN"; }
    std::string_view ContactTabel() const override { return "TbBouwContactenNN"; }
    std::string_view SleutelKolom() const override { return "DNKEYBOUWVERGUNNINGEN"; }
};

// Other permits (module O).
class TDetailGegevensOverig : public TDetailGegevens {
  public:
    std::string_view ZaakView() const override { return "VWOVVERGSTRAAT"; }
    std::string_view AanvragerView() const override { return "VWOVAVRCONTACTEN"; }
    std::string_view ContactTabel() const override { return "TbOvContactenNN"; }
    std::string_view SleutelKolom() const override { return "DNKEYOVVERGUNNINGEN"; }
};

// Hospitality permits (module H).
class TDetailGegevensHoreca : public TDetailGegevens {
  public:
    std::string_view ZaakView() const override { return "VWHORECAVERGSTRAAT"; }
    std::string_view AanvragerView() const override { return "VWHORECAAVRCONTACTEN"; }
    std::string_view ContactTabel() const override { return "TbHorecaContactenNN"; }
    std::string_view SleutelKolom() const override { return "DNKEYHORECAVERGUNNINGEN"; }
};

// Environment permits (module M).
class TDetailGegevensMilieu : public TDetailGegevens {
  public:
    std::string_view ZaakView() const override { return "VWMILVERGOBJSTRAAT"; }
    std::string_view AanvragerView() const override { return "VWMILVERGAVRCONTACTEN"; }
    std::string_view ContactTabel() const override { return "TbMilVergContactenNN"; }
    std::string_view SleutelKolom() const override { return "DNKEYMILVERGUNNINGEN"; }
};

// Environmental-planning permits (module W): also part permits and objection/appeal data.
class TDetailGegevensOmgeving : public TDetailGegevens {
  public:
    std::string_view ZaakView() const override { return "VWOMGVERGOBJSTRAAT"; }
    std::string_view AanvragerView() const override { return "VWOMGAVRCONTACTEN"; }
    std::string_view ContactTabel() const override { return "TbOmgVergContactenNN"; }
    std::string_view SleutelKolom() const override { return "DNKEYOMGVERGUNNINGEN"; }
    // Reads the current case row: call it while the case query is still open.
    void LeesBezwaarBeroep() override;
    void LeesToestemmingen() override;
};

// The reader of a module letter, or null for a letter that names no module.
std::unique_ptr<TDetailGegevens> MaakDetailGegevens(char module);

}  // namespace zr
