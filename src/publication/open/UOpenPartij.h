#pragma once

#include <nlohmann/json.hpp>

#include "data/UObjContactadres.h"

namespace zr::open {

// A party (applicant, architect) as the open view's item publishes it. With `personen` (the
// setting OpenData_Personen) everything the SOAP detail writes of it. Without: the town, and
// the company name when it holds a letter or digit (else ""); never a person's name, street,
// house number, letter, addition or postcode. What the company field holds ("-", a no-break
// space, "n.v.t.") cannot tell a person from a company, and a one-person business's address is
// its owner's home, so no party's address goes out.
nlohmann::ordered_json Partij(const TObjContactadres& partij, bool personen);

}  // namespace zr::open
