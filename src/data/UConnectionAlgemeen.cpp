#include "data/UConnectionAlgemeen.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>

#include "data/ConnectieOorzaak.h"
#include "data/ConnectieSleutels.h"
#include "infrastructure/UBexLib.h"
#include "infrastructure/ULog.h"
#include "platform/db/Credentials.h"

namespace zr {
namespace {

constexpr std::string_view kBron = "UConnectionAlgemeen";

void Log(int level, std::string_view text) {
    TktvLog::Instance().Log(level, kBron, text);
}

constexpr std::string_view kOracleOdbcDriver = "Oracle";
constexpr std::string_view kSqlServerOdbcDriver = "ODBC Driver 18 for SQL Server";

std::string OdbcDriver(const TWebService& service, std::string_view standaard) {
    return service.OdbcDriver.empty() ? std::string(standaard) : service.OdbcDriver;
}

std::string PortTekst(int port) {
    return std::to_string(port);
}

std::filesystem::path InProgrammaMap(const std::string& pad) {
    const std::filesystem::path p(pad);
    if (p.is_absolute()) return p;
    return Configuratie::ProgrammaMap() / p;
}

std::string PostgresParameters(const TWebService& service, TConnectionKind kind) {
    std::string s = "host=" + LibpqWaarde(service.Host);
    if (const std::string poort = PostgresPoort(service); !poort.empty()) {
        s += " port=" + LibpqWaarde(poort);
    }
    s += " dbname=" + LibpqWaarde(service.Database);
    const std::string sslMode = SslModeVan(service, kind);
    if (!sslMode.empty()) s += " sslmode=" + LibpqWaarde(sslMode);
    if (!service.SslRootCert.empty()) {
        s += " sslrootcert=" + LibpqWaarde(InProgrammaMap(service.SslRootCert).string());
    }
    return s;
}

std::string OdbcParameters(std::string_view driver, std::string_view rest) {
    // The driver name is always braced: names like "ODBC Driver 18 for SQL Server" hold blanks.
    std::string s = "DRIVER={";
    for (const char c : driver) {
        s += c;
        if (c == '}') s += '}';
    }
    s += "};";
    s += rest;
    return s;
}

// The line after a failed connection that says why; also handed to a caller that asks for it
// (--check, which has no log).
void MeldOorzaak(const std::string& regel, std::string* oorzaak) {
    if (oorzaak != nullptr) *oorzaak = regel;
    Log(1, regel);
}

// One attempt under one user name; throws on failure.
std::unique_ptr<db::Connection> Probeer(const ConnectieParameters& parameters,
                                        const std::string& user, const std::string& password,
                                        const ConnectieOpener& opener) {
    // SQLite would create a missing file; a mistyped path must fail instead of serving an
    // empty database.
    if (parameters.engine == db::Engine::Sqlite &&
        !std::filesystem::is_regular_file(parameters.databaseFile)) {
        throw db::DbError("database file not found: " + parameters.databaseFile);
    }
    if (parameters.databaseFile.find('"') != std::string::npos) {
        // The SQLite connect string quotes the file name with double quotes.
        throw db::DbError("database file name holds a double quote: " + parameters.databaseFile);
    }
    std::unique_lock<std::mutex> odbcSlot;
    if (parameters.engine == db::Engine::Odbc) {
        // ODBC drivers (psqlODBC among them) switch the process locale while they connect, and
        // setlocale is not thread-safe: one ODBC connect at a time.
        static std::mutex odbcConnect;
        odbcSlot = std::unique_lock(odbcConnect);
    }
    auto connection =
        opener(parameters.engine, ConnectString(parameters, user, password), parameters.grenzen);
    if (!connection) throw db::DbError("no connection");
    return connection;
}

// Both attempts of OpenConnectie, without its first log line.
std::unique_ptr<db::Connection> Poging(const ConnectieParameters& parameters,
                                       const TWebService& service, TConnectionKind kind,
                                       const std::string& alternatieveGebruiker,
                                       const ConnectieOpener& opener, std::string* oorzaak) {
    std::unique_ptr<db::Connection> connectie;
    std::optional<db::DbError> laatsteFout;
    bool verlopen = false;
    const auto poging = [&](AanmeldGeheugen::Vorm vorm) {
        // A server that did not answer within the connect timeout would not answer the other
        // form of the user name either: one wait is enough.
        if (verlopen) return AanmeldGeheugen::Uitkomst::Mislukt;
        // The file may hold the user in clear or enciphered: as written first, then deciphered.
        const std::string& user =
            vorm == AanmeldGeheugen::Vorm::AlsGeschreven ? service.UserRaw : alternatieveGebruiker;
        try {
            connectie = Probeer(parameters, user, service.Password, opener);
            return AanmeldGeheugen::Uitkomst::Gelukt;
        } catch (const db::TimeoutError& e) {
            verlopen = true;
            laatsteFout.emplace(
                db::RemoveCredentials(e.what(), ConnectString(parameters, user, service.Password)),
                "", "", e.SqlState());
            return AanmeldGeheugen::Uitkomst::Mislukt;
        } catch (const db::DbError& e) {
            // Driver messages may echo the credentials of the attempt.
            laatsteFout.emplace(
                db::RemoveCredentials(e.what(), ConnectString(parameters, user, service.Password)),
                "", "", e.SqlState());
        } catch (const std::exception& e) {
            laatsteFout.emplace(
                db::RemoveCredentials(e.what(), ConnectString(parameters, user, service.Password)));
        }
        return IsAanmeldFout(*laatsteFout) ? AanmeldGeheugen::Uitkomst::Geweigerd
                                           : AanmeldGeheugen::Uitkomst::Mislukt;
    };
    // An entry not read from a file (tests) has no memory of its own: every call tries both.
    AanmeldGeheugen eenmalig;
    AanmeldGeheugen& geheugen = service.Aanmelding ? *service.Aanmelding : eenmalig;
    if (geheugen.Aanmelden(poging)) return connectie;
    Log(1, "fout met het maken van een connectie");
    if (laatsteFout) {
        std::string sleutels = SleutelsVoorFout(kind, *laatsteFout);
        if (verlopen) sleutels += ", ConnectTimeout";
        MeldOorzaak(OorzaakRegel(service, laatsteFout->what(), laatsteFout->SqlState(), sleutels),
                    oorzaak);
    } else {
        MeldOorzaak(OorzaakRegel(service,
                                 "no login attempted: the database refused the user name and "
                                 "password less than " +
                                     std::to_string(AanmeldGeheugen::kPauze.count()) + " s ago",
                                 "", "User, Password"),
                    oorzaak);
    }
    return nullptr;
}

std::unique_ptr<db::Connection> OpenConnectie(const ConnectieParameters& parameters,
                                              const TWebService& service, TConnectionKind kind,
                                              const std::string& alternatieveGebruiker,
                                              const ConnectieOpener& opener) {
    Log(1, "open connectie");
    return Poging(parameters, service, kind, alternatieveGebruiker, opener, nullptr);
}

// Everything that decides where and as whom a connection logs in, and the limits it opened with.
std::string PoolSleutel(TConnectionKind kind, const ConnectieParameters& parameters,
                        const TWebService& service) {
    std::string sleutel = std::to_string(static_cast<int>(kind)) + '\0' +
                          std::to_string(parameters.grenzen.connect.count()) + '\0' +
                          std::to_string(parameters.grenzen.statement.count());
    for (const std::string* deel : {&parameters.connectString, &parameters.databaseFile,
                                    &service.UserRaw, &service.User, &service.Password}) {
        sleutel += '\0';
        sleutel += *deel;
    }
    return sleutel;
}

// The check query of pooled ODBC connections: Oracle knows no select without a table.
std::string OdbcProbe(TConnectionKind kind) {
    return kind == TConnectionKind::ckOraTns || kind == TConnectionKind::ckOraNet
               ? "select 1 from dual"
               : "select 1";
}

}  // namespace

TConnectionKind BepaalConnectionKind(std::string_view driver) {
    static constexpr std::array<std::pair<std::string_view, TConnectionKind>, 8> kTeksten{{
        {"Ora", TConnectionKind::ckOraTns},
        {"Ora TNS", TConnectionKind::ckOraTns},
        {"Ora NET", TConnectionKind::ckOraNet},
        {"sql", TConnectionKind::ckSqlServer},
        {"MSS", TConnectionKind::ckSqlServer},
        {"PGS", TConnectionKind::ckPgs},
        {"PGR", TConnectionKind::ckPgr},
        {"SQLite", TConnectionKind::ckSqlite},
    }};
    TConnectionKind kind = TConnectionKind::ckOnbekend;
    for (const auto& [tekst, k] : kTeksten) {
        if (SameText(driver, tekst)) kind = k;
    }
    Log(3, driver);
    return kind;
}

bool IsPostgresKind(TConnectionKind kind) {
    return kind == TConnectionKind::ckPgs || kind == TConnectionKind::ckPgr;
}

bool ZetConnectieParameters(const TWebService& service, TConnectionKind kind,
                            ConnectieParameters& out, std::string* oorzaak) {
    if (kind == TConnectionKind::ckOnbekend) {
        Log(1, "Inifile niet goed gedefinieerd");
        MeldOorzaak(OorzaakRegel(service,
                                 "Driver '" + service.Driver +
                                     "' is none of Ora, Ora TNS, Ora NET, sql, MSS, PGS, PGR, "
                                     "SQLite",
                                 "", "Driver"),
                    oorzaak);
        return false;
    }
    if (const auto fout = ControleerSleutels(service, kind)) {
        Log(1, "Inifile niet goed gedefinieerd");
        MeldOorzaak(OorzaakRegel(service, fout->reden, "", fout->sleutel), oorzaak);
        return false;
    }
    const std::string attributen = OdbcAttributenTekst(service.OdbcAttributes);
    out.grenzen = TijdGrenzenVan(service);
    switch (kind) {
        case TConnectionKind::ckOraTns:
            out.engine = db::Engine::Odbc;
            out.connectString = OdbcParameters(OdbcDriver(service, kOracleOdbcDriver),
                                               "DBQ=" + OdbcWaarde(service.Database) + attributen);
            return true;
        case TConnectionKind::ckOraNet:
            out.engine = db::Engine::Odbc;
            out.connectString =
                OdbcParameters(OdbcDriver(service, kOracleOdbcDriver),
                               "DBQ=" +
                                   OdbcWaarde("//" + service.Host + ":" + PortTekst(service.Port) +
                                              "/" + service.Database) +
                                   attributen);
            return true;
        case TConnectionKind::ckSqlServer: {
            std::string server = service.Host;
            if (!service.Instance.empty()) server += "\\" + service.Instance;
            out.engine = db::Engine::Odbc;
            out.connectString = OdbcParameters(OdbcDriver(service, kSqlServerOdbcDriver),
                                               "SERVER=" + OdbcWaarde(server) + ";DATABASE=" +
                                                   OdbcWaarde(service.Database) + attributen);
            return true;
        }
        case TConnectionKind::ckPgs:
        case TConnectionKind::ckPgr:
            out.engine = db::Engine::Postgres;
            out.connectString = PostgresParameters(service, kind);
            return true;
        case TConnectionKind::ckSqlite: {
            const std::string bestand = InProgrammaMap(service.Database).string();
            out.engine = db::Engine::Sqlite;
            out.databaseFile = bestand;
            out.connectString = "db=\"" + bestand + "\"";
            return true;
        }
        case TConnectionKind::ckOnbekend:
            break;
    }
    return false;
}

std::string ConnectString(const ConnectieParameters& parameters, const std::string& user,
                          const std::string& password) {
    switch (parameters.engine) {
        case db::Engine::Postgres:
            return parameters.connectString + " user=" + LibpqWaarde(user) +
                   " password=" + LibpqWaarde(password);
        case db::Engine::Odbc:
            return parameters.connectString + ";UID=" + OdbcWaarde(user) +
                   ";PWD=" + OdbcWaarde(password);
        case db::Engine::Sqlite:
            break;
    }
    return parameters.connectString;
}

std::string LibpqWaarde(std::string_view value) {
    std::string s = "'";
    for (const char c : value) {
        if (c == '\'' || c == '\\') s += '\\';
        s += c;
    }
    s += '\'';
    return s;
}

std::string OdbcWaarde(std::string_view value) {
    const bool randBlank = !value.empty() && (value.front() == ' ' || value.back() == ' ');
    if (!randBlank && value.find_first_of(";{}") == std::string_view::npos) {
        return std::string(value);
    }
    std::string s = "{";
    for (const char c : value) {
        s += c;
        if (c == '}') s += '}';
    }
    s += '}';
    return s;
}

GeleendeConnectie MaakConnectie(const TWebService& service, TConnectionKind& kind,
                                std::string* oorzaak) {
    try {
        kind = BepaalConnectionKind(service.Driver);
        Log(3, "maak connectie");
        ConnectieParameters parameters;
        if (!ZetConnectieParameters(service, kind, parameters, oorzaak)) return {};
        Log(1, "open connectie");
        const std::shared_ptr<TConnectiePool> pool = ConnectiePoolVoor(
            PoolSleutel(kind, parameters, service), OdbcProbe(kind), parameters.databaseFile);
        if (GeleendeConnectie geleend = pool->Neem()) return geleend;
        std::string bestand = pool->BestandsIdentiteit();
        auto connection =
            Poging(parameters, service, kind, service.User, &db::Connection::Open, oorzaak);
        if (!connection) return {};
        return pool->Leen(std::move(connection), std::move(bestand));
    } catch (const std::exception&) {
        // Only the log can fail here (an unwritable file); the caller sees "not connected".
        return {};
    }
}

std::unique_ptr<db::Connection> MaakConnectie(const TWebService& service, TConnectionKind& kind,
                                              const ConnectieOpener& opener) {
    try {
        kind = BepaalConnectionKind(service.Driver);
        Log(3, "maak connectie");
        ConnectieParameters parameters;
        if (!ZetConnectieParameters(service, kind, parameters)) return nullptr;
        return OpenConnectie(parameters, service, kind, service.User, opener);
    } catch (const std::exception&) {
        // Only the log can fail here (an unwritable file); the caller sees "not connected".
        return nullptr;
    }
}

}  // namespace zr
