/*
 * Stores a contact's postcode unchanged, with no normalising of case or spacing.
 */
#include "data/UObjContactadres.h"

namespace zr {

void TObjContactadres::ZetPostcode(std::string_view postcode) {
    FPostcode = postcode;
}

}  // namespace zr
