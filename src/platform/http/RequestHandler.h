#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zr::http {

struct HeaderField {
    std::string name;
    std::string value;
};

// A request as read from the socket, before routing.
struct IncomingRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::string host;
    std::string contentType;
    std::optional<std::string> soapAction;
    std::string body;
    std::string peerAddress;  // "127.0.0.1", "::1"
    unsigned short peerPort = 0;
    std::vector<HeaderField> headers;  // every field; repeated names kept in order, side by side
    unsigned version = 11;             // 10 or 11
};

// A whole answer, for handlers that have it at once.
struct OutgoingResponse {
    int status = 500;
    std::string contentType;
    std::string body;
    std::vector<HeaderField> headers;  // besides Server, Date, Content-Type and the framing
};

// Where a handler writes its answer. Used by the one thread that runs the handler.
class ResponseWriter {
  public:
    virtual ~ResponseWriter() = default;
    // Starts the answer, once, before any Write; length is the body's exact size, nullopt when
    // unknown (streamed). False when the client is gone.
    virtual bool Start(int status, std::string_view contentType, std::vector<HeaderField> headers,
                       std::optional<std::size_t> length) = 0;
    // Appends body bytes; may wait while the client reads slowly. False when the connection is
    // lost; later writes are dropped.
    virtual bool Write(std::string_view bytes) = 0;
    // A fact of this call for the access log ("operation", "processing_code").
    virtual void Report(std::string_view key, std::string_view value) = 0;
};

// Writes a whole answer through writer; false when the client is gone.
bool WriteWhole(ResponseWriter& writer, const OutgoingResponse& response);

// Inline requests are answered on the I/O thread that read them: only for small answers that
// wait on nothing. HeavyPerClient is heavy and, from one client address, only so many at once
// (the open-data view's heavy calls, which anyone may make).
enum class RequestClass { Light, Heavy, HeavyPerClient, Inline };

// What the server runs on a request thread; it may be called on many threads at once.
class RequestHandler {
  public:
    virtual ~RequestHandler() = default;
    // Judged on an I/O thread before the request is queued: must be quick and never throw.
    virtual RequestClass Classify(const IncomingRequest&) const noexcept {
        return RequestClass::Light;
    }
    // Writes the answer through writer. True when it is complete, false when it broke off after
    // Start. An exception before Start becomes a 500 answer; after Start, a broken answer.
    virtual bool Handle(const IncomingRequest& request, ResponseWriter& writer) const = 0;
};

}  // namespace zr::http
