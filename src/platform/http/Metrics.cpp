/*
 * Keeps running totals of handled calls and writes them out, together with gauges the caller
 * supplies, in the Prometheus text format. Started and Finished bracket a call: the first raises
 * the in-progress count, the second lowers it and files the CallRecord under its status, operation
 * and processing code. Render turns those totals into text through Family and Sample. One mutex
 * guards the shared state, so calls may end on several threads while another renders.
 */
#include "platform/http/Metrics.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "Version.h"

namespace zr::http {

namespace {

// A label value with \, " and line breaks escaped as the text format requires.
std::string LabelValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        // The escaping backslash goes in front, so a"b becomes a\"b. A line break becomes a
        // backslash and an n, because a raw one would end the sample line early.
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

// std::to_chars ignores the locale, so the decimal sign stays a point, and gives the shortest text
// that reads back as the same value: 0.25 stays 0.25, 3.0 becomes 3. That form needs at most 24
// characters, so 32 suffice.
std::string Number(double value) {
    std::array<char, 32> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return std::string(text.data(), end);
}

// Call it once per metric name, ahead of that name's samples. The help text is written unescaped,
// so it must hold no line break.
void Family(std::string& out, std::string_view name, std::string_view type, std::string_view help) {
    out.append("# HELP ").append(name).append(" ").append(help).append("\n");
    out.append("# TYPE ").append(name).append(" ").append(type).append("\n");
}

// labels comes without braces and with its values already escaped; empty labels leave the braces
// out.
void Sample(std::string& out, std::string_view name, std::string_view labels, double value) {
    out.append(name);
    if (!labels.empty()) out.append("{").append(labels).append("}");
    out.append(" ").append(Number(value)).append("\n");
}

}  // namespace

void Metrics::Started() {
    const std::lock_guard lock(mutex_);
    ++inProgress_;
}

void Metrics::Finished(const CallRecord& call) {
    const double seconds = std::chrono::duration<double>(call.duration).count();
    const std::lock_guard lock(mutex_);
    // A Finished without a matching Started must not take the gauge below zero.
    if (inProgress_ > 0) --inProgress_;
    // A status already in the map keeps counting; a new one is left out once the map is full.
    if (responses_.count(call.status) != 0 || responses_.size() < kMaxLabelSets) {
        ++responses_[call.status];
    }
    if (call.databaseError) ++databaseErrors_;
    // Without an operation the call still counts in the totals above, but gets no SOAP series.
    if (call.operation.empty()) return;

    std::pair<std::string, std::string> key{
        call.operation, call.processingCode.empty() ? "fault" : call.processingCode};
    // Entries are not removed here, so the cap bounds memory and output. Past it new pairs share
    // one "other" entry, which may itself come on top of the cap.
    if (calls_.count(key) == 0 && calls_.size() >= kMaxLabelSets) key = {"other", "other"};
    ++calls_[key];

    std::string operation = call.operation;
    // Capped apart from calls_, since the key here is the operation alone: one operation with many
    // codes fills calls_ but takes a single histogram.
    if (durations_.count(operation) == 0 && durations_.size() >= kMaxLabelSets) {
        operation = "other";
    }
    Histogram& histogram = durations_[operation];
    // Finds the first bound not below the duration, so kBuckets must be ascending. With bounds 0.1
    // and 0.5, a call of 0.1 lands in the first bucket and one of 0.3 in the second. One above the
    // last bound enters only count and sum.
    const auto bucket = std::lower_bound(kBuckets.begin(), kBuckets.end(), seconds);
    if (bucket != kBuckets.end()) ++histogram.buckets[bucket - kBuckets.begin()];
    ++histogram.count;
    histogram.sum += seconds;
}

std::string Metrics::Render(const ServerGauges& gauges) const {
    std::string out;
    // Held to the end, so the totals agree with each other; the gauges were read by the caller
    // beforehand.
    const std::lock_guard lock(mutex_);

    Family(out, "koltserver_build_info", "gauge", "Version of koltserver.");
    Sample(out, "koltserver_build_info",
           std::string("version=\"") + LabelValue(kKoltServerVersion) + "\"", 1);

    Family(out, "koltserver_soap_calls_total", "counter",
           "SOAP calls by operation and processing code (fault: answered with a SOAP fault).");
    for (const auto& [key, count] : calls_) {
        Sample(
            out, "koltserver_soap_calls_total",
            "operation=\"" + LabelValue(key.first) + "\",code=\"" + LabelValue(key.second) + "\"",
            static_cast<double>(count));
    }

    Family(out, "koltserver_soap_call_duration_seconds", "histogram",
           "Time from the start of handling to the end of the answer, per SOAP operation.");
    for (const auto& [operation, histogram] : durations_) {
        const std::string label = "operation=\"" + LabelValue(operation) + "\"";
        std::uint64_t cumulative = 0;
        for (std::size_t i = 0; i < kBuckets.size(); ++i) {
            // Finished raises one bucket per call, while the format wants each le to include the
            // smaller ones: stored 2, 3, 1 is written as 2, 5, 6.
            cumulative += histogram.buckets[i];
            Sample(out, "koltserver_soap_call_duration_seconds_bucket",
                   label + ",le=\"" + Number(kBuckets[i]) + "\"", static_cast<double>(cumulative));
        }
        // Uses count rather than the running sum, which lacks the calls above the last bound.
        Sample(out, "koltserver_soap_call_duration_seconds_bucket", label + ",le=\"+Inf\"",
               static_cast<double>(histogram.count));
        Sample(out, "koltserver_soap_call_duration_seconds_sum", label, histogram.sum);
        Sample(out, "koltserver_soap_call_duration_seconds_count", label,
               static_cast<double>(histogram.count));
    }

    Family(out, "koltserver_http_responses_total", "counter",
           "Requests answered by a service library, by HTTP status.");
    for (const auto& [status, count] : responses_) {
        Sample(out, "koltserver_http_responses_total", "status=\"" + std::to_string(status) + "\"",
               static_cast<double>(count));
    }

    Family(out, "koltserver_database_errors_total", "counter",
           "Calls that a database error ended.");
    Sample(out, "koltserver_database_errors_total", "", static_cast<double>(databaseErrors_));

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
    return out;
}

}  // namespace zr::http
