/*
 * Counts the calls of the service libraries and writes the totals in the Prometheus text format.
 * Started and Finished bracket a call: the first raises the in-progress figure, the second lowers
 * it and files the CallRecord under its status, database errors and operation. Render writes those
 * maps and counters, with the gauges its caller passes in, as metric families. All three take the
 * same mutex, so a text shows a finished call completely or not at all. Slot and the status check
 * in Finished bound the number of label sets, whatever names the calls bring.
 */
#include "platform/http/Metrics.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <string_view>

#include "Version.h"

namespace zr::http {

namespace {

// A label value with \, " and line breaks escaped as the text format requires.
std::string LabelValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        // The value a"b leaves as a\"b; unescaped, the quote would end the label early and spoil
        // the sample line.
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            // A raw line break would split the sample over two lines, so a backslash and the
            // letter n stand for it.
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

// Gives the shortest text that reads back as the same double, with a decimal point whatever the
// locale: 0.25 gives 0.25, 3 gives 3 and 100000 gives 1e+05, which the format accepts too. The 32
// characters hold every double in this form, so the error code of to_chars is not looked at.
std::string Number(double value) {
    std::array<char, 32> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return std::string(text.data(), end);
}

// Belongs once before the samples of a family. The help text goes out unescaped, so it must hold
// no line break or backslash.
void Family(std::string& out, std::string_view name, std::string_view type, std::string_view help) {
    out.append("# HELP ").append(name).append(" ").append(help).append("\n");
    out.append("# TYPE ").append(name).append(" ").append(type).append("\n");
}

// The labels come joined and already escaped, such as kind="logon"; empty ones leave out the
// braces as well.
void Sample(std::string& out, std::string_view name, std::string_view labels, double value) {
    out.append(name);
    if (!labels.empty()) out.append("{").append(labels).append("}");
    out.append(" ").append(Number(value)).append("\n");
}

// A family of one sample; none when the value is unknown.
void Single(std::string& out, std::string_view name, std::string_view type, std::string_view help,
            std::optional<double> value) {
    // Only a missing value drops the family; a value of 0 is still written.
    if (!value) return;
    Family(out, name, type, help);
    Sample(out, name, "", *value);
}

// The slot of `key` in a family, or of `overflow` once the family holds kMaxLabelSets others.
template <typename Map>
typename Map::mapped_type& Slot(Map& map, typename Map::key_type key,
                                typename Map::key_type overflow) {
    // A key already present keeps its slot when the map is full; only new ones move to the
    // overflow key. That key may itself be the one entry above kMaxLabelSets, so the map stops
    // growing there.
    if (map.count(key) == 0 && map.size() >= Metrics::kMaxLabelSets) key = std::move(overflow);
    return map[key];
}

// A counter family labelled by two names, such as operation and code.
void CounterFamily(std::string& out, std::string_view name, std::string_view help,
                   std::string_view first, std::string_view second,
                   const std::map<std::pair<std::string, std::string>, std::uint64_t>& counts) {
    Family(out, name, "counter", help);
    for (const auto& [key, count] : counts) {
        Sample(out, name,
               std::string(first) + "=\"" + LabelValue(key.first) + "\"," + std::string(second) +
                   "=\"" + LabelValue(key.second) + "\"",
               static_cast<double>(count));
    }
}

// The stored buckets each count their own range, while the format wants running totals: stored
// counts of 2, 3 and 0 go out as 2, 5 and 5.
template <typename Histograms>
void HistogramFamily(std::string& out, std::string_view name, std::string_view help,
                     const Histograms& histograms) {
    Family(out, name, "histogram", help);
    const std::string bucket = std::string(name) + "_bucket";
    for (const auto& [operation, histogram] : histograms) {
        const std::string label = "operation=\"" + LabelValue(operation) + "\"";
        std::uint64_t cumulative = 0;
        for (std::size_t i = 0; i < Metrics::kBuckets.size(); ++i) {
            cumulative += histogram.buckets[i];
            Sample(out, bucket, label + ",le=\"" + Number(Metrics::kBuckets[i]) + "\"",
                   static_cast<double>(cumulative));
        }
        // Takes the full count rather than the running total, because calls slower than the last
        // bound are in no bucket.
        Sample(out, bucket, label + ",le=\"+Inf\"", static_cast<double>(histogram.count));
        Sample(out, std::string(name) + "_sum", label, histogram.sum);
        Sample(out, std::string(name) + "_count", label, static_cast<double>(histogram.count));
    }
}

// These families carry the customary Prometheus process names, without the server's prefix. A
// figure without a value leaves out its own family and no other.
void ProcessFamilies(std::string& out, const ProcessFigures& process) {
    Single(out, "process_cpu_seconds_total", "counter",
           "Total user and system CPU time spent in seconds.", process.cpuSeconds);
    Single(out, "process_open_fds", "gauge", "Number of open file descriptors.", process.openFds);
    Single(out, "process_max_fds", "gauge", "Maximum number of open file descriptors.",
           process.maxFds);
    Single(out, "process_virtual_memory_bytes", "gauge", "Virtual memory size in bytes.",
           process.virtualBytes);
    Single(out, "process_resident_memory_bytes", "gauge", "Resident memory size in bytes.",
           process.residentBytes);
    Single(out, "process_start_time_seconds", "gauge",
           "Start time of the process since unix epoch in seconds.", process.startTimeSeconds);
}

}  // namespace

// Finds the first bound not below the duration, which needs kBuckets in ascending order. With
// bounds 0.1 and 0.5, a call of 0.1 falls in the first bucket and one of 0.2 in the second; one of
// 0.7 only adds to count and sum.
void Metrics::Histogram::Add(double seconds) {
    const auto bucket = std::lower_bound(kBuckets.begin(), kBuckets.end(), seconds);
    if (bucket != kBuckets.end()) ++buckets[static_cast<std::size_t>(bucket - kBuckets.begin())];
    ++count;
    sum += seconds;
}

// Each call needs one matching Finished, or the in-progress figure stays too high.
void Metrics::Started() {
    const std::lock_guard lock(mutex_);
    ++inProgress_;
}

void Metrics::Finished(const CallRecord& call) {
    const double seconds = std::chrono::duration<double>(call.duration).count();
    // A library that reports no statement count still says when a database error ended the call.
    const std::uint64_t statementErrors =
        call.statementErrors == 0 && call.databaseError ? 1 : call.statementErrors;
    const std::lock_guard lock(mutex_);
    // A Finished without its Started leaves the figure at zero instead of taking it below.
    if (inProgress_ > 0) --inProgress_;
    // Unlike Slot, this has no overflow entry: a new status past the bound is not counted, so the
    // statuses may add up to less than the calls finished.
    if (responses_.count(call.status) != 0 || responses_.size() < kMaxLabelSets) {
        ++responses_[call.status];
    }
    logonErrors_ += call.logonErrors;
    // With databaseError set, a reported count of 0 arrives here as 1 and a count of 3 stays 3, so
    // the same error is not counted twice.
    statementErrors_ += statementErrors;
    // A call that tried no logon carries no value and leaves the last known state standing.
    if (call.databaseUp) databaseUp_ = call.databaseUp;

    // Open-data calls go to their own two maps and return here, so they never mix with the SOAP
    // families below.
    if (call.interface == "open") {
        const std::string operation = call.operation.empty() ? "none" : call.operation;
        ++Slot(openRequests_, {operation, std::to_string(call.status)}, {"other", "other"});
        Slot(openDurations_, operation, "other").Add(seconds);
        return;
    }
    // A call that named no operation has added to the status and database totals above, but gets
    // no SOAP sample.
    if (call.operation.empty()) return;
    ++Slot(calls_, {call.operation, call.processingCode.empty() ? "fault" : call.processingCode},
           {"other", "other"});
    // The two maps fill up separately. calls_ holds a slot per operation and code, so an operation
    // may already be counted under "other" there while it still has a histogram of its own here.
    Slot(durations_, call.operation, "other").Add(seconds);
}

std::string Metrics::Render(const ServerGauges& gauges) const {
    std::string out;
    // Held until the text is complete, so Started and Finished wait meanwhile. The gauges were
    // gathered by the caller and may be from a slightly earlier moment.
    const std::lock_guard lock(mutex_);

    // The value is a constant 1; the information is in the version label.
    Family(out, "koltserver_build_info", "gauge", "Version of koltserver.");
    Sample(out, "koltserver_build_info",
           std::string("version=\"") + LabelValue(kKoltServerVersion) + "\"", 1);

    CounterFamily(out, "koltserver_soap_calls_total",
                  "SOAP calls by operation and processing code (fault: answered with a SOAP "
                  "fault).",
                  "operation", "code", calls_);
    HistogramFamily(out, "koltserver_soap_call_duration_seconds",
                    "Time from the start of handling to the end of the answer, per SOAP operation.",
                    durations_);
    CounterFamily(out, "koltserver_open_requests_total",
                  "Requests of the open-data view by operation (none: the documents and pages "
                  "that name none) and HTTP status.",
                  "operation", "status", openRequests_);
    HistogramFamily(out, "koltserver_open_request_duration_seconds",
                    "Time from the start of handling to the end of the answer, per operation of "
                    "the open-data view.",
                    openDurations_);

    Family(out, "koltserver_http_responses_total", "counter",
           "Requests answered by a service library, by HTTP status.");
    for (const auto& [status, count] : responses_) {
        Sample(out, "koltserver_http_responses_total", "status=\"" + std::to_string(status) + "\"",
               static_cast<double>(count));
    }

    Family(out, "koltserver_database_errors_total", "counter",
           "Failed database work: logons that got no connection, statements the database failed.");
    Sample(out, "koltserver_database_errors_total", "kind=\"logon\"",
           static_cast<double>(logonErrors_));
    Sample(out, "koltserver_database_errors_total", "kind=\"statement\"",
           static_cast<double>(statementErrors_));
    // Three states: true gives 1, false gives 0, and an unset databaseUp_ leaves the family out.
    // The inner dereference reads the stored bool, not whether there is one.
    Single(out, "koltserver_database_up", "gauge",
           "1 when the last logon or health query of a finished call reached the database, 0 "
           "when it failed; absent before the first.",
           databaseUp_ ? std::optional<double>(*databaseUp_ ? 1 : 0) : std::nullopt);

    // A counter although it arrives among the gauges: the caller passes the running total.
    Family(out, "koltserver_busy_answers_total", "counter",
           "Requests and connections answered busy: request queue full or too many connections.");
    Sample(out, "koltserver_busy_answers_total", "", static_cast<double>(gauges.busyAnswers));

    Family(out, "koltserver_calls_in_progress", "gauge",
           "Requests a service library is handling now.");
    Sample(out, "koltserver_calls_in_progress", "", static_cast<double>(inProgress_));

    Family(out, "koltserver_open_connections", "gauge", "Open client connections.");
    Sample(out, "koltserver_open_connections", "", static_cast<double>(gauges.openConnections));

    Family(out, "koltserver_request_threads", "gauge", "Request threads of the pool.");
    Sample(out, "koltserver_request_threads", "", static_cast<double>(gauges.requestThreads));
    Family(out, "koltserver_request_threads_busy", "gauge", "Request threads running a request.");
    Sample(out, "koltserver_request_threads_busy", "", static_cast<double>(gauges.runningRequests));
    Family(out, "koltserver_requests_queued", "gauge",
           "Complete requests waiting for a request thread.");
    Sample(out, "koltserver_requests_queued", "", static_cast<double>(gauges.queuedRequests));
    Family(out, "koltserver_request_queue_limit", "gauge",
           "Waiting requests past which the server answers busy.");
    Sample(out, "koltserver_request_queue_limit", "", static_cast<double>(gauges.queueBound));

    Family(out, "koltserver_spool_bytes", "gauge",
           "Bytes of streamed answers produced and not yet sent, in memory and in spool files.");
    Sample(out, "koltserver_spool_bytes", "where=\"memory\"",
           static_cast<double>(gauges.spoolMemory));
    Sample(out, "koltserver_spool_bytes", "where=\"file\"", static_cast<double>(gauges.spoolFile));

    ProcessFamilies(out, gauges.process);
    return out;
}

}  // namespace zr::http
