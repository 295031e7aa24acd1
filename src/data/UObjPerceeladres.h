#pragma once

#include <string>
#include <string_view>

#include "data/FZaroDatamodule.h"
#include "platform/db/Dataset.h"

namespace zr {

class TVooraf;
struct TModule;

// The location of one permit case: address, cadastral parcel, the parcel's stored coordinates
// and outline, and its municipality. The coordinates keep the text form the database gives;
// the publication layer converts them afterwards (ZetPerceeladres of TCoordinaten).
class TObjPerceeladres : public TZaroClass {
  public:
    // The location of a case of `module` (building permits when none is named).
    TObjPerceeladres();
    explicit TObjPerceeladres(const TModule& module) : FModuleInfo(&module) {}

    // Fills the fields from the current row of the module's case view, which does not move. A
    // NULL parcel key gives an empty location, or for the modules that read it as 0 the location
    // found under key 0.
    void Lees(const db::Dataset& dataset);

    void ZetPostcode(std::string_view postcode) { FPostcode = NormaliseerPostcode(postcode); }
    // X, Y and GML outline from TBPERCEELADRESSEN; three empty texts when there is no row.
    void LeesCoordinaten(long long sleutel, std::string& x, std::string& y, std::string& polygoon);
    // Municipality code and name from VwFrmLokaties; empty when there is no row.
    void LeesGemeente(long long sleutel);
    // "1234ab" -> "1234 AB": four characters, a blank, the 5th and 6th in capitals.
    static std::string NormaliseerPostcode(std::string_view postcode);

    // Lookups read beforehand for a set of cases (borrowed; may be null): a key found there
    // needs no query of its own.
    void ZetVooraf(const TVooraf* vooraf) { FVooraf = vooraf; }

    std::string FStraat;
    std::string FHuisnummer;
    std::string FHuisletter;
    std::string FHuisnrToevoeging;
    std::string FHuisnrInfo;
    std::string FPostcode;
    std::string FPlaats;
    std::string FXCoordinaat;
    std::string FYCoordinaat;
    std::string FSectie;
    std::string FPerceelnummer;
    std::string FIdentificatiecode;
    std::string FKadGemeente;
    std::string FPolygoon;
    std::string FGemeenteNaam;
    std::string FGemeenteId;

  protected:
    // The address and cadastral columns every case view shares.
    void LeesAdres(const db::Dataset& dataset);
    // Coordinates, outline and municipality of the parcel address `sleutel`.
    void LeesLokatie(long long sleutel);

    const TVooraf* FVooraf = nullptr;

  private:
    const TModule* FModuleInfo;
};

}  // namespace zr
