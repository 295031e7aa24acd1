#pragma once

#include <string>
#include <string_view>

#include "data/FZaroDatamodule.h"
#include "platform/db/Dataset.h"

namespace zr {

class TVooraf;

// The location of one permit case: address, cadastral parcel, the parcel's stored coordinates
// and outline, and its municipality. The coordinates keep the text form the database gives;
// the publication layer converts them afterwards (ZetPerceeladres of TCoordinaten).
class TObjPerceeladres : public TZaroClass {
  public:
    // Fills the fields from the current row of a B or O case view (key column DNPERCEELKEY),
    // which does not move. A case without a parcel key gets an empty location.
    virtual void Lees(const db::Dataset& dataset);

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
};

// The parcel-address reader of the H, M and W case views: the key column is
// DNKEYPERCEELADRESSEN, read as an integer (an empty key gives 0 and finds nothing).
class TObjPerceeladresModule : public TObjPerceeladres {
  public:
    void Lees(const db::Dataset& dataset) override;
};

}  // namespace zr
