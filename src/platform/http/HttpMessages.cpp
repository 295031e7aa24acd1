/*
 * Translates between Beast's HTTP messages and the plain structs of the request handlers, and
 * decides what may be accepted or sent. Incoming requests are flattened by ToIncomingRequest;
 * answers go through MakeResponse, which filters status and headers before it sets the framing.
 * TransferEncodingRefusal, HostAcceptable and StatusForReadError judge what a client sent, the
 * first and last giving the status to answer with, or nullopt. The functions share no mutable
 * state and do no socket work themselves.
 */
#include "platform/http/HttpMessages.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <boost/asio/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>

#include "platform/http/Limits.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/UriHost.h"

namespace zr::http {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;

namespace {

// A missing header and an empty one both give an empty string; where the difference matters, look
// the field up directly, as ToIncomingRequest does for SOAPAction.
std::string HeaderText(const BeastRequest& request, bhttp::field field) {
    const auto found = request.find(field);
    return found == request.end() ? std::string{} : std::string(found->value());
}

// Expects 0 to 99 and pads with a zero: 7 becomes "07". Higher digits are lost, so HttpDate passes
// a year in two halves.
void AppendTwoDigits(std::string& out, int value) {
    out.push_back(static_cast<char>('0' + value / 10 % 10));
    out.push_back(static_cast<char>('0' + value % 10));
}

}  // namespace

IncomingRequest ToIncomingRequest(BeastRequest&& request) {
    IncomingRequest incoming;
    incoming.method = std::string(request.method_string());
    incoming.target = std::string(request.target());
    incoming.host = HeaderText(request, bhttp::field::host);
    incoming.contentType = HeaderText(request, bhttp::field::content_type);
    // Stays nullopt when the header is absent, which keeps that apart from a header sent with an
    // empty value.
    const auto action = request.find("SOAPAction");
    if (action != request.end()) {
        incoming.soapAction = std::string(action->value());
    }
    incoming.version = request.version();
    // Repeated headers each keep their own entry, in the order Beast iterates them; those copied
    // into members above appear here as well.
    for (const auto& field : request) {
        incoming.headers.push_back(
            HeaderField{std::string(field.name_string()), std::string(field.value())});
    }
    // Moved rather than copied, as a body can be large; the request's body must not be used
    // afterwards.
    incoming.body = std::move(request.body().text);
    return incoming;
}

BeastResponse MakeResponse(OutgoingResponse&& response, unsigned version, bool keepAlive,
                           bool head) {
    const int status = SendableStatus(response.status);
    // These two carry no body by definition, nor a length for one.
    const bool bodiless = status == 204 || status == 304;
    BeastResponse out{static_cast<bhttp::status>(status), version};
    out.set(bhttp::field::server, kServerName);
    out.set(bhttp::field::date, HttpDate(std::chrono::system_clock::now()));
    if (!response.contentType.empty()) {
        out.set(bhttp::field::content_type, response.contentType);
    }
    // insert adds where set would replace, so an answer may carry several fields of one name, such
    // as two Set-Cookie lines.
    for (HeaderField& field : SendableHeaders(std::move(response.headers))) {
        out.insert(field.name, field.value);
    }
    out.keep_alive(keepAlive);
    if (bodiless) {
        return out;
    }
    // HEAD announces the length the body would have had but sends none of it. prepare_payload
    // would see the empty body here and announce the wrong length.
    if (head) {
        out.content_length(response.body.size());
    } else {
        out.body() = std::move(response.body);
        // Derives the framing from the body, so the body has to be in place first.
        out.prepare_payload();
    }
    return out;
}

int SendableStatus(int status) {
    // An interim status cannot end a request, so it is as wrong as one outside the range.
    return status >= 200 && status <= 599 ? status : 500;
}

// Drops each unfit field silently and keeps the others in their order. Names must be non-empty
// HTTP tokens: "X-Trace" passes, "X Trace" does not.
std::vector<HeaderField> SendableHeaders(std::vector<HeaderField> headers) {
    // Fields MakeResponse sets itself, or that describe the connection and framing; a second copy
    // from a handler could contradict the real ones.
    static constexpr std::string_view kOwn[] = {
        "content-length", "transfer-encoding", "connection", "server", "date",
        "content-type",   "keep-alive",        "upgrade",    "trailer"};
    const auto isToken = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    };
    std::vector<HeaderField> kept;
    for (HeaderField& field : headers) {
        const bool nameOk =
            !field.name.empty() && std::all_of(field.name.begin(), field.name.end(), isToken);
        // A line break would end the header line early and let the rest of the value pass as
        // another header. The explicit length 3 is needed because the NUL would otherwise end the
        // literal.
        const bool valueOk =
            field.value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
        const bool own = std::any_of(std::begin(kOwn), std::end(kOwn), [&](std::string_view own) {
            return beast::iequals(beast::string_view(own.data(), own.size()), field.name);
        });
        if (nameOk && valueOk && !own) {
            kept.push_back(std::move(field));
        }
    }
    return kept;
}

BeastResponse MakeTextResponse(bhttp::status status, std::string_view text, unsigned version,
                               bool keepAlive) {
    OutgoingResponse response;
    response.status = static_cast<int>(status);
    response.contentType = "text/plain; charset=utf-8";
    response.body = std::string(text);
    return MakeResponse(std::move(response), version, keepAlive, false);
}

// Collects the codings of all Transfer-Encoding fields into one list, in order, then judges it. On
// HTTP/1.1 "chunked" is accepted, "gzip, chunked" gets 501 because its end is clear but the extra
// coding is not supported, and "chunked, gzip" gets 400 because chunked is not last.
std::optional<bhttp::status> TransferEncodingRefusal(const bhttp::fields& fields,
                                                     unsigned version) {
    std::vector<std::string> codings;
    bool present = false;
    for (const auto& field : fields) {
        if (field.name() != bhttp::field::transfer_encoding) {
            continue;
        }
        present = true;
        const std::string_view value(field.value().data(), field.value().size());
        std::size_t start = 0;
        // A missing comma counts as one at the end, so start finally becomes size + 1 and the loop
        // stops. For "a,b" start runs 0, 2, 4. Empty elements, as after a trailing comma, are
        // skipped below.
        while (start <= value.size()) {
            const std::size_t comma = std::min(value.find(',', start), value.size());
            std::string_view coding = value.substr(start, comma - start);
            // A coding's parameters do not change its name.
            coding = coding.substr(0, coding.find(';'));
            const std::size_t first = coding.find_first_not_of(" \t");
            const std::size_t last = coding.find_last_not_of(" \t");
            if (first != std::string_view::npos) {
                codings.push_back(AsciiLowerCase(coding.substr(first, last - first + 1)));
            }
            start = comma + 1;
        }
    }
    if (!present) {
        return std::nullopt;
    }
    // A header that is present but names no coding is refused too, which is why present is tracked
    // apart from the list.
    const auto chunked = std::count(codings.begin(), codings.end(), "chunked");
    if (version < 11 || codings.empty() || codings.back() != "chunked" || chunked > 1) {
        return bhttp::status::bad_request;
    }
    if (codings.size() > 1) {
        return bhttp::status::not_implemented;
    }
    return std::nullopt;
}

// A second Host field fails in every version, even with the same value. Having none is accepted
// only below HTTP/1.1.
bool HostAcceptable(const bhttp::fields& fields, unsigned version) {
    std::size_t count = 0;
    for (const auto& field : fields) {
        if (field.name() != bhttp::field::host) {
            continue;
        }
        if (++count > 1 ||
            !IsUriHost(std::string_view(field.value().data(), field.value().size()))) {
            return false;
        }
    }
    return count == 1 || version < 11;
}

std::optional<bhttp::status> StatusForReadError(const beast::error_code& ec, bool bytesReceived) {
    if (ec == bhttp::error::header_limit || ec == bhttp::error::buffer_overflow) {
        return bhttp::status::request_header_fields_too_large;
    }
    if (ec == bhttp::error::body_limit) {
        return bhttp::status::payload_too_large;
    }
    // Without a single byte received there is no request to answer, so an idle connection gets no
    // status.
    if (ec == beast::error::timeout) {
        return bytesReceived ? std::optional{bhttp::status::request_timeout} : std::nullopt;
    }
    // The peer is gone or the socket itself failed, so no answer could reach it. These must be
    // sorted out before the final return, which would turn them into 400.
    if (ec == bhttp::error::end_of_stream || ec == bhttp::error::partial_message ||
        ec == boost::asio::error::eof || ec == boost::asio::error::connection_reset ||
        ec == boost::asio::error::operation_aborted || ec == boost::asio::error::broken_pipe ||
        ec.category() == boost::asio::error::get_system_category()) {
        return std::nullopt;
    }
    // Everything else is the parser refusing what it was sent.
    return bhttp::status::bad_request;
}

// Builds the fixed 29-character form, such as "Thu, 01 Jan 1970 00:00:00 GMT" for the epoch. The
// names come from tables because strftime's follow the locale.
std::string HttpDate(std::chrono::system_clock::time_point when) {
    static constexpr std::array<const char*, 7> kDays{"Sun", "Mon", "Tue", "Wed",
                                                      "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const time_t seconds = std::chrono::system_clock::to_time_t(when);
    struct tm parts {};
    // Fills a local struct, so concurrent callers do not share gmtime's static one. tm_wday counts
    // from Sunday and tm_mon from January, both from 0, matching the tables.
    gmtime_r(&seconds, &parts);
    std::string out;
    out.reserve(29);
    out += kDays[static_cast<std::size_t>(parts.tm_wday)];
    out += ", ";
    AppendTwoDigits(out, parts.tm_mday);
    out += ' ';
    out += kMonths[static_cast<std::size_t>(parts.tm_mon)];
    out += ' ';
    const int year = parts.tm_year + 1900;
    AppendTwoDigits(out, year / 100);
    AppendTwoDigits(out, year % 100);
    out += ' ';
    AppendTwoDigits(out, parts.tm_hour);
    out += ':';
    AppendTwoDigits(out, parts.tm_min);
    out += ':';
    AppendTwoDigits(out, parts.tm_sec);
    out += " GMT";
    return out;
}

}  // namespace zr::http
