/*
 * Checks the optional connection keys of a service entry and turns them into values a connection
 * can use. ControleerSleutels reports the first problem it meets and changes nothing.
 * OdbcAttributenTekst and TijdGrenzenVan later read the same texts through the same helpers,
 * LeesAttributen and Seconden, so that check and use follow one set of rules. Those two report no
 * error: an attribute text that cannot be read becomes empty and a bad time becomes its default.
 * ControleerSleutels therefore has to run first if the operator is to hear the reason.
 */
#include "data/ConnectieSleutels.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "data/UConnectionAlgemeen.h"
#include "infrastructure/UBexLib.h"

namespace zr {
namespace {

struct Attribuut {
    std::string naam;
    std::string waarde;
};

// Trims blanks only: a tab stays and counts as part of the text. The result views the caller's
// characters and may not outlive them.
std::string_view ZonderBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The attributes the service sets from its own keys, and the other names drivers accept for
// them: an attribute of the file must not point the connection elsewhere or change its login.
// DMCONNATTR carries the login and connection timeouts to the driver manager.
constexpr std::array<std::string_view, 18> kVoorbehouden = {
    "DRIVER",   "DSN",     "FILEDSN",  "SAVEFILE", "SERVER",          "DBQ",
    "DATABASE", "UID",     "PWD",      "ADDR",     "ADDRESS",         "SERVERNAME",
    "USER",     "USER ID", "USERNAME", "PASSWORD", "INITIAL CATALOG", "DMCONNATTR",
};

// Reads "name=value;name=value" with ODBC's braces ({a;b}, "}}" for "}"); an empty pair between
// separators or at the end is allowed. Returns the reason when the text is not of that form.
std::optional<std::string> LeesAttributen(std::string_view tekst, std::vector<Attribuut>& uit) {
    // At the top of the loop i is the start of the next pair, and each pass moves it forward. When
    // a reason is returned, uit may already hold the pairs before the bad one, so callers must not
    // use it then.
    std::size_t i = 0;
    while (i < tekst.size()) {
        const std::size_t einde = tekst.find_first_of(";=", i);
        if (einde == std::string_view::npos || tekst[einde] == ';') {
            // No '=' before the next ';' means that only blanks may stand here: "a=1;;b=2" passes,
            // "a=1;b" is refused for 'b'. At the end of the text einde is npos, and substr cuts
            // the oversized length to what is left.
            if (!ZonderBlanks(tekst.substr(i, einde - i)).empty()) {
                return "'" + std::string(ZonderBlanks(tekst.substr(i, einde - i))) +
                       "' is not of the form name=value";
            }
            i = einde == std::string_view::npos ? tekst.size() : einde + 1;
            continue;
        }
        Attribuut attribuut;
        attribuut.naam = ZonderBlanks(tekst.substr(i, einde - i));
        if (attribuut.naam.empty() ||
            attribuut.naam.find_first_of("[]{}(),?*!@") != std::string::npos) {
            return "'" + attribuut.naam + "' is no attribute name";
        }
        i = einde + 1;
        while (i < tekst.size() && tekst[i] == ' ') ++i;
        if (i < tekst.size() && tekst[i] == '{') {
            // Inside braces ';' and blanks are plain text and only a single '}' ends the value:
            // "{a;b}}c}" gives "a;b}c".
            for (++i;; ++i) {
                if (i >= tekst.size()) return "the value of " + attribuut.naam + " has no '}'";
                if (tekst[i] == '}') {
                    if (i + 1 < tekst.size() && tekst[i + 1] == '}') {
                        attribuut.waarde += '}';
                        ++i;
                        continue;
                    }
                    break;
                }
                attribuut.waarde += tekst[i];
            }
            ++i;
            while (i < tekst.size() && tekst[i] == ' ') ++i;
            if (i < tekst.size() && tekst[i] != ';') {
                return "text after the braced value of " + attribuut.naam;
            }
        } else {
            // For a last pair such as "a=" i equals tekst.size() here, which substr allows; the
            // value is then empty, not an error.
            const std::size_t puntkomma = tekst.find(';', i);
            const std::string_view waarde = ZonderBlanks(tekst.substr(i, puntkomma - i));
            if (waarde.find_first_of("{}") != std::string_view::npos) {
                return "the value of " + attribuut.naam + " holds '{' or '}' without braces";
            }
            attribuut.waarde = waarde;
            i = puntkomma == std::string_view::npos ? tekst.size() : puntkomma;
        }
        if (i < tekst.size()) ++i;  // the ';'
        // Comes after the value is read, so a malformed value is reported before a reserved name.
        // The name has lost its outer blanks by now, so " UID =x" is still caught.
        for (const std::string_view naam : kVoorbehouden) {
            if (SameText(attribuut.naam, naam)) {
                return attribuut.naam + " is set by the service itself and may not be given here";
            }
        }
        uit.push_back(std::move(attribuut));
    }
    return std::nullopt;
}

struct Tijdsleutel {
    std::string_view naam;
    std::string TWebService::*waarde;
    std::chrono::seconds standaard;
    std::chrono::seconds min;
    std::chrono::seconds max;
};

// TijdGrenzenVan takes these rows by index, 0 for connect and 1 for statement, so the order may
// not change without changing it too. Both bounds are inclusive.
constexpr std::array<Tijdsleutel, 2> kTijdsleutels = {{
    {"ConnectTimeout", &TWebService::ConnectTimeout, kStandaardConnectTimeout, kMinConnectTimeout,
     kMaxConnectTimeout},
    {"StatementTimeout", &TWebService::StatementTimeout, kStandaardStatementTimeout,
     kMinStatementTimeout, kMaxStatementTimeout},
}};

// The seconds of a time key: its default when empty, nullopt when it is no whole number of
// seconds within its bounds.
std::optional<std::chrono::seconds> Seconden(const TWebService& service,
                                             const Tijdsleutel& sleutel) {
    const std::string_view tekst = ZonderBlanks(service.*sleutel.waarde);
    if (tekst.empty()) return sleutel.standaard;
    long long waarde = 0;
    // from_chars accepts no '+' and may stop early, hence the test on the end: "10s" stops at the
    // 's' and is refused. A number too large for long long sets fout. With the connect bounds of 2
    // and 300, "300" passes while "1" and "301" do not.
    const auto [einde, fout] = std::from_chars(tekst.data(), tekst.data() + tekst.size(), waarde);
    if (fout != std::errc() || einde != tekst.data() + tekst.size() ||
        waarde < sleutel.min.count() || waarde > sleutel.max.count()) {
        return std::nullopt;
    }
    return std::chrono::seconds(waarde);
}

}  // namespace

std::optional<SleutelFout> ControleerSleutels(const TWebService& service, TConnectionKind kind) {
    for (const Tijdsleutel& sleutel : kTijdsleutels) {
        if (!Seconden(service, sleutel)) {
            return SleutelFout{std::string(sleutel.naam),
                               "'" + service.*sleutel.waarde +
                                   "' is no whole number of seconds from " +
                                   std::to_string(sleutel.min.count()) + " to " +
                                   std::to_string(sleutel.max.count())};
        }
    }
    const TConnectieSoort* const soort = SoortVan(kind);
    // A kind the file does not name checks what a kind taking every key would.
    if (soort == nullptr || soort->odbcAttributen) {
        std::vector<Attribuut> attributen;
        // Only the reason matters here; the pairs are dropped and read again by
        // OdbcAttributenTekst.
        if (auto reden = LeesAttributen(service.OdbcAttributes, attributen)) {
            return SleutelFout{"OdbcAttributes", std::move(*reden)};
        }
    }
    // An empty SslMode passes because the kind's own mode then applies. A kind without a list of
    // modes leaves the key unchecked. The comparison is exact, so "Require" is refused where
    // "require" is meant.
    if (soort != nullptr && !soort->sslModes.empty() && !service.SslMode.empty()) {
        const bool geldig = std::find(soort->sslModes.begin(), soort->sslModes.end(),
                                      service.SslMode) != soort->sslModes.end();
        if (!geldig) {
            std::string modes;
            for (const std::string_view mode : soort->sslModes) {
                if (!modes.empty()) modes += ", ";
                modes += mode;
            }
            // A kind with a mode of its own asks for TLS, which no other mode may switch off.
            if (!soort->sslMode.empty()) {
                modes += " (" + std::string(soort->driverTeksten[0]) + " requires TLS)";
            }
            // For PGR with SslMode "prefer" the reason reads: 'prefer' is not one of require,
            // verify-ca, verify-full (PGR requires TLS).
            return SleutelFout{"SslMode", "'" + service.SslMode + "' is not one of " + modes};
        }
    }
    return std::nullopt;
}

std::string OdbcAttributenTekst(std::string_view tekst) {
    std::vector<Attribuut> attributen;
    // One bad pair drops the whole text, the good pairs before it included, so a connection never
    // gets half of the attributes.
    if (LeesAttributen(tekst, attributen)) return {};
    std::string uit;
    for (const Attribuut& attribuut : attributen) {
        // Each pair brings its own leading ';' because the text is appended to an address that
        // ends without one: "A = 1; ;B=2" becomes ";A=1;B=2".
        uit += ";" + attribuut.naam + "=" + OdbcWaarde(attribuut.waarde);
    }
    return uit;
}

db::TimeLimits TijdGrenzenVan(const TWebService& service) {
    db::TimeLimits grenzen;
    grenzen.connect = Seconden(service, kTijdsleutels[0]).value_or(kStandaardConnectTimeout);
    grenzen.statement = Seconden(service, kTijdsleutels[1]).value_or(kStandaardStatementTimeout);
    return grenzen;
}

}  // namespace zr
