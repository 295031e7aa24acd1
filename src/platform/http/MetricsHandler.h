#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/http/Metrics.h"
#include "platform/http/RequestHandler.h"

namespace zr::http {

class HttpServer;

// Answers GET /metrics itself and counts every other request on its way to the libraries'
// handler: its status, the operation and processing code the library reported, its duration.
class MetricsHandler : public RequestHandler {
  public:
    // inner is borrowed and must outlive this handler.
    explicit MetricsHandler(const RequestHandler& inner,
                            std::function<std::string()> libraryMetrics = {})
        : inner_(inner), libraryMetrics_(std::move(libraryMetrics)) {}

    // The server whose connections and pool the scrape shows; set before it listens.
    void Observe(const HttpServer& server) const { server_.store(&server); }

    RequestClass Classify(const IncomingRequest& request) const noexcept override;
    bool Handle(const IncomingRequest& request, ResponseWriter& writer) const override;

    // Whether target (path and query) asks for the metrics.
    static bool IsMetricsTarget(std::string_view target);

  private:
    std::string Scrape() const;
    void Record(CallRecord& record, std::chrono::steady_clock::time_point start) const;

    const RequestHandler& inner_;
    const std::function<std::string()> libraryMetrics_;
    mutable std::atomic<const HttpServer*> server_{nullptr};
    mutable Metrics metrics_;
};

}  // namespace zr::http
