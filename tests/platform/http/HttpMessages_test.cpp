/*
 * Runs the message helpers directly, without a server or a socket: the date format, the status
 * that answers a failed read, the rules for Transfer-Encoding and Host, and the building of a
 * response. The three rule checks are tables of cases passed through one loop, and what went in is
 * streamed into the assertion so that a failing row can be found. An empty optional in a table
 * means that there is nothing to refuse or to send.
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

// The rows are the epoch itself, a date whose day needs a leading zero (6 November comes out as
// 06), and the last second before the year 2100.
TEST(HttpDate, WritesTheImfFixdate) {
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
        // Passed as the second argument. Two rows here differ in nothing else: a timeout gives 408
        // when it is true and no status when it is false.
        bool bytes;
        std::optional<bhttp::status> status;
    };
    // Limits and malformed input get a status the client can still read. A connection that ended,
    // was reset or was aborted gets none, even with the flag set.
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
        unsigned version;
        std::optional<bhttp::status> refusal;
    };
    const auto bad = bhttp::status::bad_request;
    const auto unsupported = bhttp::status::not_implemented;
    // The whole token must match, in either case, and an empty list element is ignored. If chunked
    // is not the last coding, the end of the body cannot be found: 400. If chunked comes last but
    // another coding stands before it, the framing is clear and the coding is not supported: 501.
    // HTTP/1.0 and a repeated chunked also give 400.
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
            // insert adds a field beside those of the same name where set would replace them, so
            // {"gzip", "chunked"} arrives as two fields and must be judged like "gzip, chunked".
            fields.insert(bhttp::field::transfer_encoding, value);
            shown += std::string("[") + value + "]";
        }
        EXPECT_EQ(TransferEncodingRefusal(fields, c.version), c.refusal) << shown << c.version;
    }
}

TEST(HostAcceptable, TakesOneHostAsUrlsWriteItAndNothingElse) {
    struct Case {
        std::vector<std::string> values;  // one Host field each
        unsigned version;
        bool acceptable;
    };
    // 250 letters and the five characters of ":8080" make 255, which is accepted. The row that
    // puts one more letter in front has 256 and is refused.
    const std::string longest = std::string(250, 'a') + ":8080";
    // A missing Host passes for version 10 alone, while two Host fields are refused even when they
    // are equal. The last two rows give std::string an explicit length because a plain literal
    // would end at its first NUL, and the bytes after it would go untested.
    const Case cases[] = {
        {{"www.gemeente.example"}, 11, true},
        {{"WWW.Gemeente.Example:443"}, 11, true},
        {{"127.0.0.1:8080"}, 11, true},
        {{"[::1]:8080"}, 11, true},
        {{"[2001:db8::1]"}, 11, true},
        {{"[v1.fe80::a+en1]"}, 11, true},
        {{"host_name~1"}, 11, true},
        {{"xn--caf-dma.example"}, 11, true},
        {{"a%2Db.example"}, 11, true},
        {{"a!$&'()*+,;=b"}, 11, true},
        {{"h:"}, 11, true},
        {{""}, 11, true},  // an empty reg-name, as a client without an authority sends it
        {{longest}, 11, true},
        {{"a" + longest}, 11, false},
        {{}, 10, true},
        {{}, 11, false},
        {{"a.example", "b.example"}, 11, false},
        {{"a.example", "a.example"}, 10, false},
        {{"evil.example/<x>"}, 11, false},
        {{"evil.example\\x"}, 11, false},
        {{"a b"}, 11, false},
        {{"user@host"}, 11, false},
        {{"host:80a"}, 11, false},
        {{"host:80:81"}, 11, false},
        {{"a%2"}, 11, false},
        {{"a%zz"}, 11, false},
        {{"[::1"}, 11, false},
        {{"[::1]x"}, 11, false},
        {{"[1.2.3]"}, 11, false},
        {{"[fe80::1%25eth0]"}, 11, false},
        {{"\"q\""}, 11, false},
        {{"h\xc3\xa9"}, 11, false},
        {{std::string("[2001:db8::1\0]", 15)}, 11, false},
        {{std::string("[::1\0x]:80", 11)}, 11, false},
    };
    for (const Case& c : cases) {
        bhttp::fields fields;
        std::string shown;
        for (const std::string& value : c.values) {
            fields.insert(bhttp::field::host, value);
            shown += "[" + value + "]";
        }
        EXPECT_EQ(HostAcceptable(fields, c.version), c.acceptable) << shown << c.version;
    }
}

TEST(MakeResponse, AnswersAnImpossibleStatusAs500) {
    // 100 and 101 are interim statuses that cannot end a call; the others lie outside the
    // three-digit range of 100 to 599.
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
        // A body is set on purpose, so that the test fails if it is passed on with a status that
        // allows none.
        response.body = "dropped";
        const BeastResponse out = MakeResponse(std::move(response), 11, true, false);
        EXPECT_EQ(out.result_int(), static_cast<unsigned>(status));
        EXPECT_EQ(out.body(), "");
        // Zero fields means that the header is absent altogether, which differs from a
        // Content-Length of 0.
        EXPECT_EQ(out.count(boost::beast::http::field::content_length), 0u);
    }
}

}  // namespace
}  // namespace zr::http
