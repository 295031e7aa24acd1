#pragma once

#include <string>
#include <string_view>

#include "data/ConnectieSoorten.h"
#include "infrastructure/UConfiguratie.h"
#include "platform/db/DbError.h"

namespace zr {

// Whether a failed connect was the database refusing the login (a wrong or unknown user name, a
// wrong password, a locked account), as opposed to a server, driver or database it did not find.
bool IsAanmeldFout(const db::DbError& fout);

// The KOLT.INI keys of the service section an operator should look at for this connect error,
// e.g. "User, Password" or "Host, Port".
std::string SleutelsVoorFout(TConnectionKind kind, const db::DbError& fout);

// The cause line logged after a failed connection: the message on one line, its SQLSTATE when
// there is one, and where to look: "<message> (SQLSTATE 28P01); KOLT.INI [section] User, Password".
std::string OorzaakRegel(const TWebService& service, std::string_view melding,
                         std::string_view sqlState, std::string_view sleutels);

}  // namespace zr
