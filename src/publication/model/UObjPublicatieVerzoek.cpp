/*
 * Builds a list entry from its address and case record and attaches all three to one data module.
 */
#include "publication/model/UObjPublicatieVerzoek.h"

namespace zr {

TObjPublicatieVerzoek::TObjPublicatieVerzoek()
    : TObjPublicatieVerzoek(std::make_unique<TObjPerceeladres>(),
                            std::make_unique<TObjBouwverg>()) {}

TObjPublicatieVerzoek::TObjPublicatieVerzoek(std::unique_ptr<TObjPerceeladres> perceeladres,
                                             std::unique_ptr<TObjBouwverg> vergunning)
    : FPerceeladres(std::move(perceeladres)), FVergunning(std::move(vergunning)) {}

// Both parts are dereferenced unchecked, so the constructor must be given non-null objects.
void TObjPublicatieVerzoek::Koppel(TdmZaro& datamodule) {
    TZaroClass::Koppel(datamodule);
    FVergunning->Koppel(datamodule);
    FPerceeladres->Koppel(datamodule);
}

}  // namespace zr
