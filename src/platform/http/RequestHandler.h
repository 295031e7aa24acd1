#pragma once

#include <optional>
#include <string>

namespace zr::http {

// A request as read from the socket, before routing.
struct IncomingRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::string host;
    std::string contentType;
    std::optional<std::string> soapAction;
    std::string body;
};

struct OutgoingResponse {
    int status = 500;
    std::string contentType;
    std::string body;
};

// What the server runs on a request thread; it may be called on many threads at once.
class RequestHandler {
  public:
    virtual ~RequestHandler() = default;
    // An exception becomes a 500 answer.
    virtual OutgoingResponse Handle(const IncomingRequest& request) const = 0;
};

}  // namespace zr::http
