#include "data/UConnectionAlgemeen.h"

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

}  // namespace

TConnectionKind BepaalConnectionKind(std::string_view driver) {
    TConnectionKind kind = TConnectionKind::ckOnbekend;
    for (const TConnectieSoort& soort : kConnectieSoorten) {
        for (const std::string_view tekst : soort.driverTeksten) {
            if (!tekst.empty() && SameText(driver, tekst)) kind = soort.kind;
        }
    }
    Log(3, driver);
    return kind;
}

bool ZetConnectieParameters(const TWebService& service, TConnectionKind kind,
                            ConnectieParameters& out, std::string* oorzaak) {
    const TConnectieSoort* const soort = SoortVan(kind);
    if (soort == nullptr) {
        Log(1, "Inifile niet goed gedefinieerd");
        MeldOorzaak(
            OorzaakRegel(service, "Driver '" + service.Driver + "' is none of " + DriverTeksten(),
                         "", "Driver"),
            oorzaak);
        return false;
    }
    if (const auto fout = ControleerSleutels(service, kind)) {
        Log(1, "Inifile niet goed gedefinieerd");
        MeldOorzaak(OorzaakRegel(service, fout->reden, "", fout->sleutel), oorzaak);
        return false;
    }
    out.grenzen = TijdGrenzenVan(service);
    out.engine = soort->engine;
    soort->adres(service, *soort, out);
    return true;
}

std::string ConnectString(const ConnectieParameters& parameters, const std::string& user,
                          const std::string& password) {
    switch (parameters.engine) {
        case db::Engine::Postgres:
            return parameters.connectString + " user=" + LibpqWaarde(user) +
                   " password=" + LibpqWaarde(password);
        // The base string does not end in a semicolon, so one is put before UID. User ab with
        // password p;q adds ;UID=ab;PWD={p;q}.
        case db::Engine::Odbc:
            return parameters.connectString + ";UID=" + OdbcWaarde(user) +
                   ";PWD=" + OdbcWaarde(password);
        // User and password are ignored here, so both attempts of Poging would open the very same
        // string.
        case db::Engine::Sqlite:
            break;
    }
    return parameters.connectString;
}

// Always quoted, so blanks need no special care and an empty value still appears, as ''. The value
// it's becomes 'it\'s'.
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
    // The empty test comes first because front and back may not be called on an empty view. A
    // plain value returns unchanged, " ab" becomes "{ ab}" and "a}b" becomes "{a}}b}".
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
        const std::shared_ptr<TConnectiePool> pool =
            ConnectiePoolVoor(PoolSleutel(kind, parameters, service),
                              std::string(SoortVan(kind)->probe), parameters.databaseFile);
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
        // No pool is involved: the caller owns the returned session outright.
        return OpenConnectie(parameters, service, kind, service.User, opener);
    } catch (const std::exception&) {
        // Only the log can fail here (an unwritable file); the caller sees "not connected".
        return nullptr;
    }
}

}  // namespace zr
