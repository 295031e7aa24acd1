#include "publication/model/UProcedureStappen.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "support/ZaakDbTest.h"

namespace zr::test {
namespace {

class ProcedureStappenTest : public ZaakDbTest {
  protected:
    void SetUp() override {
        ZaakDbTest::SetUp();
        if (HasFatalFailure()) return;
        // Case 1: open steps, the earliest deadline names 12. Case 2: the earliest open step
        // names none, so the handled step with the highest sequence number counts (22). Case
        // 3: an open step not in use and one with a condition, a handled step naming none
        // above one naming 31. Case 4: no steps.
        Exec(
            "INSERT INTO TBTERMIJNBEWSTAPPEN (DNKEYBOUWVERGUNNINGEN, DNKEYORGPROCEDURE, "
            "DNVOLGNR, DDDEADLINE, DDAFGEHANDELD, DLINGEBRUIK, DVVOORWAARDEJN) VALUES "
            "(1, 11, 1, '2024-05-01', NULL, 'T', 'N'), "
            "(1, 12, 2, '2024-04-01', NULL, 'T', 'N'), "
            "(2, NULL, 1, '2024-04-01', NULL, 'T', 'N'), "
            "(2, 21, 1, NULL, '2024-01-01', NULL, NULL), "
            "(2, 22, 3, NULL, '2024-01-02', NULL, NULL), "
            "(3, 30, 1, '2024-04-01', NULL, 'F', 'N'), "
            "(3, 30, 1, '2024-04-01', NULL, 'T', 'J'), "
            "(3, NULL, 2, NULL, '2024-01-01', NULL, NULL), "
            "(3, 31, 1, NULL, '2024-01-02', NULL, NULL)");
    }
};

TEST_P(ProcedureStappenTest, CurrentAndPublishedStepsOfSeveralCasesAtOnce) {
    TProcedureStappen stappen;
    stappen.LeesHuidig(Dm().TblTemp, "DNKEYBOUWVERGUNNINGEN", {4, 1, 2, 3, 1});
    stappen.LeesGepubliceerd(Dm().TblTemp, "DNKEYBOUWVERGUNNINGEN", {11, 21, 40});
    EXPECT_FALSE(Dm().TblTemp.Active());
    struct Geval {
        long long sleutel;
        long long huidig;
        bool gepubliceerd;
        std::optional<long long> procedure;
    };
    const Geval gevallen[] = {
        {1, 12, true, 11},  // the first published step by key, whichever is current
        {2, 22, true, 21},           {3, 0, false, std::nullopt},
        {4, 0, false, std::nullopt}, {5, 0, false, std::nullopt},  // not read: nothing known
    };
    for (const Geval& geval : gevallen) {
        SCOPED_TRACE(geval.sleutel);
        EXPECT_EQ(stappen.Huidig(geval.sleutel), geval.huidig);
        std::optional<long long> procedure = 99;
        EXPECT_EQ(stappen.Gepubliceerd(geval.sleutel, procedure), geval.gepubliceerd);
        EXPECT_EQ(procedure, geval.procedure);
    }
}

// A statement that fails fails where the single case's statement would have: the current
// procedure's as "no step", the published step's when a case asks for it.
TEST_P(ProcedureStappenTest, FailingStatementsFailWhereOneCaseWould) {
    TProcedureStappen geenKolom;
    geenKolom.LeesHuidig(Dm().TblTemp, "GEENKOLOM", {1, 2});
    EXPECT_EQ(geenKolom.Huidig(1), 0);
    EXPECT_FALSE(Dm().TblTemp.Active());

    TProcedureStappen stappen;
    stappen.LeesHuidig(Dm().TblTemp, "DNKEYBOUWVERGUNNINGEN", {1, 3});
    db::Dataset zonderVerbinding("TblLos");
    EXPECT_NO_THROW(stappen.LeesGepubliceerd(zonderVerbinding, "DNKEYBOUWVERGUNNINGEN", {11}));
    EXPECT_EQ(stappen.Huidig(1), 12);
    std::optional<long long> procedure;
    EXPECT_THROW(stappen.Gepubliceerd(1, procedure), db::DbError);
}

ZR_DB_TEST_SUITE(ProcedureStappenTest);

}  // namespace
}  // namespace zr::test
