#include "data/ConnectieOorzaak.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "LogVanger.h"
#include "data/UConnectionAlgemeen.h"
#include "infrastructure/UBexLib.h"
#include "support/TestDatabase.h"

namespace zr {
namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool HeeftPostgres() {
    return !Env("ZR_PG_HOST").empty();
}

// A login role of its own per test, that logs on with a password (scripts/pg lets members of
// zr_wachtwoord do so), and a service entry for it whose User is enciphered in the file.
class EigenRol {
  public:
    explicit EigenRol(const std::string& wachtwoord)
        : naam_("zr_login_" + std::to_string(::getpid()) + "_" + std::to_string(++teller_)),
          beheer_(test::Backend::Postgres) {
        beheer_.Exec("CREATE ROLE " + naam_ + " LOGIN PASSWORD '" + wachtwoord +
                     "' IN ROLE zr_wachtwoord");
    }
    ~EigenRol() {
        try {
            beheer_.Exec("DROP ROLE IF EXISTS " + naam_);
        } catch (const std::exception&) {
        }
    }
    TWebService Service(const std::string& wachtwoord) const {
        TWebService s;
        s.Section = "Zaro";
        s.Driver = "PGS";
        s.Host = Env("ZR_PG_HOST");
        s.Port = std::stoi(Env("ZR_PG_PORT"));
        s.Database = beheer_.Service().Database;
        s.UserRaw = Encrypt(naam_, CredentialKey());
        s.User = naam_;
        s.Password = wachtwoord;
        return s;
    }
    // The server's log lines of refused logins under either form of this role's name.
    int MislukteAanmeldingen() const {
        // The server writes the line as the refused session ends, just before the client reads
        // the refusal; a short wait lets the last one arrive.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::ifstream in(Env("ZR_PG_SOCKET") + "/server.log");
        int n = 0;
        const std::string vormen[] = {"\"" + naam_ + "\"",
                                      "\"" + Encrypt(naam_, CredentialKey()) + "\""};
        for (std::string regel; std::getline(in, regel);) {
            if (regel.find("FATAL:") == std::string::npos) continue;
            for (const std::string& vorm : vormen) {
                if (regel.find(vorm) != std::string::npos) ++n;
            }
        }
        return n;
    }

  private:
    static inline int teller_ = 0;
    std::string naam_;
    test::TestDatabase beheer_;
};

struct NepKlok {
    AanmeldGeheugen::Klok::time_point nu{};
    std::function<AanmeldGeheugen::Klok::time_point()> Functie() {
        return [this] { return nu; };
    }
};

TEST(Aanmelding, TheEncipheredFormFailsOncePerSnapshot) {
    if (!HeeftPostgres()) GTEST_SKIP() << "no PostgreSQL (ZR_PG_HOST)";
    const EigenRol rol("JuistWw1");
    TWebService service = rol.Service("JuistWw1");
    service.Aanmelding = std::make_shared<AanmeldGeheugen>();
    for (int call = 0; call < 4; ++call) {
        TConnectionKind kind{};
        EXPECT_NE(MaakConnectie(service, kind), nullptr);
    }
    EXPECT_EQ(rol.MislukteAanmeldingen(), 1);
}

TEST(Aanmelding, AWrongPasswordCostsTwoFailedLoginsAMinute) {
    if (!HeeftPostgres()) GTEST_SKIP() << "no PostgreSQL (ZR_PG_HOST)";
    const EigenRol rol("JuistWw1");
    NepKlok klok;
    TWebService service = rol.Service("VerkeerdWw3");
    service.Aanmelding = std::make_shared<AanmeldGeheugen>(klok.Functie());
    test::LogVanger log(1);
    for (int call = 0; call < 5; ++call) {
        TConnectionKind kind{};
        EXPECT_EQ(MaakConnectie(service, kind), nullptr);
        klok.nu += std::chrono::seconds(10);
    }
    EXPECT_EQ(rol.MislukteAanmeldingen(), 2);
    const std::string tekst = log.Tekst();
    EXPECT_NE(tekst.find("password authentication failed for user \"***\"; KOLT.INI [Zaro] "
                         "User, Password\r\n"),
              std::string::npos)
        << tekst;
    EXPECT_NE(tekst.find("no login attempted"), std::string::npos) << tekst;
    EXPECT_EQ(tekst.find("VerkeerdWw3"), std::string::npos) << tekst;
    klok.nu += std::chrono::seconds(20);
    TConnectionKind kind{};
    EXPECT_EQ(MaakConnectie(service, kind), nullptr);
    EXPECT_EQ(rol.MislukteAanmeldingen(), 4);
}

// Each way a connection fails logs its cause after the set-up lines: the driver's message without
// the credentials, the SQLSTATE where the driver gives one, and the keys to look at.
TEST(Aanmelding, AFailedConnectionLogsItsCause) {
    if (!HeeftPostgres()) GTEST_SKIP() << "no PostgreSQL (ZR_PG_HOST)";
    const EigenRol rol("JuistWw1");
    const TWebService goed = rol.Service("JuistWw1");
    const auto met = [&](auto wijzig) {
        TWebService s = goed;
        wijzig(s);
        return s;
    };
    const struct {
        const char* geval;
        TWebService service;
        std::string regel;  // the part of the cause line that names the keys
        std::string state;  // "" when the driver reports no SQLSTATE
    } cases[] = {
        {"wrong password", rol.Service("FoutWw2"), "User, Password", ""},
        {"no server on the port", met([](TWebService& s) { s.Port = 1; }), "Host, Port", ""},
        {"unknown database", met([](TWebService& s) { s.Database = "bestaat_niet"; }), "Database",
         ""},
        {"PGR without TLS on the server", met([](TWebService& s) { s.Driver = "PGR"; }),
         "Driver, SslMode, SslRootCert", ""},
        {"missing ODBC driver", met([](TWebService& s) {
             s.Driver = "sql";
             s.OdbcDriver = "Bestaat Niet";
         }),
         "OdbcDriver", "01000"},
        {"missing SQLite file", met([](TWebService& s) {
             s.Driver = "SQLite";
             s.Database = "/nonexistent/zaro.db";
         }),
         "Database", ""},
        {"misspelled Driver", met([](TWebService& s) { s.Driver = "PSG"; }), "Driver", ""},
    };
    for (const auto& c : cases) {
        test::LogVanger log(1);
        TConnectionKind kind{};
        EXPECT_EQ(MaakConnectie(c.service, kind), nullptr) << c.geval;
        const std::string tekst = log.Tekst();
        EXPECT_NE(tekst.find("; KOLT.INI [Zaro] " + c.regel + "\r\n"), std::string::npos)
            << c.geval << "\n"
            << tekst;
        if (!c.state.empty()) {
            EXPECT_NE(tekst.find("(SQLSTATE " + c.state + ")"), std::string::npos) << tekst;
        }
        for (const std::string& geheim :
             {std::string("JuistWw1"), std::string("FoutWw2"), c.service.User, c.service.UserRaw}) {
            EXPECT_EQ(tekst.find(geheim), std::string::npos) << c.geval << ": " << geheim << "\n"
                                                             << tekst;
        }
    }
}

}  // namespace
}  // namespace zr
