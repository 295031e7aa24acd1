#pragma once

#include <string_view>

#include "data/UObjBouwverg.h"

namespace zr {

// The case record of an environmental-planning permit (module W).
// Unlike the other modules it carries a list of IPM activities (present, possibly empty).
class TObjOmgevingsverg : public TObjBouwverg {
  public:
    TObjOmgevingsverg() { FIpmActiviteiten.emplace(); }

    // `categorie` is not used by this module.
    void Lees(const db::Dataset& dataset, std::string_view module,
              std::string_view categorie) override;

    // Appends the IPM activities of the case's consents, in database order (not cleared first).
    void LeesIpmActiviteiten(long long sleutel);
};

}  // namespace zr
