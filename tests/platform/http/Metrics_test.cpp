/*
 * Checks what is counted for each call and how it appears in the scraped text. The handler tests
 * send calls through a MetricsHandler around a stub that reports chosen facts, while the others
 * hand CallRecords to Metrics directly, each with Started before Finished. Either way the result
 * is read back from the rendered text: Samples turns it into a map and Family cuts out one metric.
 * Counts add up over the life of one Metrics or handler, so expected totals cover all calls made
 * in a test.
 */
#include "platform/http/Metrics.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/http/KoltExtension.h"
#include "platform/http/MetricsHandler.h"

namespace zr::http {
namespace {

using Reports = std::vector<std::pair<std::string, std::string>>;

// Samples of an exposition text by their name with labels, as written: "name{a=\"b\"}".
std::map<std::string, double> Samples(const std::string& text) {
    std::map<std::string, double> samples;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines and the # lines with help and type carry no sample.
        if (line.empty() || line[0] == '#') continue;
        // Splits at the last blank, because a label value may hold blanks itself. The line
        // name{a="b c"} 2 gives the key name{a="b c"} and the value 2. A value that is no number
        // makes std::stod throw, which fails the test.
        const auto blank = line.rfind(' ');
        samples[line.substr(0, blank)] = std::stod(line.substr(blank + 1));
    }
    return samples;
}

// The samples of one family, without its name: {"{kind=\"logon\"}", 2}, ...
std::map<std::string, double> Family(const std::map<std::string, double>& samples,
                                     const std::string& name) {
    std::map<std::string, double> family;
    for (const auto& [key, value] : samples) {
        // The name has to be followed by a label set or by nothing; a prefix alone would also take
        // in metrics with longer names. A sample without labels is kept under an empty key.
        if (key.compare(0, name.size(), name) == 0 &&
            (key.size() == name.size() || key[name.size()] == '{')) {
            family[key.substr(name.size())] = value;
        }
    }
    return family;
}

// Answers with a fixed status after reporting the facts it was given.
class ReportingHandler : public RequestHandler {
  public:
    bool Handle(const IncomingRequest&, ResponseWriter& writer) const override {
        // The facts go to the writer before the answer does, and in the order of the list.
        for (const auto& [key, value] : reports) writer.Report(key, value);
        return WriteWhole(writer, OutgoingResponse{status, "text/plain", "x", {}});
    }
    mutable int status = 200;
    mutable Reports reports;
};

// Keeps the status and body of one answer. Start and Write return true throughout, so a handler
// never sees a failed send, and facts that reach this writer are dropped.
class Collected : public ResponseWriter {
  public:
    bool Start(int s, std::string_view, std::vector<HeaderField>,
               std::optional<std::size_t>) override {
        status = s;
        return true;
    }
    bool Write(std::string_view bytes) override {
        body.append(bytes);
        return true;
    }
    void Report(std::string_view, std::string_view) override {}
    int status = 0;
    std::string body;
};

class MetricsHandlerTest : public ::testing::Test {
  protected:
    // Sends one call through the handler, with the stub set to give this status and these facts.
    // The check at the end holds the handler to passing the status on unchanged, even 42, which
    // only the counting turns into 500.
    void Call(int status, Reports reports) {
        inner_.status = status;
        inner_.reports = std::move(reports);
        Collected answer;
        handler_.Handle(IncomingRequest{"GET", "/x", "", "", {}, "", "", 0, {}, 11}, answer);
        ASSERT_EQ(answer.status, status);
    }
    // Asks the same handler for its metrics. The stub's body is "x", which Samples could not read,
    // so the answer has to come from the handler itself. A failed ASSERT can only leave a void
    // function, hence EXPECT here.
    std::map<std::string, double> Scrape() {
        Collected answer;
        handler_.Handle(IncomingRequest{"GET", "/metrics", "", "", {}, "", "", 0, {}, 11}, answer);
        EXPECT_EQ(answer.status, 200);
        return Samples(answer.body);
    }

    // Declared before handler_, which is built around it; Call changes this object later and
    // relies on the handler using it, not a copy.
    ReportingHandler inner_;
    MetricsHandler handler_{inner_};
};

TEST_F(MetricsHandlerTest, EachInterfaceCountsInItsOwnFamilyAndDatabaseFailuresByKind) {
    const struct {
        int status;
        Reports reports;
    } calls[] = {
        {200,
         {{KOLT_REPORT_INTERFACE, "soap"},
          {KOLT_REPORT_OPERATION, "zr_getpublicatie_detail"},
          {KOLT_REPORT_PROCESSING_CODE, "300"},
          {KOLT_REPORT_DATABASE_UP, "1"}}},
        // A fault: no processing code, and a library that reports only that a database error
        // ended the call still counts one failed statement.
        {500,
         {{KOLT_REPORT_INTERFACE, "soap"},
          {KOLT_REPORT_OPERATION, "zr_getpublicatie_lijst"},
          {KOLT_REPORT_DATABASE_ERROR, "1"}}},
        // The same with its own count: the count wins.
        {500,
         {{KOLT_REPORT_INTERFACE, "soap"},
          {KOLT_REPORT_OPERATION, "zr_getpublicatie_lijst"},
          {KOLT_REPORT_DATABASE_ERROR, "1"},
          {KOLT_REPORT_DATABASE_STATEMENT_ERRORS, "3"}}},
        // A library without the interface key: an operation is a SOAP call, as before.
        {200,
         {{KOLT_REPORT_OPERATION, "zr_getpublicatie_detail"}, {KOLT_REPORT_PROCESSING_CODE, "0"}}},
        {200,
         {{KOLT_REPORT_INTERFACE, "open"},
          {KOLT_REPORT_OPERATION, "open_items"},
          {KOLT_REPORT_PROCESSING_CODE, "0"}}},
        {404,
         {{KOLT_REPORT_INTERFACE, "open"},
          {KOLT_REPORT_OPERATION, "open_item"},
          {KOLT_REPORT_PROCESSING_CODE, "700"}}},
        {400, {{KOLT_REPORT_INTERFACE, "open"}, {KOLT_REPORT_OPERATION, "open_items"}}},
        {404, {{KOLT_REPORT_INTERFACE, "open"}}},
        {503,
         {{KOLT_REPORT_INTERFACE, "open"},
          {KOLT_REPORT_OPERATION, "open_feed"},
          {KOLT_REPORT_PROCESSING_CODE, "200"},
          {KOLT_REPORT_DATABASE_LOGON_ERRORS, "2"},
          {KOLT_REPORT_DATABASE_UP, "0"}}},
        // Neither interface: the WSDL, the service page, /health.
        {200, {}},
        // A status the host cannot send goes out, and counts, as 500.
        {42, {{KOLT_REPORT_INTERFACE, "open"}}},
        {503, {{KOLT_REPORT_DATABASE_LOGON_ERRORS, "1"}, {KOLT_REPORT_DATABASE_UP, "0"}}},
        // Texts that are no count or no state change nothing.
        {200,
         {{KOLT_REPORT_DATABASE_LOGON_ERRORS, "x"},
          {KOLT_REPORT_DATABASE_STATEMENT_ERRORS, "-1"},
          {KOLT_REPORT_DATABASE_UP, "yes"}}},
    };
    // The order matters for the database state alone, where the last valid report wins; the other
    // figures are sums.
    for (const auto& call : calls) Call(call.status, call.reports);

    const auto samples = Scrape();
    // The call that names no interface lands here with code 0. Both faults share one label set,
    // since neither has a processing code.
    EXPECT_EQ(Family(samples, "koltserver_soap_calls_total"),
              (std::map<std::string, double>{
                  {R"({operation="zr_getpublicatie_detail",code="0"})", 1},
                  {R"({operation="zr_getpublicatie_detail",code="300"})", 1},
                  {R"({operation="zr_getpublicatie_lijst",code="fault"})", 2},
              }));
    // Labelled by HTTP status where SOAP uses the processing code, so the code 700 appears
    // nowhere. Calls that named no operation count under "none", and the reported 42 is found as
    // 500.
    EXPECT_EQ(Family(samples, "koltserver_open_requests_total"),
              (std::map<std::string, double>{
                  {R"({operation="none",status="404"})", 1},
                  {R"({operation="none",status="500"})", 1},
                  {R"({operation="open_feed",status="503"})", 1},
                  {R"({operation="open_item",status="404"})", 1},
                  {R"({operation="open_items",status="200"})", 1},
                  {R"({operation="open_items",status="400"})", 1},
              }));
    // Durations are split by operation only, so the answers 200 and 400 of open_items add up to 2.
    EXPECT_EQ(
        samples.at(R"(koltserver_open_request_duration_seconds_count{operation="open_items"})"), 2);
    EXPECT_EQ(
        samples.count(R"(koltserver_soap_call_duration_seconds_count{operation="open_items"})"),
        0u);
    // Logon errors are 2 + 1. Statement errors are 1 for the fault without a count and 3 for the
    // one with it, not 4, which makes 4 in total. The texts "x" and "-1" add nothing.
    EXPECT_EQ(
        Family(samples, "koltserver_database_errors_total"),
        (std::map<std::string, double>{{R"({kind="logon"})", 3}, {R"({kind="statement"})", 4}}));
    // The last valid report was "0"; the "yes" of the final call does not touch it.
    EXPECT_EQ(samples.at("koltserver_database_up"), 0);
    // These add up to 13, one for each call in the table; the scrape being answered is not among
    // them.
    EXPECT_EQ(Family(samples, "koltserver_http_responses_total"),
              (std::map<std::string, double>{{R"({status="200"})", 5},
                                             {R"({status="400"})", 1},
                                             {R"({status="404"})", 2},
                                             {R"({status="500"})", 3},
                                             {R"({status="503"})", 2}}));
}

TEST_F(MetricsHandlerTest, TheDatabaseStateIsTheLastOneACallFoundAndUnknownBeforeTheFirst) {
    const auto before = Scrape();
    // The sample is left out altogether, as a 0 would claim that the database is down.
    EXPECT_EQ(before.count("koltserver_database_up"), 0u);
    // Both kinds are there from the start, so that a rate over them needs no first failure.
    EXPECT_EQ(
        Family(before, "koltserver_database_errors_total"),
        (std::map<std::string, double>{{R"({kind="logon"})", 0}, {R"({kind="statement"})", 0}}));

    const struct {
        Reports reports;
        double up;
    } steps[] = {
        {{{KOLT_REPORT_DATABASE_UP, "0"}}, 0},
        {{{KOLT_REPORT_DATABASE_UP, "1"}}, 1},
        {{}, 1},  // a call that tried no logon leaves it
        {{{KOLT_REPORT_DATABASE_UP, "0"}}, 0},
    };
    for (const auto& step : steps) {
        // One handler serves all steps, so each starts from the state the last one left; that is
        // how the empty third step can show the 1 of the second.
        Call(200, step.reports);
        EXPECT_EQ(Scrape().at("koltserver_database_up"), step.up);
    }
}

TEST(Metrics, EveryFamilyBoundsItsLabelSets) {
    Metrics metrics;
    // Six operations more than a family may hold, each used once by both interfaces. As the calls
    // alternate, a limit shared by the two families would leave each with too few sets and show up
    // in the sizes below.
    for (std::size_t i = 0; i < Metrics::kMaxLabelSets + 6; ++i) {
        for (const char* interface : {"soap", "open"}) {
            CallRecord call;
            call.status = 200;
            call.interface = interface;
            call.operation = "op" + std::to_string(i);
            call.processingCode = "0";
            metrics.Started();
            metrics.Finished(call);
        }
    }
    const auto samples = Samples(metrics.Render({}));
    const auto soap = Family(samples, "koltserver_soap_calls_total");
    const auto open = Family(samples, "koltserver_open_requests_total");
    // The extra set is the "other" one, which takes the 6 calls beyond the limit. All its labels
    // are folded, so the code "0" and the status 200 are lost there as well.
    EXPECT_EQ(soap.size(), Metrics::kMaxLabelSets + 1);
    EXPECT_EQ(soap.at(R"({operation="other",code="other"})"), 6);
    EXPECT_EQ(open.size(), Metrics::kMaxLabelSets + 1);
    EXPECT_EQ(open.at(R"({operation="other",status="other"})"), 6);
    // The durations have a limit of their own to keep, and the same 6 calls end up under "other".
    EXPECT_EQ(samples.at(R"(koltserver_open_request_duration_seconds_count{operation="other"})"),
              6);
    EXPECT_EQ(samples.at(R"(koltserver_soap_call_duration_seconds_count{operation="other"})"), 6);
}

TEST(Metrics, CountsFromManyThreadsWhileScrapesRun) {
    constexpr int kThreads = 8;
    constexpr int kCalls = 2000;
    Metrics metrics;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it, while metrics is shared on
        // purpose. All threads use the same operation name, so they compete for the same few
        // counters.
        threads.emplace_back([&metrics, t] {
            for (int i = 0; i < kCalls; ++i) {
                CallRecord call;
                call.status = t % 2 == 0 ? 200 : 503;
                call.interface = t % 2 == 0 ? "soap" : "open";
                call.operation = "op";
                call.processingCode = "0";
                call.logonErrors = 1;
                call.statementErrors = 2;
                // The threads report different states and the last one to finish is not known, so
                // the database state is not checked at the end.
                call.databaseUp = t % 2 == 0;
                metrics.Started();
                metrics.Finished(call);
            }
        });
    }
    // Renders while the counting goes on. What these texts say is not looked at, for the totals
    // are not settled yet.
    threads.emplace_back([&metrics] {
        for (int i = 0; i < 200; ++i) metrics.Render({});
    });
    // Only after all threads have ended are the totals fixed, so the last Render has to wait for
    // this.
    for (auto& thread : threads) thread.join();

    const auto samples = Samples(metrics.Render({}));
    // Four of the eight threads times 2000 calls is 8000 for each interface. Every call adds 1
    // logon error and 2 statement errors, so the 16000 calls give 2 * kHalf and 4 * kHalf.
    constexpr double kHalf = kThreads / 2 * kCalls;
    EXPECT_EQ(samples.at(R"(koltserver_soap_calls_total{operation="op",code="0"})"), kHalf);
    EXPECT_EQ(samples.at(R"(koltserver_open_requests_total{operation="op",status="503"})"), kHalf);
    EXPECT_EQ(samples.at(R"(koltserver_database_errors_total{kind="logon"})"), 2 * kHalf);
    EXPECT_EQ(samples.at(R"(koltserver_database_errors_total{kind="statement"})"), 4 * kHalf);
    // Comes back to 0 only if each Started is matched by one Finished and no update is lost.
    EXPECT_EQ(samples.at("koltserver_calls_in_progress"), 0);
}

}  // namespace
}  // namespace zr::http

namespace zr::http {
namespace {

TEST(Metrics, ShowsTheServersGaugesAsTheyAreAtTheScrape) {
    // These figures are handed to Render and not counted by Metrics, so a new object without calls
    // can show them. The four values differ, so that two swapped figures would be noticed.
    ServerGauges gauges;
    gauges.openConnections = 3;
    gauges.busyAnswers = 4;
    gauges.spoolMemory = 5;
    gauges.spoolFile = 6;
    const auto samples = Samples(Metrics().Render(gauges));
    EXPECT_EQ(samples.at("koltserver_open_connections"), 3);
    EXPECT_EQ(samples.at("koltserver_busy_answers_total"), 4);
    EXPECT_EQ(samples.at(R"(koltserver_spool_bytes{where="memory"})"), 5);
    EXPECT_EQ(samples.at(R"(koltserver_spool_bytes{where="file"})"), 6);
}

}  // namespace
}  // namespace zr::http
