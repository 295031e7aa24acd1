#include "infrastructure/AanmeldGeheugen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace zr {
namespace {

using Vorm = AanmeldGeheugen::Vorm;
using Uitkomst = AanmeldGeheugen::Uitkomst;

// A database that accepts one form of the user name (or none), refusing the other as a login or
// failing every attempt as a server that is down; it records the forms tried.
struct NepDatabase {
    std::optional<Vorm> aanvaardt;
    bool onbereikbaar = false;
    std::vector<Vorm> pogingen;
    Uitkomst operator()(Vorm vorm) {
        pogingen.push_back(vorm);
        if (onbereikbaar) return Uitkomst::Mislukt;
        return aanvaardt == vorm ? Uitkomst::Gelukt : Uitkomst::Geweigerd;
    }
};

struct NepKlok {
    AanmeldGeheugen::Klok::time_point nu{};
    std::function<AanmeldGeheugen::Klok::time_point()> Functie() {
        return [this] { return nu; };
    }
};

TEST(AanmeldGeheugen, UsesOnlyTheFormThatLoggedOn) {
    for (const Vorm goed : {Vorm::AlsGeschreven, Vorm::Ontcijferd}) {
        NepDatabase db{goed, false, {}};
        AanmeldGeheugen geheugen;
        for (int call = 0; call < 3; ++call) {
            EXPECT_EQ(geheugen.Aanmelden(std::ref(db)), goed);
        }
        // As written is tried once first; after that only the form that worked.
        std::vector<Vorm> verwacht;
        if (goed == Vorm::Ontcijferd) verwacht.push_back(Vorm::AlsGeschreven);
        verwacht.insert(verwacht.end(), 3, goed);
        EXPECT_EQ(db.pogingen, verwacht);
    }
}

TEST(AanmeldGeheugen, BothFormsRefusedPauseEveryAttemptForAMinute) {
    NepKlok klok;
    NepDatabase db;
    AanmeldGeheugen geheugen(klok.Functie());
    EXPECT_EQ(geheugen.Aanmelden(std::ref(db)), std::nullopt);
    EXPECT_EQ(db.pogingen.size(), 2u);
    EXPECT_TRUE(geheugen.InPauze());
    klok.nu += std::chrono::seconds(59);
    EXPECT_EQ(geheugen.Aanmelden(std::ref(db)), std::nullopt);
    EXPECT_EQ(db.pogingen.size(), 2u);
    // After the pause the forms are tried again; the password may have been put right.
    klok.nu += std::chrono::seconds(1);
    db.aanvaardt = Vorm::Ontcijferd;
    EXPECT_EQ(geheugen.Aanmelden(std::ref(db)), Vorm::Ontcijferd);
    EXPECT_EQ(db.pogingen.size(), 4u);
    EXPECT_FALSE(geheugen.InPauze());
}

TEST(AanmeldGeheugen, AKnownFormThatIsRefusedPausesToo) {
    NepKlok klok;
    NepDatabase db{Vorm::Ontcijferd, false, {}};
    AanmeldGeheugen geheugen(klok.Functie());
    ASSERT_EQ(geheugen.Aanmelden(std::ref(db)), Vorm::Ontcijferd);
    db.aanvaardt.reset();  // the password was changed in the database
    EXPECT_EQ(geheugen.Aanmelden(std::ref(db)), std::nullopt);
    EXPECT_EQ(geheugen.Aanmelden(std::ref(db)), std::nullopt);
    EXPECT_EQ(db.pogingen.size(), 3u);
}

TEST(AanmeldGeheugen, AServerThatIsDownIsNoReasonToPause) {
    NepDatabase db;
    db.onbereikbaar = true;
    AanmeldGeheugen geheugen;
    EXPECT_EQ(geheugen.Aanmelden(std::ref(db)), std::nullopt);
    EXPECT_EQ(geheugen.Aanmelden(std::ref(db)), std::nullopt);
    EXPECT_FALSE(geheugen.InPauze());
    EXPECT_EQ(db.pogingen.size(), 4u);
}

TEST(AanmeldGeheugen, CallsArrivingTogetherFailAtMostOnce) {
    std::mutex lock;
    int geweigerd = 0;
    AanmeldGeheugen geheugen;
    const AanmeldGeheugen::Poging poging = [&](Vorm vorm) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (vorm == Vorm::Ontcijferd) return Uitkomst::Gelukt;
        const std::lock_guard guard(lock);
        ++geweigerd;
        return Uitkomst::Geweigerd;
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) {
        threads.emplace_back([&] { EXPECT_EQ(geheugen.Aanmelden(poging), Vorm::Ontcijferd); });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(geweigerd, 1);
}

// A server that takes its time to fail (a logon that runs out of time) is waited for once by
// calls arriving together, not once per call one after the other.
TEST(AanmeldGeheugen, CallsWaitingForASearchThatFailedFailAtOnce) {
    std::atomic<int> pogingen{0};
    AanmeldGeheugen geheugen;
    const AanmeldGeheugen::Poging poging = [&](Vorm) {
        ++pogingen;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return Uitkomst::Mislukt;
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] { EXPECT_EQ(geheugen.Aanmelden(poging), std::nullopt); });
    }
    for (std::thread& t : threads) t.join();
    // One search tries both forms; a thread that came only after it ended may search again.
    EXPECT_LE(pogingen.load(), 4);
    EXPECT_FALSE(geheugen.InPauze());
    const int eerder = pogingen.load();
    EXPECT_EQ(geheugen.Aanmelden(poging), std::nullopt);
    EXPECT_EQ(pogingen.load(), eerder + 2) << "a later call tries again";
}

}  // namespace
}  // namespace zr
