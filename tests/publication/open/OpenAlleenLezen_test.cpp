// The open view reads without writing, on every backend: every path answers without an error
// on a connection that refuses writes, no request writes a row (not even the version row the
// SOAP operations write), and the connection goes back to its pool able to write again.

#include <gtest/gtest.h>

#include <string>

#include "platform/db/DbError.h"
#include "publication/open/UOpenDienst.h"
#include "support/ZaakDbTest.h"

namespace zr::test {
namespace {

class OpenAlleenLezenTest : public ZaakDbTest {
  protected:
    // Every row of the settings table, in one text, to tell whether anything changed.
    std::string Instellingen() {
        db::Dataset& ds = Dm().TblTemp;
        ds.Open(
            "select DVSECTIE, DVITEM, DVSTRING, DDDATUM, DVINFO from TBINITIALISATIE order by "
            "DVSECTIE, DVITEM");
        std::string rijen;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            for (const char* kolom : {"DVSECTIE", "DVITEM", "DVSTRING", "DDDATUM", "DVINFO"})
                rijen += ds.FieldByName(kolom).AsString() + "|";
            rijen += "\n";
        }
        ds.Close();
        return rijen;
    }
};

TEST_P(OpenAlleenLezenTest, EveryPathAnswersAndNoRequestWritesARow) {
    Home();
    Instelling("Modules", "B");
    Insert("TBSOORTPLAN", {{"DNKEY", "1"}, {"DVIPMOMS", Q("Bouwen")}, {"DLPUBLICEREN", Q("T")}});
    Insert("VWBOUWVERGOBJSTRSP", {{"DNKEY", "1"},
                                  {"DVBOUWNR", Q("B-1")},
                                  {"DNSOORTPLAN", "1"},
                                  {"DDPUBLAANVRG", D("2024-03-05")}});
    const std::string voor = Instellingen();
    const struct {
        const char* pad;
        const char* query;
        int status;
    } gevallen[] = {
        {"/open/v1", "", 200},
        {"/open/v1/collections", "", 200},
        {"/open/v1/collections/publicaties", "", 200},
        {"/open/v1/collections/publicaties/items", "", 200},
        {"/open/v1/collections/publicaties/items", "datetime=2024-03-01/2024-03-31", 200},
        {"/open/v1/collections/publicaties/items/B-1", "", 200},
        {"/open/v1/collections/publicaties/items/B-2", "", 404},
        {"/open/v1/feed.atom", "", 200},
        {"/kaart", "", 200},
    };
    open::TOpenDienst dienst(kTestDll);
    for (const auto& geval : gevallen) {
        SCOPED_TRACE(std::string(geval.pad) + "?" + geval.query);
        const open::TOpenAntwoord antwoord =
            dienst.Behandel({"GET", geval.pad, geval.query, "", "http://test"});
        EXPECT_EQ(antwoord.status, geval.status) << antwoord.body;
    }
    EXPECT_EQ(Instellingen(), voor);
}

TEST_P(OpenAlleenLezenTest, TheConnectionRefusesWritesUntilTheDataModuleGoes) {
    const std::string schrijf =
        "insert into TBINITIALISATIE (DVSECTIE, DVITEM, DVSTRING) values ('X', 'Y', 'Z')";
    {
        TdmZaro lezer;
        ASSERT_TRUE(lezer.InitDatamodule(Database().Service()));
        lezer.AlleenLezen();
        if (GetParam() == Backend::Odbc) {
            // Over ODBC nothing is switched: the engines differ, a read-only user is the way.
            EXPECT_NO_THROW(lezer.Connection().Execute(schrijf));
            return;
        }
        EXPECT_THROW(lezer.Connection().Execute(schrijf), db::DbError);
    }
    // The connection went back to the pool switched back: the next call writes.
    TdmZaro schrijver;
    ASSERT_TRUE(schrijver.InitDatamodule(Database().Service()));
    EXPECT_NO_THROW(schrijver.Connection().Execute(schrijf));
}

ZR_DB_TEST_SUITE(OpenAlleenLezenTest);

}  // namespace
}  // namespace zr::test
