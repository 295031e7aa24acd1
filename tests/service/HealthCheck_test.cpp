/*
 * Drives THealthCheck with probes made up in each test, so no real database takes part. A check
 * runs its probe at most for a set time, keeps the result, and hands that same result to later
 * callers until it is forgotten. The tests count probe calls to tell a kept result from a new one,
 * and hold a probe back with a promise where a check must be caught while it is under way.
 * Counters and promises are declared before the check, so they are destroyed after it.
 */
#include "service/HealthCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace zr {
namespace {

using namespace std::chrono_literals;

// The first value is the time limit, as the expected text "within 50 ms" shows. The two of ten
// seconds far outlast a test, so an extra probe never comes from time merely passing.
const THealthCheck::Timing kQuick{50ms, 10s, 10s};

TEST(HealthCheck, ReusesAResultWhileItIsFreshAndAnswersJson) {
    struct Case {
        bool ok;
        const char* json;
    } const cases[] = {
        {true, "{\"status\":\"ok\",\"database\":\"ok\",\"milliseconds\":0}\n"},
        {false,
         "{\"status\":\"unavailable\",\"database\":\"no \\\"connection\\\"\","
         "\"milliseconds\":0}\n"},
    };
    // Each case gets a check and a counter of its own, so a result kept from the ok case cannot
    // answer the failing one. Both kinds of result have to be reused.
    for (const Case& c : cases) {
        int probes = 0;
        THealthCheck check(
            [&] {
                ++probes;
                return HealthStatus{c.ok, c.ok ? "" : "no \"connection\"", "", {}};
            },
            kQuick);
        const HealthStatus first = check.Check();
        const HealthStatus second = check.Check();
        EXPECT_EQ(first.ok, c.ok);
        EXPECT_EQ(probes, 1);
        EXPECT_EQ(second.reason, first.reason);
        // The duration is measured and differs per run, so a copy with zero is what gets compared.
        // The quotes in the reason must come out escaped in the JSON.
        HealthStatus shown = first;
        shown.took = 0ms;
        EXPECT_EQ(THealthCheck::Json(shown), c.json);
    }
}

TEST(HealthCheck, AProbeThatHangsFailsEveryCheckAfterTheTimeLimitAndNoSecondOneStarts) {
    std::promise<void> release;
    // Shared, because a second probe, if one were started, would have to wait on the same release
    // and still be counted.
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> probes{0};
    THealthCheck check(
        [&] {
            ++probes;
            released.wait();
            return HealthStatus{true, "", "", {}};
        },
        kQuick);
    // The caller that started the check is answered within the limit too, and so are those
    // that come while it hangs, concurrently and later.
    const auto start = std::chrono::steady_clock::now();
    // The async policy forces a thread per call. With the default policy the calls could be
    // deferred until get(), and would then run one after the other instead of together.
    auto first = std::async(std::launch::async, [&] { return check.Check(); });
    auto second = std::async(std::launch::async, [&] { return check.Check(); });
    for (auto* answer : {&first, &second}) {
        const HealthStatus waited = answer->get();
        EXPECT_FALSE(waited.ok);
        EXPECT_EQ(waited.reason, "the database did not answer within 50 ms");
    }
    // Generous against the 50 ms limit, so a busy machine passes, yet a check that waited for the
    // hanging probe would never get here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_FALSE(check.Check().ok);
    EXPECT_EQ(probes.load(), 1);

    release.set_value();
    // The late result is kept like any other: a slow answer counts as a failure.
    HealthStatus late = check.Check();
    // rfind(text, 0) == 0 means "starts with". The probe's thread needs a moment after the
    // release, and until its result is in, a check still gives the text of the hanging probe.
    while (late.reason.rfind("the database did not answer", 0) == 0) {
        std::this_thread::sleep_for(5ms);
        late = check.Check();
    }
    EXPECT_FALSE(late.ok);
    // Only the beginning is compared, since the measured time follows it. The probe itself said
    // ok, yet the status stays a failure because the limit had passed.
    EXPECT_EQ(late.reason.rfind("the database answered after ", 0), 0u) << late.reason;
    EXPECT_EQ(probes.load(), 1);
}

TEST(HealthCheck, OnlyTheFirstCheckToSeeAProbesResultTellsWhatItMetOfTheDatabase) {
    const TDatabaseVerslag failed{0, 1, false};
    // Time enough for the probe's thread to run, however busy the machine.
    THealthCheck check(
        [&] {
            return HealthStatus{false, "no answer", "", {}, failed};
        },
        THealthCheck::Timing{10s, 10s, 10s});
    const HealthStatus first = check.Check();
    EXPECT_EQ(first.database.opdrachtenMislukt, 1u);
    EXPECT_EQ(first.database.bereikbaar, false);
    // The kept result is given again but with an empty report, so a reader that adds up the
    // reports counts the failed command once, not once per check.
    const HealthStatus shared = check.Check();
    EXPECT_EQ(shared.database.opdrachtenMislukt, 0u);
    EXPECT_EQ(shared.database.bereikbaar, std::nullopt);

    // A probe that answered too late still reached the database: the check given up on knows
    // nothing yet, the first one after the probe's end tells it.
    THealthCheck slow(
        [] {
            // Longer than the 50 ms limit, so the first check gives up before the probe ends.
            std::this_thread::sleep_for(60ms);
            return HealthStatus{true, "", "", {}, {0, 0, true}};
        },
        kQuick);
    const HealthStatus givenUp = slow.Check();
    EXPECT_FALSE(givenUp.ok);
    EXPECT_EQ(givenUp.database.bereikbaar, std::nullopt);
    // The report comes with the first check that sees the late result, which is the one that ends
    // the loop. An extra Check() between the loop and the expectations would take the report and
    // leave bereikbaar empty.
    HealthStatus late = slow.Check();
    while (late.reason.rfind("the database did not answer", 0) == 0) {
        std::this_thread::sleep_for(5ms);
        late = slow.Check();
    }
    EXPECT_FALSE(late.ok);
    EXPECT_EQ(late.database.bereikbaar, true);
    EXPECT_EQ(slow.Check().database.bereikbaar, std::nullopt);
}

TEST(HealthCheck, AfterVergeetTheNextCheckAsksAgainAndACheckUnderWayIsNotKept) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> probes{0};
    THealthCheck check(
        [&] {
            // Only the third probe blocks; the first two answer at once and the fourth finds the
            // promise already fulfilled.
            if (++probes == 3) released.wait();
            return HealthStatus{true, "", "", {}};
        },
        kQuick);
    check.Check();
    check.Check();
    EXPECT_EQ(probes.load(), 1);
    check.Vergeet();
    check.Check();
    EXPECT_EQ(probes.load(), 2);

    check.Vergeet();
    auto underWay = std::async(std::launch::async, [&] { return check.Check(); });
    while (probes.load() < 3) std::this_thread::yield();
    check.Vergeet();  // a reload while the database of the configuration before is asked
    // Released only after Vergeet, so the third result arrives when it has already been forgotten.
    // What that check answers is left open, as it may or may not exceed 50 ms; the fourth probe
    // below proves the result was not kept.
    release.set_value();
    underWay.get();
    check.Check();
    EXPECT_EQ(probes.load(), 4);
}

TEST(HealthCheck, AProbeThatThrowsIsAFailure) {
    // The return type is spelled out because a lambda that only throws would be deduced to return
    // void. The exception's text ends up in detail, while reason holds a fixed sentence.
    THealthCheck check([]() -> HealthStatus { throw std::runtime_error("driver gone"); }, kQuick);
    const HealthStatus status = check.Check();
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.reason, "the check failed");
    EXPECT_EQ(status.detail, "driver gone");
}

}  // namespace
}  // namespace zr
