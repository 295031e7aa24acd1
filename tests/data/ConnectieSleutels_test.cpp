/*
 * Checks which OdbcAttributes, SslMode and time limit entries ControleerSleutels accepts for a
 * kind of connection, and that MaakConnectie turns a refused entry away before it connects. The
 * first three tests run tables of values through ControleerSleutels, whose result is empty for a
 * good entry and otherwise names the refused key in sleutel. The time limit test also reads
 * accepted values back through TijdGrenzenVan. The last test goes through MaakConnectie with a
 * connect function that counts its calls, and then reads the log.
 */
#include "data/ConnectieSleutels.h"

#include <gtest/gtest.h>

#include "LogVanger.h"
#include "data/UConnectionAlgemeen.h"

namespace zr {
namespace {

// Braces hold a value together: in "Key={a=b;c}" neither the = nor the ; inside ends the pair,
// while an unclosed brace, text after the closing one or a } in a bare value is refused. Further =
// signs belong to the value, so "Token=abc==" passes, and an empty or blank piece between
// semicolons is skipped.
TEST(ControleerSleutels, RefusesAttributesThatRedirectOrAreNoPairs) {
    const struct {
        std::string attributen;
        bool geldig;
    } cases[] = {
        {"", true},
        {"Encrypt=yes;TrustServerCertificate=no", true},
        {"ApplicationIntent=ReadOnly;", true},
        {"BTD=T; ;", true},
        {"Key={a=b;c}", true},
        {"Token=abc==", true},
        // Attributes the service sets itself, in any case, and their other names.
        {"Encrypt=yes;server=elders", false},
        {"DRIVER={x}", false},
        {"Dsn=x", false},
        {"filedsn=/tmp/x.dsn", false},
        {"SAVEFILE=/tmp/x", false},
        {"dbq=elders", false},
        {"Database=ander", false},
        {"uid=sa", false},
        {"PWD=x", false},
        {"Address=10.0.0.1", false},
        {"User ID=sa", false},
        {"Password=x", false},
        {"DMConnAttr={SQL_ATTR_LOGIN_TIMEOUT=0}", false},  // the service's own time limits
        // Not of the form name=value.
        {"Encrypt", false},
        {"Encrypt=yes;TrustServerCertificate", false},
        {"=yes", false},
        {"Key={open", false},
        {"Key={a}b", false},
        {"Key=a}b", false},
        {"[Key]=a", false},
    };
    for (const auto& c : cases) {
        TWebService service;
        service.OdbcAttributes = c.attributen;
        // The ODBC kinds share one rule, so a row must come out the same for each of them.
        for (const TConnectionKind kind :
             {TConnectionKind::ckOraTns, TConnectionKind::ckOraNet, TConnectionKind::ckSqlServer}) {
            const auto fout = ControleerSleutels(service, kind);
            EXPECT_EQ(!fout.has_value(), c.geldig) << c.attributen;
            if (fout) {
                EXPECT_EQ(fout->sleutel, "OdbcAttributes");
            }
        }
        // The PostgreSQL and SQLite kinds use no ODBC attributes.
        EXPECT_FALSE(ControleerSleutels(service, TConnectionKind::ckPgs)) << c.attributen;
    }
}

// An empty mode passes for both kinds; PGR then connects with its own default, require. Modes are
// matched by exact case, so "REQUIRE" is refused even by PGS, which takes the weaker modes that
// PGR does not.
TEST(ControleerSleutels, PgrAcceptsOnlyModesThatRequireTls) {
    const struct {
        std::string mode;
        bool pgs;
        bool pgr;
    } cases[] = {
        {"", true, true},
        {"disable", true, false},
        {"allow", true, false},
        {"prefer", true, false},
        {"require", true, true},
        {"verify-ca", true, true},
        {"verify-full", true, true},
        {"REQUIRE", false, false},
        {"on", false, false},
    };
    for (const auto& c : cases) {
        TWebService service;
        service.SslMode = c.mode;
        EXPECT_EQ(!ControleerSleutels(service, TConnectionKind::ckPgs), c.pgs) << c.mode;
        const auto fout = ControleerSleutels(service, TConnectionKind::ckPgr);
        EXPECT_EQ(!fout, c.pgr) << c.mode;
        if (fout) {
            EXPECT_EQ(fout->sleutel, "SslMode");
        }
    }
}

// The rows sit on both sides of each bound: 2 to 300 seconds to connect (1 and 301 refused), 1 to
// 3600 for a statement (0 and 3601 refused). Blanks around the number are allowed, a unit, sign or
// fraction is not, and a number too long for 64 bits must be refused instead of wrapping into the
// range.
TEST(ControleerSleutels, TimeLimitsAreWholeSecondsWithinTheirBoundsForEveryKind) {
    using std::chrono::seconds;
    const struct {
        std::string connect;
        std::string statement;
        const char* fout;  // the key refused, or nullptr
        // Compared only in rows that expect no refusal; the {} in the others is filler.
        seconds connectGrens;
        seconds statementGrens;
    } cases[] = {
        {"", "", nullptr, kStandaardConnectTimeout, kStandaardStatementTimeout},
        {"2", "1", nullptr, seconds(2), seconds(1)},
        {" 300 ", "3600", nullptr, seconds(300), seconds(3600)},
        {"1", "", "ConnectTimeout", {}, {}},
        {"301", "", "ConnectTimeout", {}, {}},
        {"0", "", "ConnectTimeout", {}, {}},
        {"5s", "", "ConnectTimeout", {}, {}},
        {"2.5", "", "ConnectTimeout", {}, {}},
        {"-5", "", "ConnectTimeout", {}, {}},
        {"", "0", "StatementTimeout", {}, {}},
        {"", "3601", "StatementTimeout", {}, {}},
        {"", "ten", "StatementTimeout", {}, {}},
        {"", "99999999999999999999", "StatementTimeout", {}, {}},
    };
    for (const auto& c : cases) {
        TWebService service;
        service.ConnectTimeout = c.connect;
        service.StatementTimeout = c.statement;
        for (const TConnectionKind kind :
             {TConnectionKind::ckPgs, TConnectionKind::ckSqlServer, TConnectionKind::ckSqlite}) {
            const auto fout = ControleerSleutels(service, kind);
            // An ASSERT, because an unexpected refusal would go on to compare sleutel with a null
            // c.fout.
            ASSERT_EQ(fout.has_value(), c.fout != nullptr) << c.connect << "/" << c.statement;
            if (fout) {
                EXPECT_EQ(fout->sleutel, c.fout);
                EXPECT_NE(fout->reden.find("no whole number of seconds"), std::string::npos);
            }
        }
        // Empty entries must give the defaults here, not zero.
        if (c.fout == nullptr) {
            EXPECT_EQ(TijdGrenzenVan(service).connect, c.connectGrens);
            EXPECT_EQ(TijdGrenzenVan(service).statement, c.statementGrens);
        }
    }
    // The statement's default holds the longest list, the connect default stays below it.
    EXPECT_LT(kStandaardConnectTimeout, kStandaardStatementTimeout);
}

TEST(ControleerSleutels, AnInvalidEntryIsLoggedAsABadIniEntryAndNotConnected) {
    // One case per family of kinds. "prefer" would pass for PGS, so the second case also shows
    // that the check uses the kind that Driver selects.
    for (const auto& [driver, attributen, sslMode, sleutel] :
         {std::tuple{"sql", "Encrypt=yes;UID=sa", "", "OdbcAttributes"},
          std::tuple{"PGR", "", "prefer", "SslMode"}}) {
        test::LogVanger log(1);
        TWebService service;
        service.Section = "Zaro";
        service.Driver = driver;
        service.OdbcAttributes = attributen;
        service.SslMode = sslMode;
        int pogingen = 0;
        TConnectionKind kind = TConnectionKind::ckOnbekend;
        // The connect function answers null itself, so a null result alone would not tell a
        // refused entry from a failed attempt; the count of calls does.
        EXPECT_EQ(MaakConnectie(service, kind,
                                [&](db::Engine, const std::string&, const db::TimeLimits&) {
                                    ++pogingen;
                                    return std::unique_ptr<db::Connection>();
                                }),
                  nullptr);
        EXPECT_EQ(pogingen, 0);
        EXPECT_TRUE(log.Bevat("UConnectionAlgemeen - Inifile niet goed gedefinieerd\r\n"))
            << log.Tekst();
        EXPECT_TRUE(log.Bevat(std::string("; KOLT.INI [Zaro] ") + sleutel + "\r\n")) << log.Tekst();
        EXPECT_FALSE(log.Bevat("open connectie")) << log.Tekst();
    }
}

}  // namespace
}  // namespace zr
