#pragma once

#include <nlohmann/json.hpp>

#include "data/UObjContactadres.h"

namespace zr::open {

// A party (applicant, architect) as the open view's item publishes it. With `personen` (the
// setting OpenData_Personen) everything the SOAP detail writes of it. Without: the town and
// the company name as BedrijfsnaamZonderPersonen publishes it; never a person's name, street,
// house number, letter, addition or postcode.
nlohmann::ordered_json Partij(const TObjContactadres& partij, bool personen);

}  // namespace zr::open
