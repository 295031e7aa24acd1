#pragma once

#include <string>
#include <string_view>

#include "data/FZaroDatamodule.h"

namespace zr {

// The name and postal address of one party of a case (applicant, architect). A plain record:
// the detail reader fills the fields from its contact views, the contact writer prints them.
class TObjContactadres : public TZaroClass {
  public:
    // Keeps the postcode exactly as the database holds it; unlike a parcel address, a contact's
    // postcode is shown as the party wrote it.
    void ZetPostcode(std::string_view postcode);
    const std::string& Postcode() const { return FPostcode; }

    std::string FAchternaam;
    std::string FVoorletters;
    std::string FTussenvoegsel;
    std::string FBedrijfsnaam;
    std::string FStraat;
    std::string FHuisnummer;
    std::string FHuisletter;
    std::string FHuisnrToevoeging;
    std::string FPlaats;

  private:
    std::string FPostcode;
};

}  // namespace zr
