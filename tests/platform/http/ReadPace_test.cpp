/*
 * Drives a pace meter with made-up points in time and checks when it calls a client too slow.
 * Steps from a table are replayed in order on a fresh meter: waiting begins or ends, bytes go out,
 * or a verdict is compared with the expected one. Nothing reads a real clock or sleeps, so windows
 * of many seconds pass at once.
 */
#include "platform/http/ReadPace.h"

#include <gtest/gtest.h>

#include <vector>

namespace zr::http {
namespace {

using namespace std::chrono_literals;
using Clock = ReadPace::Clock;

// 1,000 bytes a second over windows of 10 s.
TEST(ReadPace, CountsOnlyTheTimeTheClientHadBytesWaiting) {
    struct Step {
        Clock::duration at;  // from the start
        enum { Begin, End, Sent, Check } what;
        std::size_t bytes = 0;
        bool tooSlow = false;  // for Check
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // At 1,000 bytes a second a full 10 s window asks for 10,000 bytes: 6,000 + 4,000 just passes
    // and 9,999 fails. The pause from 5 s to 60 s counts for nothing, leaving 5 + 5 s of waiting
    // for 10,000 bytes. The 20,000 bytes of a first window leave no credit for the 9,999 of the
    // second.
    const Case cases[] = {
        {"fast enough",
         {{0s, Step::Begin}, {5s, Step::Sent, 6000}, {10s, Step::Sent, 4000}, {10s, Step::Check}}},
        {"too slow", {{0s, Step::Begin}, {9s, Step::Sent, 9999}, {10s, Step::Check, 0, true}}},
        {"a stall", {{0s, Step::Begin}, {10s, Step::Check, 0, true}}},
        {"the service's own pauses are not the client's",
         {{0s, Step::Begin},
          {5s, Step::Sent, 5000},
          {5s, Step::End},
          {60s, Step::Begin},
          {65s, Step::Sent, 5000},
          {65s, Step::Check}}},
        {"a window that passed starts the next afresh",
         {{0s, Step::Begin},
          {10s, Step::Sent, 20000},
          {10s, Step::Check},
          {19s, Step::Sent, 9999},
          {20s, Step::Check, 0, true}}},
        {"before its window is full nothing is judged", {{0s, Step::Begin}, {9s, Step::Check}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadPace pace(1000, 10s);
        const Clock::time_point start{};
        for (const Step& step : c.steps) {
            const Clock::time_point now = start + step.at;
            switch (step.what) {
                case Step::Begin:
                    pace.Begin(now);
                    break;
                case Step::End:
                    pace.End(now);
                    break;
                case Step::Sent:
                    pace.Sent(step.bytes);
                    break;
                case Step::Check:
                    EXPECT_EQ(pace.TooSlow(now), step.tooSlow)
                        << "at "
                        << std::chrono::duration_cast<std::chrono::seconds>(step.at).count()
                        << " s";
                    break;
            }
        }
    }
}

TEST(ReadPace, TheWindowEndsAfterItsTimeOfWaitingForTheClient) {
    ReadPace pace(1000, 10s);
    const Clock::time_point start{};
    pace.Begin(start);
    EXPECT_EQ(pace.WindowEnd(start + 4s), start + 10s);
    pace.End(start + 4s);
    pace.Begin(start + 100s);
    // Four of the ten seconds were used up before the pause, so six remain when waiting begins
    // again: 100 + 6 = 106.
    EXPECT_EQ(pace.WindowEnd(start + 100s), start + 106s);
}

}  // namespace
}  // namespace zr::http
