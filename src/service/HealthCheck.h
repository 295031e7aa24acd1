#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "data/DatabaseVerslag.h"

namespace zr {

// What a check found. reason is fit for the public (no host names, no driver texts); detail,
// for the log, says more.
struct HealthStatus {
    bool ok = false;
    std::string reason;
    std::string detail;
    std::chrono::milliseconds took{0};
    // What the probe met of the database, in the answer of the check that ran it only: a result
    // shared with later checks reports nothing again.
    TDatabaseVerslag database{};
};

// The answer to GET /health, shared by all requests. One database check runs at a time, on a
// thread of its own, so that no request waits for a database that does not answer: every
// caller waits for the result at most until the check has run for answerWithin. A result is
// reused for
// keepOk (keepFailure after a failure, so that a database that is down is not asked to connect
// every second), so a load balancer polling every second costs one trivial query a second.
class THealthCheck {
  public:
    struct Timing {
        std::chrono::milliseconds answerWithin{2000};
        std::chrono::milliseconds keepOk{1000};
        std::chrono::milliseconds keepFailure{5000};
    };
    // Asks the database; may block. ok and reason as in HealthStatus; took is filled in here.
    using Probe = std::function<HealthStatus()>;

    explicit THealthCheck(Probe probe, Timing timing);
    explicit THealthCheck(Probe probe) : THealthCheck(std::move(probe), Timing{}) {}
    THealthCheck(const THealthCheck&) = delete;
    THealthCheck& operator=(const THealthCheck&) = delete;
    // Waits for a check still running (the probe's own time limits bound it): the prober
    // thread, the last member, stops and joins first.
    ~THealthCheck() = default;

    // Thread-safe; never throws for the probe's failures. A probe slower than answerWithin
    // counts as a failure.
    HealthStatus Check();
    // Lets the next check ask the database instead of answering the kept result, and keeps no
    // result of a check under way (it may have asked the database of a configuration before).
    void Vergeet();

    // The JSON body of an answer: {"status":"ok",...}.
    static std::string Json(const HealthStatus& status);

  private:
    // Runs the probe asked for at `start`: its time counts from there, as the callers' wait does.
    HealthStatus Run(std::chrono::steady_clock::time_point start);
    void LogChange(const HealthStatus& status);
    void Probing(const std::stop_token& stop);

    const Probe probe_;
    const Timing timing_;
    std::mutex mutex_;
    std::condition_variable_any done_;
    std::condition_variable_any wanted_;
    bool running_ = false;
    std::chrono::steady_clock::time_point runningSince_{};
    std::optional<HealthStatus> last_;
    std::chrono::steady_clock::time_point lastAt_{};
    std::uint64_t vergeten_ = 0;  // counts Vergeet calls
    // What the last finished probe met of the database, until one check has reported it.
    TDatabaseVerslag unreported_{};
    std::jthread prober_;  // last member: stopped before the rest is destroyed
};

// The probe of this library's database: the service KOLT.INI configures for dllNaam, one kept
// connection (made again after a failure) and a query that every engine answers at once. Its
// logon and query are bounded by the service's ConnectTimeout and StatementTimeout, each at
// most kProbeLimit, so that a check ends soon after its answer was given up on.
inline constexpr std::chrono::seconds kProbeLimit{2};
THealthCheck::Probe DatabaseProbe(std::string dllNaam);

}  // namespace zr
