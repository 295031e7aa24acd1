/*
 * Checks the functions that translate between HTTP on the wire and the server's own types, without
 * opening a socket: the date text, the answer to a failed read, the verdict on Transfer-Encoding,
 * and the finished response. Most work through a table in which an empty optional means that there
 * is no status to answer with.
 */
#include "platform/http/HttpMessages.h"

#include <gtest/gtest.h>

#include <boost/asio/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>

namespace zr::http {
namespace {

namespace bhttp = boost::beast::http;
using std::chrono::system_clock;

TEST(HttpDate, WritesTheImfFixdate) {
    // The last row is one second before the year 2100 and lies past 2147483647, so it also catches
    // seconds squeezed into 32 bits.
    const std::pair<long long, const char*> cases[] = {
        {0, "Thu, 01 Jan 1970 00:00:00 GMT"},
        {784111777, "Sun, 06 Nov 1994 08:49:37 GMT"},
        {4102444799, "Thu, 31 Dec 2099 23:59:59 GMT"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(HttpDate(system_clock::time_point(std::chrono::seconds(seconds))), text);
    }
}

TEST(StatusForReadError, MapsEachFailureToItsAnswer) {
    using boost::beast::error_code;
    struct Case {
        error_code ec;
        // Matters for the timeout: with true it becomes a 408, with false there is no answer, so a
        // silent connection just ends.
        bool bytes;
        std::optional<bhttp::status> status;
    };
    // Errors in what the client sent get a 4xx status. An ended, cut off, reset or cancelled
    // connection gets none.
    const Case cases[] = {
        {bhttp::error::header_limit, true, bhttp::status::request_header_fields_too_large},
        {bhttp::error::buffer_overflow, true, bhttp::status::request_header_fields_too_large},
        {bhttp::error::body_limit, true, bhttp::status::payload_too_large},
        {boost::beast::error::timeout, true, bhttp::status::request_timeout},
        {boost::beast::error::timeout, false, std::nullopt},
        {bhttp::error::bad_method, true, bhttp::status::bad_request},
        {bhttp::error::bad_version, true, bhttp::status::bad_request},
        {bhttp::error::bad_content_length, true, bhttp::status::bad_request},
        {bhttp::error::end_of_stream, true, std::nullopt},
        {bhttp::error::partial_message, true, std::nullopt},
        {boost::asio::error::connection_reset, true, std::nullopt},
        {boost::asio::error::operation_aborted, true, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StatusForReadError(c.ec, c.bytes), c.status) << c.ec.message();
    }
}

TEST(TransferEncodingRefusal, AcceptsOnlyExactlyChunked) {
    struct Case {
        std::vector<const char*> values;  // one Transfer-Encoding field each
        // Beast's notation: 11 is HTTP/1.1 and 10 is HTTP/1.0.
        unsigned version;
        std::optional<bhttp::status> refusal;
    };
    // For a coding whose end cannot be relied on: chunked is missing, repeated or not last, or the
    // request is HTTP/1.0. An example is "chunked, gzip".
    const auto bad = bhttp::status::bad_request;
    // For a well-formed list that ends in chunked but has another coding before it, as in "gzip,
    // chunked", whether it comes in one field or in two.
    const auto unsupported = bhttp::status::not_implemented;
    const Case cases[] = {
        {{}, 11, std::nullopt},
        {{"chunked"}, 11, std::nullopt},
        {{"Chunked"}, 11, std::nullopt},
        {{" chunked ,"}, 11, std::nullopt},
        {{"chunked"}, 10, bad},
        {{"xchunked"}, 11, bad},
        {{"chunkedx"}, 11, bad},
        {{"gzip"}, 11, bad},
        {{""}, 11, bad},
        {{"chunked, gzip"}, 11, bad},
        {{"chunked", "chunked"}, 11, bad},
        {{"gzip, chunked"}, 11, unsupported},
        {{"gzip", "chunked"}, 11, unsupported},
        {{"identity;q=1, chunked"}, 11, unsupported},
    };
    for (const Case& c : cases) {
        bhttp::fields fields;
        std::string shown;
        for (const char* value : c.values) {
            // insert adds a field where set would replace it, so a row with two values yields two
            // separate fields.
            fields.insert(bhttp::field::transfer_encoding, value);
            shown += std::string("[") + value + "]";
        }
        EXPECT_EQ(TransferEncodingRefusal(fields, c.version), c.refusal) << shown << c.version;
    }
}

TEST(MakeResponse, AnswersAnImpossibleStatusAs500) {
    // Besides numbers that are no status, 100 and 101 are turned down because they are interim
    // answers and cannot end a request.
    for (int status : {0, 99, 100, 101, 600, -1}) {
        OutgoingResponse response;
        response.status = status;
        EXPECT_EQ(MakeResponse(std::move(response), 11, true, false).result_int(), 500u) << status;
    }
}

TEST(MakeResponse, SendsNoBodyWithNoContentOrNotModified) {
    for (int status : {204, 304}) {
        OutgoingResponse response;
        response.status = status;
        // Given on purpose, so that the empty body below shows it was removed.
        response.body = "dropped";
        const BeastResponse out = MakeResponse(std::move(response), 11, true, false);
        EXPECT_EQ(out.result_int(), static_cast<unsigned>(status));
        EXPECT_EQ(out.body(), "");
        // The length header must be absent too, not merely zero.
        EXPECT_EQ(out.count(boost::beast::http::field::content_length), 0u);
    }
}

}  // namespace
}  // namespace zr::http
