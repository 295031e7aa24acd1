#include <gtest/gtest.h>
#include <unistd.h>

#include "data/FZaroDatamodule.h"
#include "support/TestDatabase.h"

namespace zr {
namespace {

struct NepKlok {
    SchrijfGeheugen::Klok::time_point nu{};
    std::function<SchrijfGeheugen::Klok::time_point()> Functie() {
        return [this] { return nu; };
    }
};

// A replica that refuses the version row (a role that may only read, or one whose transactions
// are read-only) is not asked again for a minute; calls go on normally meanwhile.
TEST(VersieRij, ARefusedWriteIsNotTriedAgainForAMinute) {
    if (test::AvailableBackends().size() == 1) GTEST_SKIP() << "no PostgreSQL (ZR_PG_HOST)";
    const struct {
        const char* geval;
        std::string rechten;   // {rol} stands for the role
        std::string toestaan;  // what lets the role write afterwards
    } cases[] = {
        {"SELECT only", "GRANT SELECT ON ALL TABLES IN SCHEMA public TO {rol}",
         "GRANT INSERT, UPDATE ON TBINITIALISATIE TO {rol}"},
        {"read-only transactions",
         "GRANT SELECT, INSERT, UPDATE ON ALL TABLES IN SCHEMA public TO {rol};"
         " ALTER ROLE {rol} SET default_transaction_read_only = on",
         "ALTER ROLE {rol} RESET default_transaction_read_only"},
    };
    const std::string rol = "zr_lezer_" + std::to_string(::getpid());
    const auto metRol = [&](std::string sql) {
        for (std::size_t pos; (pos = sql.find("{rol}")) != std::string::npos;) {
            sql.replace(pos, 5, rol);
        }
        return sql;
    };
    for (const auto& c : cases) {
        const test::TestDatabase db(test::Backend::Postgres);
        db.Exec("DROP ROLE IF EXISTS " + rol);
        db.Exec("CREATE ROLE " + rol + " LOGIN; " + metRol(c.rechten));
        NepKlok klok;
        TWebService service = db.Service();
        service.UserRaw = service.User = rol;
        service.VersieRij = std::make_shared<SchrijfGeheugen>(klok.Functie());
        const auto schrijf = [&] {
            TdmZaro dm;
            EXPECT_TRUE(dm.InitDatamodule(service)) << c.geval;
            EXPECT_EQ(dm.LeesTekst("RuVo-Publicatielijst", "Versienummer"), "") << c.geval;
            return dm.SchrijfVersieRij("RuVo-Publicatielijst", "3.1.2.1");
        };
        const auto rijen = [&] {
            auto connectie = db.Connect();
            db::Dataset ds("tel");
            ds.Attach(connectie.get());
            ds.Open("select count(*) from TBINITIALISATIE");
            return ds.Fields(0).AsInteger();
        };
        EXPECT_FALSE(schrijf()) << c.geval;
        // The database would take the row now, but the refusal is remembered.
        db.Exec(metRol(c.toestaan));
        // A role's defaults apply when a session starts: pooled sessions keep the old ones.
        SluitConnectiePool();
        klok.nu += std::chrono::seconds(59);
        EXPECT_FALSE(schrijf()) << c.geval;
        EXPECT_EQ(rijen(), 0) << c.geval;
        klok.nu += std::chrono::seconds(1);
        EXPECT_TRUE(schrijf()) << c.geval;
        EXPECT_EQ(rijen(), 1) << c.geval;
        db.Exec("DROP OWNED BY " + rol + "; DROP ROLE " + rol);
    }
}

}  // namespace
}  // namespace zr
