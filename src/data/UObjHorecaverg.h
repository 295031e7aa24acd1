#pragma once

#include <string>
#include <string_view>

#include "data/UObjBouwverg.h"

namespace zr {

// The case record of a hospitality permit (module H).
class TObjHorecaverg : public TObjBouwverg {
  public:
    // `categorie` is not used by this module.
    void Lees(const db::Dataset& dataset, std::string_view module,
              std::string_view categorie) override;

    // DvOmschrijving of TbHorSrtOnderneming for the key; "" when there is no row.
    std::string ZoekSoortOnderneming(long long sleutel);
    // DvOmschrijving of TbHorAardBesluit for the decision code; "" when there is no row.
    std::string ZoekAardBesluit(std::string_view code);
};

}  // namespace zr
