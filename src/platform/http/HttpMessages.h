#pragma once

#include "platform/http/AsioDiagnostics.h"

#include <boost/beast/core/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/RequestBody.h"
#include "platform/http/RequestHandler.h"

namespace zr::http {

using BeastRequest = boost::beast::http::request<BudgetedBody>;
using BeastResponse = boost::beast::http::response<boost::beast::http::string_body>;

// The request as the handler sees it; takes the body over.
IncomingRequest ToIncomingRequest(BeastRequest&& request);

// The answer to a handled request. A HEAD answer carries the length of the body it leaves out.
// A status outside 200..599 is answered as 500; 204 and 304 go without a body.
BeastResponse MakeResponse(OutgoingResponse&& response, unsigned version, bool keepAlive,
                           bool head);
// The status an answer goes out with: an interim one or one outside 200..599 becomes 500.
int SendableStatus(int status);
// The extra header fields a handler may set: no CR, LF or NUL, a token for a name, and none of
// the fields the server writes itself (framing, Server, Date, Content-Type).
std::vector<HeaderField> SendableHeaders(std::vector<HeaderField> headers);

// A plain-text answer the server gives on its own (busy, too large, malformed, too slow).
BeastResponse MakeTextResponse(boost::beast::http::status status, std::string_view text,
                               unsigned version, bool keepAlive);

// Why a request's Transfer-Encoding is refused (RFC 9112 6.1, 6.3), nullopt when it is absent or
// exactly "chunked": 400 when "chunked" is missing, repeated or not the final coding, or the
// request is HTTP/1.0; 501 when another coding precedes a final "chunked" (none is decoded here).
std::optional<boost::beast::http::status> TransferEncodingRefusal(
    const boost::beast::http::fields& fields, unsigned version);

// Whether a request's Host header lets it be served (RFC 9112 3.2): exactly one field whose value
// is a host with an optional port as RFC 3986 writes it, at most 255 bytes; an HTTP/1.0 request
// may go without one. Every answer that names a URL is built from this host, so a request that
// fails is refused before any path is looked at.
bool HostAcceptable(const boost::beast::http::fields& fields, unsigned version);
inline constexpr std::string_view kBadHostText = "Bad Request: the Host header is no host name";

// The status to answer a failed read with; nullopt when the connection should just close
// (the client went away, or it never sent a byte).
std::optional<boost::beast::http::status> StatusForReadError(const boost::beast::error_code& ec,
                                                             bool bytesReceived);

// An IMF-fixdate ("Sun, 06 Nov 1994 08:49:37 GMT"), written without the locale.
std::string HttpDate(std::chrono::system_clock::time_point when);

}  // namespace zr::http
