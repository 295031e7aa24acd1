/*
 * Serves the metrics text itself and measures the requests it passes to the inner handler. Handle
 * gives the inner handler a RecordingWriter, which forwards the answer while keeping its status
 * and the reported facts in a CallRecord. Record then adds the duration and hands the result to
 * the counters, so that each Started is followed by one Finished, also when the inner handler
 * throws. Scrape joins the server's gauges, the process figures, the counters and the libraries'
 * own text.
 */
#include "platform/http/MetricsHandler.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <exception>
#include <system_error>

#include "platform/http/HttpMessages.h"
#include "platform/http/HttpServer.h"
#include "platform/http/KoltExtension.h"

namespace zr::http {

namespace {

// A reported count; 0 for a text that is none. One call's count stays far below the bound, which
// only keeps a library's mistake from swamping the counter.
std::uint64_t Count(std::string_view text) {
    constexpr std::uint64_t kMaxPerCall = 1'000'000;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check turns "12x" into 0 rather than 12. A number too large for 64 bits is an error
    // and gives 0 too, while 2000000 is cut to the bound.
    if (ec != std::errc() || end != text.data() + text.size()) return 0;
    return std::min(value, kMaxPerCall);
}

// Passes everything on and remembers what the metrics need.
class RecordingWriter : public ResponseWriter {
  public:
    explicit RecordingWriter(ResponseWriter& inner) : inner_(inner) {}

    bool Start(int status, std::string_view contentType, std::vector<HeaderField> headers,
               std::optional<std::size_t> length) override {
        // Counted as sent, so that a library's odd status makes no label of its own.
        record.status = SendableStatus(status);
        return inner_.Start(status, contentType, std::move(headers), length);
    }
    bool Write(std::string_view bytes) override { return inner_.Write(bytes); }
    void Report(std::string_view key, std::string_view value) override {
        if (key == KOLT_REPORT_INTERFACE) {
            record.interface = value;
        } else if (key == KOLT_REPORT_OPERATION) {
            record.operation = value;
        } else if (key == KOLT_REPORT_PROCESSING_CODE) {
            record.processingCode = value;
        } else if (key == KOLT_REPORT_DATABASE_ERROR) {
            record.databaseError = value == "1";
        } else if (key == KOLT_REPORT_DATABASE_LOGON_ERRORS) {
            record.logonErrors = Count(value);
        } else if (key == KOLT_REPORT_DATABASE_STATEMENT_ERRORS) {
            record.statementErrors = Count(value);
        } else if (key == KOLT_REPORT_DATABASE_UP && (value == "0" || value == "1")) {
            // Other values leave the field as it was, so that empty keeps meaning that the call
            // reported no database state.
            record.databaseUp = value == "1";
        }
        inner_.Report(key, value);
    }

    CallRecord record;

  private:
    ResponseWriter& inner_;
};

}  // namespace

bool MetricsHandler::IsMetricsTarget(std::string_view target) {
    // Without a query, find gives npos and substr takes the whole target: "/metrics" and
    // "/metrics?x=1" match, "/metrics/" does not.
    const auto query = target.find('?');
    return target.substr(0, query) == "/metrics";
}

// A scrape is Light, not Inline, because it reads files and runs the libraries' function, which an
// I/O thread should not wait for.
RequestClass MetricsHandler::Classify(const IncomingRequest& request) const noexcept {
    return IsMetricsTarget(request.target) ? RequestClass::Light : inner_.Classify(request);
}

bool MetricsHandler::Handle(const IncomingRequest& request, ResponseWriter& writer) const {
    if (IsMetricsTarget(request.target) && (request.method == "GET" || request.method == "HEAD")) {
        OutgoingResponse response;
        response.status = 200;
        response.contentType = "text/plain; version=0.0.4; charset=utf-8";
        response.body = Scrape();
        response.headers.push_back({"Cache-Control", "no-store"});
        return WriteWhole(writer, response);
    }
    RecordingWriter recording(writer);
    metrics_.Started();
    const auto start = std::chrono::steady_clock::now();
    bool complete = false;
    try {
        complete = inner_.Handle(request, recording);
    } catch (...) {
        // Recorded before the exception goes on, or the request would stay counted as in progress;
        // the caller still needs the exception to end the answer.
        Record(recording.record, start);
        throw;
    }
    Record(recording.record, start);
    return complete;
}

void MetricsHandler::Record(CallRecord& record, std::chrono::steady_clock::time_point start) const {
    // An answer never started goes out as a 500.
    if (record.status == 0) record.status = 500;
    record.duration = std::chrono::steady_clock::now() - start;
    metrics_.Finished(record);
}

std::string MetricsHandler::Scrape() const {
    ServerGauges gauges;
    // Null until Observe is called; the server's gauges then stay at zero.
    if (const HttpServer* server = server_.load()) {
        gauges.openConnections = server->OpenConnections();
        gauges.queuedRequests = server->QueuedRequests();
        gauges.runningRequests = server->RunningRequests();
        gauges.requestThreads = static_cast<std::size_t>(server->Limits().requestThreads);
        gauges.queueBound = server->Limits().queueBound;
        gauges.busyAnswers = server->BusyAnswers();
        gauges.spoolMemory = server->SpoolMemory();
        gauges.spoolFile = server->SpoolDisk();
    }
    gauges.process = ReadProcessFigures();
    std::string text = metrics_.Render(gauges);
    // Calling an empty std::function would throw, hence the test.
    if (libraryMetrics_) text += libraryMetrics_();
    return text;
}

}  // namespace zr::http
