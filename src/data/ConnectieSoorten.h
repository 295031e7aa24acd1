#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "infrastructure/UConfiguratie.h"
#include "platform/db/Connection.h"

namespace zr {

// The driver kinds KOLT.INI's Driver selects; each but ckOnbekend is the index of its row in
// kConnectieSoorten.
enum class TConnectionKind : std::uint8_t {
    ckOraTns = 0,
    ckOraNet = 1,
    ckSqlServer = 2,
    ckPgs = 3,
    ckPgr = 4,
    ckSqlite = 5,
    ckOnbekend = 255,
};

// What a connection needs: engine and the connect string without the user (added per attempt).
struct ConnectieParameters {
    db::Engine engine = db::Engine::Sqlite;
    std::string connectString;  // without user and password
    std::string databaseFile;   // SQLite only: the resolved file, which must already exist
    db::TimeLimits grenzen;     // ConnectTimeout and StatementTimeout
};

// Where a kind's Port comes from.
enum class TPoortRegel : std::uint8_t {
    Geen,           // its address names no port (a TNS alias, a SQL Server instance, a file)
    Altijd,         // always the entry's Port, which is 1521 when the file names none
    AlleenGegeven,  // only a Port the file names; without one libpq's default (PGPORT, else 5432)
};

struct TConnectieSoort;
// Builds the connect string without user and password (and, for a file, the file) of a valid
// entry.
using AdresBouwer = void (*)(const TWebService& service, const TConnectieSoort& soort,
                             ConnectieParameters& uit);

// Everything the service knows of one driver kind.
struct TConnectieSoort {
    TConnectionKind kind;
    std::string_view naam;  // the kind's name, "ckOraTns"
    // The Driver texts that select it, compared whole and ignoring case; "" fills the array.
    std::array<std::string_view, 2> driverTeksten;
    db::Engine engine;
    AdresBouwer adres;
    // The keys of the service section that name the server, for the cause line of a connect
    // that found none.
    std::string_view serverSleutels;
    // A statement that shows a session answers; Oracle selects nothing without a table.
    std::string_view probe;
    std::string_view dual;  // the table of the probe, "" where a select needs none
    // Queries get the first table name after "from" in lower case (TabelnaamKleineLetters).
    bool tabelnamenKlein;
    TPoortRegel poort;
    std::string_view odbcDriver;  // the ODBC driver without OdbcDriver; "" for other engines
    bool odbcAttributen;          // takes OdbcAttributes
    std::span<const std::string_view> sslModes;  // the SslMode values it takes; empty: no key
    std::string_view sslMode;                    // its sslmode without SslMode; "" libpq's own
};

// The rows, in the order of the kinds and so in the order the Driver texts are compared.
extern const std::array<TConnectieSoort, 6> kConnectieSoorten;

// The row of a kind; nullptr for ckOnbekend.
const TConnectieSoort* SoortVan(TConnectionKind kind);

// The Driver texts of every kind in table order, ", "-separated: "Ora, Ora TNS, ...".
std::string DriverTeksten();

}  // namespace zr
