#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "data/ConnectieSoorten.h"
#include "data/UConnectiePool.h"
#include "infrastructure/UConfiguratie.h"
#include "platform/db/Dataset.h"

namespace zr {

// Maps a Driver text (whole, ignoring case) to its kind; logs the text at level 3.
TConnectionKind BepaalConnectionKind(std::string_view driver);

// Builds the parameters of a kind; false for ckOnbekend or keys that cannot be used (logs
// "Inifile niet goed gedefinieerd" and the cause line, which `oorzaak`, when given, receives).
bool ZetConnectieParameters(const TWebService& service, TConnectionKind kind,
                            ConnectieParameters& out, std::string* oorzaak = nullptr);

// The full connect string of one attempt (user and password quoted as the engine requires).
std::string ConnectString(const ConnectieParameters& parameters, const std::string& user,
                          const std::string& password);

// A libpq keyword value: in single quotes, with ' and \ escaped by a backslash.
std::string LibpqWaarde(std::string_view value);
// An ODBC attribute value: braced (with } doubled) when it holds ; { } or outer blanks.
std::string OdbcWaarde(std::string_view value);

// Opens one session; the default is db::Connection::Open. Tests replace it to watch the attempts.
using ConnectieOpener = std::function<std::unique_ptr<db::Connection>(
    db::Engine, const std::string& connectString, const db::TimeLimits& grenzen)>;

// Configures and opens a connection for the service: first under UserRaw, then once under the
// deciphered User (not after a logon that ran out of time: the server did not answer, whatever
// the user). Never throws; nullptr when no connection could be made. `kind` receives the
// kind. The log lines are the same whether the connection is borrowed from the pool of the
// service's login or opened anew; one that no longer answers is replaced without a word. When no
// connection is made, `oorzaak`, when given, receives the cause line the log gets.
GeleendeConnectie MaakConnectie(const TWebService& service, TConnectionKind& kind,
                                std::string* oorzaak = nullptr);
// The same without the pool: every call opens a connection through `opener`.
std::unique_ptr<db::Connection> MaakConnectie(const TWebService& service, TConnectionKind& kind,
                                              const ConnectieOpener& opener);

}  // namespace zr
