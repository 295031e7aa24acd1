#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace zr::http {

// One answered request, as the access log writes it.
struct AccessEntry {
    std::string peer;
    std::string requestLine;  // "POST /soap/... HTTP/1.1"; empty when no request was read
    int status = 0;
    std::uint64_t bytes = 0;  // body bytes sent
    std::string referer;
    std::string userAgent;
    std::chrono::milliseconds duration{0};
    std::string operation;  // the SOAP operation; empty for other requests
    // The client a trusted proxy forwarded the request for; empty when the peer is the client.
    std::string forwardedFor;
};

// The access log: one line a request in the combined format, then the request's time in ms, the
// SOAP operation and the client address a trusted proxy forwarded ("-" when none); request texts
// escaped so that a line stays one line. The file is opened anew for every line (log rotation needs
// no signal), never through a link. A write that fails is told on standard error once and never
// fails the request.
class AccessLog {
  public:
    explicit AccessLog(std::string fileName) : fileName_(std::move(fileName)) {}
    void Write(const AccessEntry& entry);
    // The line for entry at when; the time in the local zone with its offset.
    static std::string Line(const AccessEntry& entry, std::chrono::system_clock::time_point when);

  private:
    const std::string fileName_;
    std::mutex mutex_;
    std::string reported_;
};

}  // namespace zr::http
