// Feeds bytes to the request parser the sessions use, in pieces as a socket delivers them, with
// the head checks a session applies once the header is in (Transfer-Encoding, Host, version) and
// a body charged to a small budget. It asserts what keeps requests from being read differently
// here and in a proxy in front: an accepted Transfer-Encoding is exactly "chunked" and the
// parser reads the body chunked; a body with a Content-Length has exactly that length; a body
// never passes its limit nor the budget, and the budget is whole again once the body goes. A
// second mode frames a payload of the input as chunks (sizes, extensions and trailers from the
// input) and asserts that it reads back whole.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <boost/asio/buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/HttpMessages.h"
#include "platform/http/RequestBody.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/UriHost.h"

namespace {

namespace bhttp = boost::beast::http;
using zr::http::BodyBudget;
using zr::http::BodyCharge;
using zr::http::BudgetedBody;

void Require(bool condition) {
    if (!condition) std::abort();
}

std::string_view View(boost::beast::string_view text) {
    return {text.data(), text.size()};
}

// The codings of every Transfer-Encoding field, lower case, parameters and blanks dropped.
std::vector<std::string> Codings(const bhttp::fields& fields) {
    std::vector<std::string> codings;
    for (const auto& field : fields) {
        if (field.name() != bhttp::field::transfer_encoding) continue;
        std::string_view rest = View(field.value());
        while (true) {
            const std::size_t comma = rest.find(',');
            std::string_view coding = rest.substr(0, comma);
            coding = coding.substr(0, coding.find(';'));
            while (!coding.empty() && (coding.front() == ' ' || coding.front() == '\t'))
                coding.remove_prefix(1);
            while (!coding.empty() && (coding.back() == ' ' || coding.back() == '\t'))
                coding.remove_suffix(1);
            if (!coding.empty()) codings.push_back(zr::AsciiLowerCase(coding));
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    return codings;
}

struct Outcome {
    bool done = false;
    bool refused = false;  // by a head check, as a session refuses it
    bool exhausted = false;
    boost::beast::error_code error;
};

// Reads `bytes` in pieces of `piece` bytes as a session does; `body` is the body read so far.
Outcome Read(bhttp::request_parser<BudgetedBody>& parser, std::string_view bytes, std::size_t piece,
             std::size_t bodyLimit, BodyBudget& budget, std::size_t budgetLimit) {
    Outcome outcome;
    std::string pending;
    bool headerChecked = false;
    std::size_t at = 0;
    while (!parser.is_done()) {
        const bool more = at < bytes.size();
        if (more) {
            pending.append(bytes.substr(at, piece));
            at += std::min(piece, bytes.size() - at);
        }
        boost::beast::error_code ec;
        std::size_t used = 0;
        if (pending.empty() && !more) {
            parser.put_eof(ec);
        } else {
            used = parser.put(boost::asio::buffer(pending.data(), pending.size()), ec);
            pending.erase(0, used);
        }
        Require(budget.Used() <= budgetLimit);
        Require(parser.get().body().text.size() <= bodyLimit);
        if (ec == bhttp::error::need_more) {
            if (!more) {
                parser.put_eof(ec);
                if (ec) {
                    outcome.error = ec;
                    return outcome;
                }
            }
            continue;
        }
        if (ec) {
            outcome.error = ec;
            outcome.exhausted = parser.get().body().charge->Exhausted();
            return outcome;
        }
        if (parser.is_header_done() && !headerChecked) {
            headerChecked = true;
            const auto& header = parser.get();
            const auto refusal = zr::http::TransferEncodingRefusal(header, header.version());
            const std::vector<std::string> codings = Codings(header);
            const bool hasCoding = header.find(bhttp::field::transfer_encoding) != header.end();
            if (!refusal && hasCoding) {
                // Accepted framing is chunked alone, and the parser reads it so.
                Require(header.version() >= 11);
                Require(codings.size() == 1 && codings.front() == "chunked");
                Require(parser.chunked());
            }
            if (!hasCoding) Require(!parser.chunked());
            if (refusal)
                Require(*refusal == bhttp::status::bad_request ||
                        *refusal == bhttp::status::not_implemented);
            const bool hostOk = zr::http::HostAcceptable(header, header.version());
            if (hostOk) {
                std::size_t hosts = 0;
                for (const auto& field : header) {
                    if (field.name() != bhttp::field::host) continue;
                    ++hosts;
                    Require(zr::IsUriHost(View(field.value())));
                }
                Require(hosts == 1 || (hosts == 0 && header.version() < 11));
            }
            if (refusal || !hostOk) {
                outcome.refused = true;
                return outcome;
            }
        }
        if (!more && pending.empty() && !parser.is_done()) {
            parser.put_eof(ec);
            if (ec) {
                outcome.error = ec;
                return outcome;
            }
        }
    }
    outcome.done = true;
    return outcome;
}

// A chunked request for `payload`, cut into chunks whose sizes the input chooses.
std::string Chunked(FuzzedDataProvider& input, const std::string& payload) {
    std::string request = "POST /soap HTTP/1.1\r\nHost: example.nl\r\n";
    request += input.ConsumeBool() ? "Transfer-Encoding: chunked\r\n"
                                   : "Transfer-Encoding: Chunked ;q=1\r\n";
    request += "\r\n";
    std::size_t at = 0;
    while (at < payload.size()) {
        const std::size_t size = std::min<std::size_t>(
            input.ConsumeIntegralInRange<std::size_t>(1, 300), payload.size() - at);
        static constexpr char kHex[] = "0123456789abcdef";
        std::string length;
        for (std::size_t rest = size; rest != 0; rest >>= 4) length.insert(0, 1, kHex[rest & 15]);
        if (input.ConsumeBool()) length.insert(0, input.ConsumeIntegralInRange(0, 3), '0');
        request += length;
        if (input.ConsumeBool()) request += ";name=\"value\"";
        request += "\r\n";
        request.append(payload, at, size);
        request += "\r\n";
        at += size;
    }
    request += "0\r\n";
    if (input.ConsumeBool()) request += "Trailer-Field: x\r\n";
    request += "\r\n";
    return request;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const bool framed = input.ConsumeBool();
    const std::size_t bodyLimit = input.ConsumeIntegralInRange<std::size_t>(0, 4096);
    const std::size_t budgetLimit = input.ConsumeIntegralInRange<std::size_t>(0, 4096);
    const std::size_t piece = input.ConsumeIntegralInRange<std::size_t>(1, 512);
    std::string payload;
    std::string bytes;
    if (framed) {
        payload = input.ConsumeRandomLengthString(2048);
        bytes = Chunked(input, payload);
    } else {
        bytes = input.ConsumeRemainingBytesAsString();
    }

    BodyBudget budget(budgetLimit);
    {
        bhttp::request_parser<BudgetedBody> parser;
        parser.header_limit(2048);
        parser.body_limit(bodyLimit);
        parser.get().body().charge = std::make_unique<BodyCharge>(budget);
        const Outcome outcome = Read(parser, bytes, piece, bodyLimit, budget, budgetLimit);
        if (outcome.done) {
            const auto& request = parser.get();
            const std::string& body = request.body().text;
            if (!parser.chunked()) {
                if (const auto length = parser.content_length_remaining(); length)
                    Require(*length == 0);
                const auto declared = request.find(bhttp::field::content_length);
                if (declared != request.end()) {
                    const std::string_view text = View(declared->value());
                    unsigned long long length = 0;
                    const auto [end, ec] =
                        std::from_chars(text.data(), text.data() + text.size(), length);
                    if (ec == std::errc() && end == text.data() + text.size())
                        Require(length == body.size());
                }
            }
            if (framed) Require(body == payload);
            Require(budget.Used() == body.size());
            const zr::http::IncomingRequest incoming =
                zr::http::ToIncomingRequest(parser.release());
            Require(incoming.body.size() <= bodyLimit);
        } else if (framed && !outcome.refused && payload.size() <= bodyLimit &&
                   payload.size() <= budgetLimit) {
            // A well-framed body within both bounds is read.
            std::abort();
        }
    }
    Require(budget.Used() == 0);
    return 0;
}
