#pragma once

#include <nlohmann/json.hpp>

#include "data/UObjContactadres.h"

namespace zr::open {

// A party (applicant, architect) as the open view's item publishes it. With `personen` (the
// setting OpenData_Personen) everything the SOAP detail writes of it. Without: the town, and
// the company name when it holds a letter or digit; never a person's name, a street, house
// number, letter, addition or postcode, since a company field of "-" or a blank says nothing
// about whether the party is a person, and a one-person business's address is a home.
nlohmann::ordered_json Partij(const TObjContactadres& partij, bool personen);

}  // namespace zr::open
