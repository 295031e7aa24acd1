#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "infrastructure/AanmeldGeheugen.h"
#include "infrastructure/SchrijfGeheugen.h"
#include "platform/ini/KoltIni.h"

namespace zr {

// One configured service library with its database connection.
struct TWebService {
    std::string Omschrijving;
    std::string Dll;  // full path inside WebServicesMap
    std::string Driver;
    std::string Host;
    int Port = 1521;
    // False when the file names no Port: the PostgreSQL kinds then take libpq's default.
    bool PortGegeven = true;
    std::string Instance;
    std::string Database;
    std::string User;      // deciphered
    std::string Password;  // deciphered
    std::string Naam;      // DllBestand without its extension
    std::string DllBestand;
    std::string UserRaw;     // as written in the file
    std::string OdbcDriver;  // optional ODBC driver name for the Oracle and SQL Server kinds
    std::string Section;     // the INI section it was read from
    // Optional ODBC attributes for the Oracle and SQL Server kinds, "name=value;name=value".
    std::string OdbcAttributes;
    // Optional PostgreSQL TLS settings; an empty SslMode keeps the kind's default.
    std::string SslMode;
    std::string SslRootCert;
    // Optional time limits in seconds, as written; checked and read by the data layer.
    std::string ConnectTimeout;
    std::string StatementTimeout;
    // The login memory of this entry, shared by every call of the configuration snapshot that
    // read it; null for an entry that was not read from a file.
    std::shared_ptr<AanmeldGeheugen> Aanmelding;
    // Whether the database takes the version row: one memory per database entry
    // (DatabaseSleutel), kept across snapshots that name the same one; null as above.
    std::shared_ptr<SchrijfGeheugen> VersieRij;
};

// The keys that name an entry's database and login (driver, address, database, user, ODBC
// driver and attributes), as one text: equal for two entries that reach the same database as the
// same user.
std::string DatabaseSleutel(const TWebService& service);

// The settings of KOLT.INI. Immutable once loaded: a reload builds a new object.
class TkvtConfiguratie {
  public:
    // Reads <programmaMap>/<fileName>. `ok` tells whether at least one service was kept; the
    // object holds whatever was read before a failure, as the process keeps it either way.
    static std::shared_ptr<const TkvtConfiguratie> Laden(const std::filesystem::path& programmaMap,
                                                         const std::string& fileName, bool& ok);

    // The first service whose Naam equals the service name of fileName (its file name without
    // the extension), ignoring case; nullptr when none.
    const TWebService* KiesWebService(std::string_view fileName) const;

    std::string WebServicesMap;  // with trailing separator
    std::vector<TWebService> Services;
    std::string TargetNameSpace = "http://tempuri.org/";
    std::string TrustedProxies;  // [KoltServer] TrustedProxies: peers whose X-Forwarded-* count
    std::string PublicUrl;       // [KoltServer] PublicUrl: the fixed address clients call
    std::string ProgrammaMap;    // with trailing separator
    int LogLevel = 0;
    std::string LogBestand;
};

// The process-wide configuration, published as an immutable snapshot.
namespace Configuratie {
// The host program's folder (the host passes its home folder at library start).
void SetProgrammaMap(const std::filesystem::path& folder);
std::filesystem::path ProgrammaMap();

std::shared_ptr<const TkvtConfiguratie> Huidige();  // nullptr when none is loaded
void Publiceer(std::shared_ptr<const TkvtConfiguratie> configuratie);
void Vrijgeven();  // clears the reference (readers keep their snapshot)
}  // namespace Configuratie

inline constexpr const char* kKoltIni = ini::kKoltIniFileName;

}  // namespace zr
