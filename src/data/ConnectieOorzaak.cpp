/*
 * Works out from a failed database connection's SQLSTATE and message which KOLT.INI keys to look
 * at. SleutelsVoorFout asks IsAanmeldFout about a refused login first, then tries narrower causes,
 * and falls back to the server keys of the connection kind. OorzaakRegel joins a message, state
 * and key list into one line; it takes the keys as given and classifies nothing itself.
 */
#include "data/ConnectieOorzaak.h"

#include <array>

#include "infrastructure/UBexLib.h"

namespace zr {
namespace {

// Both sides are upper-cased, so the letter case a driver uses makes no difference.
bool Bevat(std::string_view tekst, std::string_view deel) {
    return UpperCase(tekst).find(UpperCase(deel)) != std::string::npos;
}

template <std::size_t N>
bool BevatEen(std::string_view tekst, const std::array<std::string_view, N>& delen) {
    for (const std::string_view deel : delen) {
        if (Bevat(tekst, deel)) return true;
    }
    return false;
}

// Drivers report a refused login under SQLSTATE class 28 (SQL Server, Oracle) or, where the
// state of a failed connect is the generic 08001 or missing (psqlODBC, libpq), only in the text.
constexpr std::array<std::string_view, 7> kAanmeldTeksten = {"password authentication failed",
                                                             "authentication failed",
                                                             "ORA-01017",
                                                             "ORA-28000",
                                                             "ORA-01005",
                                                             "Login failed for user",
                                                             "\" does not exist"};

}  // namespace

bool IsAanmeldFout(const db::DbError& fout) {
    const std::string_view melding = fout.what();
    if (fout.SqlState().starts_with("28")) return true;
    // A message like 'database "x" does not exist' also contains the last entry of
    // kAanmeldTeksten, which matches 'role "x" does not exist'. Without this earlier exit a
    // missing database would count as a refused login.
    if (Bevat(melding, "database \"") && Bevat(melding, "\" does not exist")) return false;
    return BevatEen(melding, kAanmeldTeksten);
}

std::string SleutelsVoorFout(TConnectionKind kind, const db::DbError& fout) {
    const std::string_view melding = fout.what();
    const std::string& state = fout.SqlState();
    if (IsAanmeldFout(fout)) return "User, Password";
    // May be null, so the uses below test it first and have fixed key names to fall back on.
    const TConnectieSoort* const soort = SoortVan(kind);
    // A file has nothing else that could be wrong.
    if (soort != nullptr && soort->engine == db::Engine::Sqlite) {
        return std::string(soort->serverSleutels);
    }
    if (state == "IM002" || Bevat(melding, "Can't open lib") ||
        Bevat(melding, "Data source name not found")) {
        return "OdbcDriver";
    }
    if (BevatEen(melding, std::array<std::string_view, 3>{"SSL", "certificate", "TLS"})) {
        return soort != nullptr && !soort->sslModes.empty() ? "Driver, SslMode, SslRootCert"
                                                            : "OdbcAttributes";
    }
    // The text test catches the missing database that IsAanmeldFout let through, when the state is
    // not 3D000.
    if (state == "3D000" ||
        (Bevat(melding, "database \"") && Bevat(melding, "\" does not exist")) ||
        BevatEen(melding, std::array<std::string_view, 2>{"ORA-12514", "Cannot open database"})) {
        return "Database";
    }
    return soort != nullptr ? std::string(soort->serverSleutels) : "Host, Port";
}

std::string OorzaakRegel(const TWebService& service, std::string_view melding,
                         std::string_view sqlState, std::string_view sleutels) {
    std::string regel;
    for (const char c : melding) {
        const bool blank = c == '\r' || c == '\n' || c == '\t';
        // Folds a run of line breaks and tabs into one space and drops leading ones: "a\r\n\tb"
        // becomes "a b". Ordinary spaces are copied as they are.
        if (blank && (regel.empty() || regel.back() == ' ')) continue;
        regel += blank ? ' ' : c;
    }
    while (!regel.empty() && regel.back() == ' ') regel.pop_back();
    if (!sqlState.empty()) regel += " (SQLSTATE " + std::string(sqlState) + ")";
    regel += "; KOLT.INI [" + service.Section + "] " + std::string(sleutels);
    return regel;
}

}  // namespace zr
