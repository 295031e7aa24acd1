// The publication model's check sequences answer a call state (processing code and why) on
// every backend, and write nothing into any answer: the same state for the SOAP worker and the
// open view.

#include "publication/model/UPublicatieAanroep.h"

#include <gtest/gtest.h>

#include <string>

#include "publication/model/UAanroepOpzet.h"
#include "publication/model/UDetailGegevens.h"
#include "support/ZaakDbTest.h"

namespace zr::test {
namespace {

class PublicatieAanroepTest : public ZaakDbTest {
  protected:
    // A call set up on this database, as the open view sets one up.
    TAanroepOpzet Opzet() {
        Home();
        return ZetAanroepOp(kTestDll, "test");
    }
};

TEST_P(PublicatieAanroepTest, ListChecksAnswerTheirState) {
    ZetInstelling(Database(), kPublicatieSectie, "DatumOndergrens", "D", "2009-01-01");
    const struct {
        const char* modules;  // nullptr: no row
        const char* vanaf;
        int code;
        const char* melding;
    } gevallen[] = {
        {"B", "2009-01-01", 0, ""},
        {"B", "2009-1-1", 300, "Foute invoer : 2009-1-1"},
        {"B", "2008-12-31", 711, "Ondergrens opgevraagde periode: 01-01-2009"},
        {"B,O", "2009-01-01", 701, "the setting Modules holds ,"},
        {nullptr, "2009-01-01", 701, "the setting Modules is empty"},
    };
    for (const auto& geval : gevallen) {
        SCOPED_TRACE(std::string(geval.modules ? geval.modules : "-") + " " + geval.vanaf);
        Exec("delete from TBINITIALISATIE where DVITEM = 'Modules'");
        if (geval.modules) Instelling("Modules", geval.modules);
        TAanroepOpzet opzet = Opzet();
        TPublicatieAanroep aanroep(opzet.datamodule.get(), opzet.fout, "test");
        const TAanroepStatus status = aanroep.ControleerLijst(geval.vanaf, "2009-01-31");
        EXPECT_EQ(status.verwerkingscode, geval.code);
        EXPECT_EQ(status.melding, geval.melding);
        EXPECT_EQ(status.Gelukt(), geval.code == 0);
        if (status.Gelukt()) {
            EXPECT_EQ(aanroep.Modules(), geval.modules);
        }
    }
}

TEST_P(PublicatieAanroepTest, AFailingCheckQueryKeeps999AndASetUpFailureItsCode) {
    TAanroepOpzet opzet = Opzet();
    // The settings table gone: the input check's query fails before any status is set.
    Exec("drop table TBINITIALISATIE");
    TPublicatieAanroep aanroep(opzet.datamodule.get(), opzet.fout, "test");
    const TAanroepStatus status = aanroep.ControleerDetail("1", "B");
    EXPECT_EQ(status.verwerkingscode, 999);
    EXPECT_FALSE(status.melding.empty());

    TPublicatieAanroep zonder(nullptr, kFoutDatabase, "test");
    EXPECT_EQ(zonder.ControleerDienst().verwerkingscode, 200);
    EXPECT_EQ(zonder.ControleerLijst("2009-01-01", "2009-01-31").verwerkingscode, 200);
    EXPECT_FALSE(zonder.Opgezet());
}

TEST_P(PublicatieAanroepTest, ACaseThatIsNotThereIs700) {
    TAanroepOpzet opzet = Opzet();
    TPublicatieAanroep aanroep(opzet.datamodule.get(), opzet.fout, "test");
    ASSERT_TRUE(aanroep.ControleerDetail("5", "B").Gelukt());
    EXPECT_EQ(aanroep.Zaak('B', 5), nullptr);
    EXPECT_EQ(aanroep.Status().verwerkingscode, 700);
    // Beyond a 32-bit key no case is looked up.
    TPublicatieAanroep ander(opzet.datamodule.get(), opzet.fout, "test");
    EXPECT_EQ(ander.Zaak('B', 1LL << 40), nullptr);
    EXPECT_EQ(ander.Status().verwerkingscode, 700);
}

ZR_DB_TEST_SUITE(PublicatieAanroepTest);

}  // namespace
}  // namespace zr::test
