// The detail operation as the web site sees it: whole response documents, text for text.

#include <gtest/gtest.h>

#include "DetailTest.h"
#include "DetailTestData.h"
#include "platform/db/Dataset.h"
#include "publication/detail/UDetailOperatie.h"
#include "support/TestDatabase.h"
#include "support/TestWorker.h"
#include "worker/UPublicatieZaroWorker.h"

namespace zr {
namespace {

using namespace test::detail;
using test::Backend;
using test::TestDatabase;
using test::TestHome;

TEST_P(DetailTest, BuildingCaseWholeDocument) {
    Db().Exec(BouwZaak());
    AlleHistorie(Db());
    const std::string verwacht = Kop("0", "123", "B") + MetaStandaard() + BouwAanvrager() +
                                 BouwArchitect() + BouwLokatie() + BouwVergunning() + "<Toetsing>" +
                                 BouwStappen() + "</Toetsing><Adviezen>" + WelstandAdvies() +
                                 BrandweerAdvies() + "</Adviezen></Document>";
    EXPECT_EQ(Detail("123", "B"), verwacht);
}

TEST_P(DetailTest, LeadingZerosOfTheKeyDisappear) {
    Db().Exec(BouwZaak());
    const std::string xml = Detail("00123", "B");
    EXPECT_EQ(xml.substr(0, Kop("0", "123", "B").size()), Kop("0", "123", "B"));
    EXPECT_EQ(Element(xml, "Zaakcode"), "<Zaakcode>BV-2009-001</Zaakcode>");
}

TEST_P(DetailTest, HistorySectionsOffWithoutSettings) {
    Db().Exec(BouwZaak());
    EXPECT_EQ(Detail("123", "B"), Kop("0", "123", "B") + MetaStandaard() + BouwAanvrager() +
                                      BouwArchitect() + BouwLokatie() + BouwVergunning() +
                                      "</Document>");
}

// Requests refused by the input check still carry the echo and the full meta block.
TEST_P(DetailTest, RefusedInput) {
    Db().Exec(BouwZaak());
    // The coordinate system is only read once the check has passed.
    test::ZetInstelling(Db(), "Programma", "Coordinaten", "S", "WGS84");
    const struct {
        const char* sleutel;
        const char* module;
        const char* sleutelTekst;
        const char* logregel;
    } gevallen[] = {
        {"", "B", "0", "Foute invoer: sleutel is leeg"},
        {"   ", "B", "0", "Foute invoer: sleutel is leeg"},
        {"\t\r\n", "W", "0", "Foute invoer: sleutel is leeg"},
        {"123", "b", "123", "Foute invoer: module voldoet niet"},
        {"123", "BX", "123", "Foute invoer: module voldoet niet"},
        {"123", "", "123", "Foute invoer: module voldoet niet"},
        {"123", "D", "123", "Foute invoer: module voldoet niet"},
    };
    for (const auto& geval : gevallen) {
        SCOPED_TRACE(std::string("'") + geval.sleutel + "' '" + geval.module + "'");
        const std::size_t voor = Home().LogRegels().size();
        EXPECT_EQ(Detail(geval.sleutel, geval.module),
                  Kop("300", geval.sleutelTekst, geval.module) + MetaStandaard("R") +
                      std::string(kLeegSlot));
        EXPECT_TRUE(LogBevat(Home(), geval.logregel, voor));
        EXPECT_TRUE(LogBevat(Home(), "Foutcode 300", voor));
    }
}

// A key that names no case, including one that is no number at all, answers 700 and never
// reaches the database as anything but an integer.
TEST_P(DetailTest, UnknownKeyAnswers700) {
    Db().Exec(BouwZaak());
    // Text that is no number must not select a case stored under key 0.
    Db().Exec("INSERT INTO VWBOUWVERGOBJSTRSP (DNKEY, DVBOUWNR) VALUES (0, 'NUL')");
    const struct {
        const char* sleutel;
        const char* module;
        const char* sleutelTekst;
    } gevallen[] = {
        {"999", "B", "999"},          {"123", "O", "123"}, {"abc", "B", "0"},
        {"123' or '1'='1", "B", "0"}, {"12 3", "B", "0"},  {"99999999999999999999", "B", "0"},
        {"-123", "B", "-123"},
    };
    for (const auto& geval : gevallen) {
        SCOPED_TRACE(geval.sleutel);
        EXPECT_EQ(Detail(geval.sleutel, geval.module),
                  Kop("700", geval.sleutelTekst, geval.module) + MetaStandaard() +
                      std::string(kLeegSlot));
    }
    EXPECT_EQ(Element(Detail("0", "B"), "Zaakcode"), "<Zaakcode>NUL</Zaakcode>");
    EXPECT_TRUE(LogBevat(Home(), "klaar : StatusSoort = Verwerkt"));
}

TEST_P(DetailTest, OldDatabaseAnswers204) {
    Db().Exec(BouwZaak());
    Db().Exec("UPDATE VWADM_DATABASE_INFO SET DATABASEVERSIE = '3.1.1'");
    EXPECT_EQ(Detail("123", "B"),
              Kop("204", "123", "B") + MetaStandaard() + std::string(kLeegSlot));
}

// Without a working set-up the settings are out of reach: no meta block then.
TEST_P(DetailTest, FailedSetUpLeavesOutTheMetaBlock) {
    Db().Exec(BouwZaak());
    EXPECT_EQ(TDetailOperatie(*test::MaakWorker("Ander.dll")).Voer("123", "B"),
              Kop("999", "123", "B") + std::string(kLeegSlot));

    std::string ini = Home().StandaardIni();
    const std::size_t begin = ini.find("\nDatabase=");
    ASSERT_NE(begin, std::string::npos);
    const std::size_t einde = ini.find('\n', begin + 1);
    ini.replace(begin, einde - begin,
                "\nDatabase=" + (Db().Folder() / "nergens" / "geen.db").string());
    Home().SchrijfIni(ini);
    // A set-up failure wins over invalid input.
    EXPECT_EQ(Detail("", "x"), Kop("200", "0", "x") + std::string(kLeegSlot));
}

// A database error while loading is no answer at all: the exception leaves the operation and
// the SOAP layer reports it as a fault.
TEST_P(DetailTest, DatabaseErrorLeavesTheOperation) {
    Db().Exec(BouwZaak());
    Db().Exec("DROP TABLE VWBOUWAVRCONTACTEN");
    EXPECT_THROW(Detail("123", "B"), db::DbError);
    // The applicant view is not read when the applicant is not published.
    test::ZetInstelling(Db(), kPublicatieSectie, "AanvragerPubliceren", "L", "F");
    EXPECT_NO_THROW(Detail("123", "B"));
}

INSTANTIATE_TEST_SUITE_P(Backends, DetailTest, ::testing::ValuesIn(test::AvailableBackends()),
                         test::BackendParamName);

}  // namespace
}  // namespace zr
