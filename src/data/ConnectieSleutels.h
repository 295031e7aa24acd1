#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "data/ConnectieSoorten.h"
#include "infrastructure/UConfiguratie.h"

namespace zr {

// A KOLT.INI key of a service section whose value cannot be used.
struct SleutelFout {
    std::string sleutel;  // "OdbcAttributes", "SslMode"
    std::string reden;
};

// The time limits when KOLT.INI names none. A logon takes milliseconds; ten seconds leave room
// for a slow network and TLS. A statement of the longest list (every case of the database over
// years) takes a few seconds; a minute leaves a wide margin on a loaded server.
inline constexpr std::chrono::seconds kStandaardConnectTimeout{10};
inline constexpr std::chrono::seconds kStandaardStatementTimeout{60};
// The values the keys accept. libpq counts its connect_timeout in whole seconds and takes 2 for
// anything less, so the connect limit starts at 2.
inline constexpr std::chrono::seconds kMinConnectTimeout{2};
inline constexpr std::chrono::seconds kMaxConnectTimeout{300};
inline constexpr std::chrono::seconds kMinStatementTimeout{1};
inline constexpr std::chrono::seconds kMaxStatementTimeout{3600};

// The optional connection keys of the entry checked for its kind: ConnectTimeout and
// StatementTimeout (every kind) must be whole seconds within the bounds above; OdbcAttributes
// (the kinds that take it: Oracle and SQL Server) must be name=value pairs separated by ";" that
// name none of the attributes the service sets itself or that would redirect it (driver, data
// source, server, database, user, password); SslMode must be one of the kind's modes (PostgreSQL:
// a libpq mode, for PGR one that requires TLS). nullopt when the entry may be used.
std::optional<SleutelFout> ControleerSleutels(const TWebService& service, TConnectionKind kind);

// The attributes of a valid OdbcAttributes value as ";name=value..." to append to a connection
// string, each value braced where ODBC needs it; "" for an empty value.
std::string OdbcAttributenTekst(std::string_view attributen);

// The time limits of a valid entry: its ConnectTimeout and StatementTimeout, else the defaults.
db::TimeLimits TijdGrenzenVan(const TWebService& service);

}  // namespace zr
