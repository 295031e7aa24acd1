#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/http/MetricsProcess.h"

namespace zr::http {

// What one finished request came to.
struct CallRecord {
    int status = 0;
    std::string interface;       // "soap", "open", or empty for the other requests
    std::string operation;       // the operation the library reported; empty for none
    std::string processingCode;  // empty when the call reported none (a fault)
    bool databaseError = false;  // a database error ended the call
    std::uint64_t logonErrors = 0;
    std::uint64_t statementErrors = 0;
    std::optional<bool> databaseUp;  // whether its last logon or health query reached the database
    std::chrono::steady_clock::duration duration{};
};

// The server's state at the moment of a scrape.
struct ServerGauges {
    std::size_t openConnections = 0;
    std::size_t queuedRequests = 0;
    std::size_t runningRequests = 0;
    std::size_t requestThreads = 0;
    std::size_t queueBound = 0;
    std::uint64_t busyAnswers = 0;
    std::size_t spoolMemory = 0;  // unsent bytes of streamed answers in memory
    std::size_t spoolFile = 0;    // and in spool files
    ProcessFigures process;
};

// The counters behind GET /metrics, in the Prometheus text format. Thread-safe. The label sets
// come from the libraries' reports; past kMaxLabelSets distinct ones in a family, further ones
// count under "other", so that no library can make the set grow without bound.
class Metrics {
  public:
    static constexpr std::size_t kMaxLabelSets = 64;
    static constexpr std::array<double, 12> kBuckets = {0.005, 0.01, 0.025, 0.05, 0.1, 0.25,
                                                        0.5,   1,    2.5,   5,    10,  30};

    void Started();
    void Finished(const CallRecord& call);

    // The exposition text: the counters, then gauges, then the process's figures.
    std::string Render(const ServerGauges& gauges) const;

  private:
    struct Histogram {
        std::array<std::uint64_t, kBuckets.size()> buckets{};  // not cumulative
        std::uint64_t count = 0;
        double sum = 0;
        void Add(double seconds);
    };
    using Labels = std::pair<std::string, std::string>;

    mutable std::mutex mutex_;
    std::size_t inProgress_ = 0;
    std::uint64_t logonErrors_ = 0;
    std::uint64_t statementErrors_ = 0;
    std::optional<bool> databaseUp_;                  // as the last call that tried found it
    std::map<Labels, std::uint64_t> calls_;           // SOAP: operation, code
    std::map<std::string, Histogram> durations_;      // SOAP, by operation
    std::map<Labels, std::uint64_t> openRequests_;    // open view: operation, HTTP status
    std::map<std::string, Histogram> openDurations_;  // open view, by operation
    std::map<int, std::uint64_t> responses_;          // by HTTP status
};

}  // namespace zr::http
