#pragma once

#include <memory>

#include "data/FZaroDatamodule.h"
#include "data/UObjBouwverg.h"
#include "data/UObjPerceeladres.h"

namespace zr {

// One entry of the publication list: one selected case in one category, with its location and
// its case record, both owned by the entry.
class TObjPublicatieVerzoek : public TZaroClass {
  public:
    // The B and O objects; modules H, M and W hand in their own.
    TObjPublicatieVerzoek();
    TObjPublicatieVerzoek(std::unique_ptr<TObjPerceeladres> perceeladres,
                          std::unique_ptr<TObjBouwverg> vergunning);

    // Attaches the entry, its location and its case record to the data module.
    void Koppel(TdmZaro& datamodule) override;

    std::unique_ptr<TObjPerceeladres> FPerceeladres;
    std::unique_ptr<TObjBouwverg> FVergunning;
};

}  // namespace zr
