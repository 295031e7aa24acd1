#include "infrastructure/SchrijfGeheugen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

namespace zr {
namespace {

using Recht = SchrijfGeheugen::Recht;
using Uitkomst = SchrijfGeheugen::Uitkomst;

struct NepKlok {
    SchrijfGeheugen::Klok::time_point nu{};
    std::function<SchrijfGeheugen::Klok::time_point()> Functie() {
        return [this] { return nu; };
    }
};

// Until the database has answered, one call tries and the others skip the write; once it took
// a write, every call writes.
TEST(SchrijfGeheugen, OneCallTriesUntilTheDatabaseTookAWrite) {
    NepKlok klok;
    SchrijfGeheugen geheugen(klok.Functie());
    EXPECT_EQ(geheugen.BeginPoging(), Recht::Proef);
    EXPECT_EQ(geheugen.BeginPoging(), Recht::Geen);
    geheugen.EindePoging(Recht::Proef, Uitkomst::Geschreven);
    EXPECT_EQ(geheugen.BeginPoging(), Recht::Schrijven);
    EXPECT_EQ(geheugen.BeginPoging(), Recht::Schrijven);
    geheugen.EindePoging(Recht::Schrijven, Uitkomst::Geschreven);
    geheugen.EindePoging(Recht::Schrijven, Uitkomst::Geschreven);
    EXPECT_EQ(geheugen.BeginPoging(), Recht::Schrijven);
}

TEST(SchrijfGeheugen, ARefusalPausesEveryCallForAMinuteThenOneTries) {
    NepKlok klok;
    SchrijfGeheugen geheugen(klok.Functie());
    ASSERT_EQ(geheugen.BeginPoging(), Recht::Proef);
    geheugen.EindePoging(Recht::Proef, Uitkomst::Geweigerd);
    klok.nu += SchrijfGeheugen::kPauze - std::chrono::seconds(1);
    EXPECT_EQ(geheugen.BeginPoging(), Recht::Geen);
    klok.nu += std::chrono::seconds(1);
    EXPECT_EQ(geheugen.BeginPoging(), Recht::Proef);
    EXPECT_EQ(geheugen.BeginPoging(), Recht::Geen);
    geheugen.EindePoging(Recht::Proef, Uitkomst::Geweigerd);
    EXPECT_EQ(geheugen.BeginPoging(), Recht::Geen);
}

// A primary that becomes a standby: the writers already under way are refused, and from then on
// the refusal holds as on a standby from the start.
TEST(SchrijfGeheugen, ADatabaseThatTookWritesAndThenRefusesPauses) {
    NepKlok klok;
    SchrijfGeheugen geheugen(klok.Functie());
    ASSERT_EQ(geheugen.BeginPoging(), Recht::Proef);
    geheugen.EindePoging(Recht::Proef, Uitkomst::Geschreven);
    ASSERT_EQ(geheugen.BeginPoging(), Recht::Schrijven);
    ASSERT_EQ(geheugen.BeginPoging(), Recht::Schrijven);
    geheugen.EindePoging(Recht::Schrijven, Uitkomst::Geweigerd);
    EXPECT_EQ(geheugen.BeginPoging(), Recht::Geen);
    // The other writer's answer came before the refusal reached the database; it changes nothing.
    geheugen.EindePoging(Recht::Schrijven, Uitkomst::Geschreven);
    EXPECT_EQ(geheugen.BeginPoging(), Recht::Geen);
    klok.nu += SchrijfGeheugen::kPauze;
    EXPECT_EQ(geheugen.BeginPoging(), Recht::Proef);
}

// A try that learnt nothing (the row was left to the call inserting it) hands the try on.
TEST(SchrijfGeheugen, ATryThatLearntNothingLetsTheNextCallTry) {
    SchrijfGeheugen geheugen;
    ASSERT_EQ(geheugen.BeginPoging(), Recht::Proef);
    geheugen.EindePoging(Recht::Proef, Uitkomst::Overgelaten);
    EXPECT_EQ(geheugen.BeginPoging(), Recht::Proef);
}

TEST(SchrijfGeheugen, CallsStartingTogetherMakeOneTry) {
    constexpr int kDraden = 16;
    SchrijfGeheugen geheugen;
    std::atomic<int> proeven{0};
    std::latch start(kDraden);
    std::latch geteld(kDraden);
    {
        std::vector<std::jthread> draden;
        for (int i = 0; i < kDraden; ++i) {
            draden.emplace_back([&] {
                start.arrive_and_wait();
                const Recht recht = geheugen.BeginPoging();
                if (recht != Recht::Geen) ++proeven;
                // Every call asks before the try reports, as when the database is slow to refuse.
                geteld.arrive_and_wait();
                if (recht != Recht::Geen) geheugen.EindePoging(recht, Uitkomst::Geweigerd);
            });
        }
    }
    EXPECT_EQ(proeven.load(), 1);
}

TEST(SchrijfGeheugen, OneMemoryPerDatabaseKeptWhileAConfigurationNamesIt) {
    const auto a = SchrijfGeheugenVoor("test-a");
    EXPECT_EQ(SchrijfGeheugenVoor("test-a"), a);
    const auto b = SchrijfGeheugenVoor("test-b");
    EXPECT_NE(b, a);
    ASSERT_EQ(a->BeginPoging(), Recht::Proef);
    a->EindePoging(Recht::Proef, Uitkomst::Geweigerd);
    EXPECT_EQ(SchrijfGeheugenVoor("test-a")->BeginPoging(), Recht::Geen);
}

}  // namespace
}  // namespace zr
