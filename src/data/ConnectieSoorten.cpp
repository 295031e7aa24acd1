/*
 * Holds one table row per database kind and the functions that write each kind's connect string. A
 * caller finds the row with SoortVan and calls its adres with the service entry and that same row,
 * which supplies the port rule, default driver and default SSL mode. The ODBC kinds share
 * OdbcParameters, and both PostgreSQL kinds share one builder and differ through their rows. The
 * builders check nothing themselves, so the entry should have passed ControleerSleutels first.
 * They fill in the connect string, and for SQLite the file, but leave the engine and time limits
 * alone.
 */
#include "data/ConnectieSoorten.h"

#include <filesystem>

#include "data/ConnectieSleutels.h"
#include "data/UConnectionAlgemeen.h"

namespace zr {
namespace {

// The order counts: subspan(3) below takes everything from index 3, "require", to the end. A mode
// inserted before it shifts that boundary.
constexpr std::array<std::string_view, 6> kAlleSslModes = {"disable", "allow",     "prefer",
                                                           "require", "verify-ca", "verify-full"};
// PGR requires TLS: only the modes from "require" on.
constexpr std::span<const std::string_view> kTlsSslModes =
    std::span<const std::string_view>(kAlleSslModes).subspan(3);

// Ties a relative path to the program folder instead of the process's working directory. An empty
// path would give the folder itself, which is why Postgres calls this only when SslRootCert is
// filled.
std::filesystem::path InProgrammaMap(const std::string& pad) {
    const std::filesystem::path p(pad);
    if (p.is_absolute()) return p;
    return Configuratie::ProgrammaMap() / p;
}

// An empty result means that the address should name no port. PortGegeven is needed because Port
// holds 1521 even when the file names none, and a PostgreSQL entry would otherwise be sent there.
std::string PoortTekst(const TWebService& service, const TConnectieSoort& soort) {
    switch (soort.poort) {
        case TPoortRegel::Altijd:
            return std::to_string(service.Port);
        case TPoortRegel::AlleenGegeven:
            return service.PortGegeven ? std::to_string(service.Port) : std::string();
        case TPoortRegel::Geen:
            break;
    }
    return {};
}

// adres must come without a closing ';', since the attributes bring their own: the result is
// "DRIVER={Oracle};" followed by the address and then ";name=value" for each attribute.
std::string OdbcParameters(const TWebService& service, const TConnectieSoort& soort,
                           std::string_view adres) {
    const std::string_view driver =
        service.OdbcDriver.empty() ? soort.odbcDriver : std::string_view(service.OdbcDriver);
    // The driver name is always braced: names like "ODBC Driver 18 for SQL Server" hold blanks.
    std::string s = "DRIVER={";
    // A '}' in the name is doubled, as it would otherwise end the braces early: "A}B" becomes
    // "{A}}B}".
    for (const char c : driver) {
        s += c;
        if (c == '}') s += '}';
    }
    s += "};";
    s += adres;
    s += OdbcAttributenTekst(service.OdbcAttributes);
    return s;
}

// A TNS alias names the server and the service at once.
void OracleTns(const TWebService& service, const TConnectieSoort& soort, ConnectieParameters& uit) {
    uit.connectString = OdbcParameters(service, soort, "DBQ=" + OdbcWaarde(service.Database));
}

// Oracle's EZConnect form //host:port/service.
void OracleNet(const TWebService& service, const TConnectieSoort& soort, ConnectieParameters& uit) {
    // The address is escaped as one value after it is joined: host db1, port 1521 and database
    // ORCL give "//db1:1521/ORCL". The ':' is written unconditionally, which relies on the row's
    // Altijd rule to supply a port.
    uit.connectString =
        OdbcParameters(service, soort,
                       "DBQ=" + OdbcWaarde("//" + service.Host + ":" + PoortTekst(service, soort) +
                                           "/" + service.Database));
}

void SqlServer(const TWebService& service, const TConnectieSoort& soort, ConnectieParameters& uit) {
    std::string server = service.Host;
    // Adds a single backslash, so host srv and instance I1 give srv\I1. Port plays no part in this
    // address.
    if (!service.Instance.empty()) server += "\\" + service.Instance;
    uit.connectString = OdbcParameters(
        service, soort,
        "SERVER=" + OdbcWaarde(server) + ";DATABASE=" + OdbcWaarde(service.Database));
}

void Postgres(const TWebService& service, const TConnectieSoort& soort, ConnectieParameters& uit) {
    std::string s = "host=" + LibpqWaarde(service.Host);
    // A keyword that is left out falls to libpq's own default, so port is written only when there
    // is one.
    if (const std::string poort = PoortTekst(service, soort); !poort.empty()) {
        s += " port=" + LibpqWaarde(poort);
    }
    s += " dbname=" + LibpqWaarde(service.Database);
    // The entry's SslMode wins over the row's. Without it PGR gets "require", while PGS has no
    // mode and sslmode is left out.
    const std::string_view sslMode =
        service.SslMode.empty() ? soort.sslMode : std::string_view(service.SslMode);
    if (!sslMode.empty()) s += " sslmode=" + LibpqWaarde(sslMode);
    if (!service.SslRootCert.empty()) {
        s += " sslrootcert=" + LibpqWaarde(InProgrammaMap(service.SslRootCert).string());
    }
    uit.connectString = std::move(s);
}

// The file lies in the home folder unless its path is absolute.
void Sqlite(const TWebService& service, const TConnectieSoort&, ConnectieParameters& uit) {
    // Resolved once, so that databaseFile and the connect string name the same file. The unused
    // row parameter is there to match AdresBouwer.
    uit.databaseFile = InProgrammaMap(service.Database).string();
    uit.connectString = "db=\"" + uit.databaseFile + "\"";
}

}  // namespace

// SoortVan finds a row by position and never looks at .kind, so a row out of place would serve the
// wrong kind. A new kind needs its enum value, its row at that index and a larger array size here
// and in the header; a size without its row leaves an empty row with a null adres.
const std::array<TConnectieSoort, 6> kConnectieSoorten = {{
    {.kind = TConnectionKind::ckOraTns,
     .naam = "ckOraTns",
     .driverTeksten = {"Ora", "Ora TNS"},
     .engine = db::Engine::Odbc,
     .adres = &OracleTns,
     .serverSleutels = "Database",
     .probe = "select 1 from dual",
     .dual = "dual",
     .tabelnamenKlein = false,
     .poort = TPoortRegel::Geen,
     .odbcDriver = "Oracle",
     .odbcAttributen = true,
     .sslModes = {},
     .sslMode = ""},
    {.kind = TConnectionKind::ckOraNet,
     .naam = "ckOraNet",
     .driverTeksten = {"Ora NET", ""},
     .engine = db::Engine::Odbc,
     .adres = &OracleNet,
     .serverSleutels = "Host, Port",
     .probe = "select 1 from dual",
     .dual = "dual",
     .tabelnamenKlein = false,
     .poort = TPoortRegel::Altijd,
     .odbcDriver = "Oracle",
     .odbcAttributen = true,
     .sslModes = {},
     .sslMode = ""},
    {.kind = TConnectionKind::ckSqlServer,
     .naam = "ckSqlServer",
     .driverTeksten = {"sql", "MSS"},
     .engine = db::Engine::Odbc,
     .adres = &SqlServer,
     .serverSleutels = "Host, Instance",
     .probe = "select 1",
     .dual = "",
     .tabelnamenKlein = false,
     .poort = TPoortRegel::Geen,
     .odbcDriver = "ODBC Driver 18 for SQL Server",
     .odbcAttributen = true,
     .sslModes = {},
     .sslMode = ""},
    {.kind = TConnectionKind::ckPgs,
     .naam = "ckPgs",
     .driverTeksten = {"PGS", ""},
     .engine = db::Engine::Postgres,
     .adres = &Postgres,
     .serverSleutels = "Host, Port",
     .probe = "select 1",
     .dual = "",
     .tabelnamenKlein = true,
     .poort = TPoortRegel::AlleenGegeven,
     .odbcDriver = "",
     .odbcAttributen = false,
     .sslModes = kAlleSslModes,
     .sslMode = ""},
    {.kind = TConnectionKind::ckPgr,
     .naam = "ckPgr",
     .driverTeksten = {"PGR", ""},
     .engine = db::Engine::Postgres,
     .adres = &Postgres,
     .serverSleutels = "Host, Port",
     .probe = "select 1",
     .dual = "",
     .tabelnamenKlein = true,
     .poort = TPoortRegel::AlleenGegeven,
     .odbcDriver = "",
     .odbcAttributen = false,
     .sslModes = kTlsSslModes,
     .sslMode = "require"},
    {.kind = TConnectionKind::ckSqlite,
     .naam = "ckSqlite",
     .driverTeksten = {"SQLite", ""},
     .engine = db::Engine::Sqlite,
     .adres = &Sqlite,
     .serverSleutels = "Database",
     .probe = "select 1",
     .dual = "",
     .tabelnamenKlein = false,
     .poort = TPoortRegel::Geen,
     .odbcDriver = "",
     .odbcAttributen = false,
     .sslModes = {},
     .sslMode = ""},
}};

const TConnectieSoort* SoortVan(TConnectionKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    // ckOnbekend is 255 and so falls outside the six rows, as does any other value without a row.
    // The pointer refers to the static table and is not to be freed.
    return index < kConnectieSoorten.size() ? &kConnectieSoorten[index] : nullptr;
}

std::string DriverTeksten() {
    std::string teksten;
    for (const TConnectieSoort& soort : kConnectieSoorten) {
        for (const std::string_view tekst : soort.driverTeksten) {
            // Without this the "" that fills a row with one text would leave an empty entry in the
            // list. The full result is "Ora, Ora TNS, Ora NET, sql, MSS, PGS, PGR, SQLite".
            if (tekst.empty()) continue;
            if (!teksten.empty()) teksten += ", ";
            teksten += tekst;
        }
    }
    return teksten;
}

}  // namespace zr
