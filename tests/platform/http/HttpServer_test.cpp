/*
 * Drives a real server on a loopback port with raw request bytes and checks its answers, its
 * connection handling, its limits, its spooling and its shutdown. The target of a request selects
 * both the class that FakeHandler gives it and what the handler then does. Calls under /block hold
 * their request threads until the gate opens, which lets a test build up a known load. A test
 * calls Start with adjusted limits, sends, waits on the counters of the handler or the server
 * until the load is in place, asserts, and opens the gate before it reads the held answers. Those
 * waits matter, because requests reach the handler on other threads and in no fixed order.
 */
#include "platform/http/HttpServer.h"
#include "platform/http/HttpMessages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "RawHttpClient.h"
#include "TempFolder.h"
#include "platform/http/Limits.h"

namespace zr::http {
namespace {

using namespace std::chrono_literals;
using test::RawHttpClient;
using test::RawResponse;

// A handler that echoes what it was handed; targets under /block wait until the test opens the
// gate, /throw fails.
class FakeHandler : public RequestHandler {
  public:
    // The class and the waiting are decided apart from each other. A plain /block is Light,
    // /block/heavy is Heavy and /block/perclient is HeavyPerClient, yet all three wait at the
    // gate, because Answer looks at the common prefix alone.
    RequestClass Classify(const IncomingRequest& request) const noexcept override {
        // rfind with position 0 can match at the start only, so this asks whether the target
        // begins with the text.
        if (request.target.rfind("/inline", 0) == 0) return RequestClass::Inline;
        if (request.target.rfind("/block/perclient", 0) == 0) return RequestClass::HeavyPerClient;
        return request.target.rfind("/block/heavy", 0) == 0 ? RequestClass::Heavy
                                                            : RequestClass::Light;
    }

    bool Handle(const IncomingRequest& request, ResponseWriter& writer) const override {
        if (request.target.rfind("/stream", 0) == 0) {
            const bool complete = Stream(request, writer);
            // Counted when Stream returns, whatever it returned, so a test can learn that the
            // handler is done while the client has not yet read a byte.
            ++streamed_;
            return complete;
        }
        // Answer throws for /throw before WriteWhole is entered, so nothing has been written by
        // then and the server can still send a 500.
        return WriteWhole(writer, Answer(request));
    }

    // /stream/<pieces>[/known][/break]: that many pieces of kPiece bytes, each its own digit,
    // with the length announced or not, broken off after the last piece or complete.
    static constexpr std::size_t kPiece = 50000;
    // The digit shows which piece the bytes came from: piece 3 is all '3' and piece 12 is all '2'.
    // A lost piece or two swapped neighbours therefore change the body that the tests compare.
    static std::string Piece(int i) { return std::string(kPiece, static_cast<char>('0' + i % 10)); }
    static bool Stream(const IncomingRequest& request, ResponseWriter& writer) {
        // "/stream/" has eight characters, and stoi stops at the first character that is no digit,
        // so "/stream/9/known" gives 9. A target without a number after the prefix throws.
        const int pieces = std::stoi(request.target.substr(8));
        const bool known = request.target.find("/known") != std::string::npos;
        const bool broken = request.target.find("/break") != std::string::npos;
        // The value of Bad carries a line break followed by what looks like another header. The
        // streaming test expects neither Bad nor Injected in the answer. With /known the announced
        // length is pieces times kPiece, so 9 pieces announce 450000 bytes.
        if (!writer.Start(200, "text/plain", {{"X-Piece", "yes"}, {"Bad", "a\r\nInjected: 1"}},
                          known ? std::optional<std::size_t>(pieces * kPiece) : std::nullopt)) {
            return false;
        }
        for (int i = 0; i < pieces; ++i) {
            // A failed Write ends the call at once, which gives its request thread back instead of
            // producing pieces that nobody will receive.
            if (!writer.Write(Piece(i))) return false;
        }
        // For /break the pieces have been written in full by now; the false alone tells the server
        // that the answer must not be ended as a complete one.
        return !broken;
    }

    OutgoingResponse Answer(const IncomingRequest& request) const {
        if (request.target.rfind("/block", 0) == 0) {
            // The wait releases the mutex, so several calls can stand at the gate together.
            // blocked_ counts arrivals and never goes down, and calls that come after the gate has
            // opened are still counted but pass straight through.
            std::unique_lock lock(mutex_);
            ++blocked_;
            // Waiting calls and WaitBlocked share one condition variable, so notify_all is needed:
            // notify_one might wake another blocked call and leave the test waiting.
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_; });
        }
        if (request.target == "/throw") {
            throw std::runtime_error("handler failed");
        }
        OutgoingResponse response;
        response.status = request.target == "/teapot" ? 418 : 200;
        response.contentType = "text/plain";
        // The echo puts brackets round a SOAPAction that was sent and writes none without them, so
        // an empty value shows as action=[] and a missing header as action=none.
        response.body = request.method + " " + request.target + " host=" + request.host +
                        " type=" + request.contentType + " action=" +
                        (request.soapAction ? "[" + *request.soapAction + "]" : "none") +
                        " body=" + request.body;
        if (request.target == "/peer") {
            response.body = request.peerAddress + " " + std::to_string(request.version);
            for (const HeaderField& field : request.headers) {
                response.body += " " + field.name + "=" + field.value;
            }
        }
        // Streamed answers and the call that throws do not come past here. Tests of refused
        // requests compare this count to show that the handler never answered them.
        ++handled_;
        return response;
    }

    // The count is the total since the fixture was made, not the number waiting now. After five
    // seconds it throws, which fails the test; TearDown still runs then and opens the gate.
    void WaitBlocked(int count) const {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, 5s, [&] { return blocked_ >= count; })) {
            throw std::runtime_error("the blocked calls did not arrive");
        }
    }
    // The gate stays open from here on, so a test has to finish its checks on held calls before it
    // calls this.
    void Open() const {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    int Handled() const { return handled_; }
    // Stream answers the handler has written to their end.
    int Streamed() const { return streamed_; }

  private:
    // The handler interface is const while the handler records what happens to it, hence the
    // mutable members. mutex_ guards blocked_ and open_; the two atomic counters are read from the
    // test's thread without it.
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable int blocked_ = 0;
    mutable bool open_ = false;
    mutable std::atomic<int> handled_{0};
    mutable std::atomic<int> streamed_{0};
};

// The short timeouts let the tests that wait for one finish quickly. A test that keeps connections
// or calls waiting has to raise the matching timeout, or the server may close them before the
// assertions are reached. Limits not set here keep the defaults of ServerLimits.
ServerLimits FastLimits() {
    ServerLimits limits;
    limits.requestThreads = 4;
    limits.ioThreads = 2;
    limits.headerTimeout = 300ms;
    limits.readTimeout = 300ms;
    limits.idleTimeout = 300ms;
    limits.writeTimeout = 2s;
    limits.lingerTimeout = 300ms;
    return limits;
}

class HttpServerTest : public ::testing::Test {
  protected:
    // spooled: long answers may go to files of spoolFolder_; else they keep to memory.
    void Start(ServerLimits limits = FastLimits(), bool spooled = false) {
        server_ = std::make_unique<HttpServer>(handler_, limits);
        // The spool folder and the proxies are handed over before Listen, so that they are in
        // place when the first connection arrives.
        if (spooled) server_->SpoolInto(spoolFolder_.Path());
        server_->UseProxies(proxies_);
        // Port 0 lets the system pick a free port, so tests do not collide with other processes.
        // The returned endpoint must name the port picked and not the 0 that was asked for.
        const std::string endpoint = server_->Listen("127.0.0.1", 0);
        EXPECT_EQ(endpoint, "127.0.0.1:" + std::to_string(server_->Port()));
    }
    void TearDown() override {
        // The gate opens before the server goes. A test that failed early may have left calls
        // waiting there, and their request threads could not end otherwise.
        handler_.Open();
        server_.reset();
    }
    unsigned short Port() const { return server_->Port(); }

    RawResponse Call(std::string_view request) {
        RawHttpClient client(Port());
        // An ASSERT would return without a value, which a function that returns a RawResponse
        // cannot do, so a failed send is recorded here and the read is still tried.
        EXPECT_TRUE(client.Send(request));
        return client.Read();
    }

    FakeHandler handler_;
    test::TempFolder spoolFolder_;
    ProxyTrustSlot proxies_;
    // Declared last and therefore destroyed first: the server uses the handler and the proxies
    // above, which have to outlive it. TearDown normally empties it earlier.
    std::unique_ptr<HttpServer> server_;
};

TEST_F(HttpServerTest, HandsTheRequestToTheHandlerAndWritesItsAnswer) {
    Start();
    // The quotes round the SOAPAction value are part of what the handler receives, and the Host
    // keeps its port; the echo shows both unchanged.
    const RawResponse response = Call(
        "POST /x/soap?wsdl HTTP/1.1\r\nHost: example.org:8080\r\nContent-Type: text/xml\r\n"
        "SOAPAction: \"urn:a#b\"\r\nContent-Length: 5\r\n\r\nhello");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body,
              "POST /x/soap?wsdl host=example.org:8080 type=text/xml action=[\"urn:a#b\"] "
              "body=hello");
    EXPECT_EQ(response.Header("Content-Type"), "text/plain");
    EXPECT_EQ(response.Header("Server"), "koltserver");
    EXPECT_EQ(response.Header("Content-Length"), std::to_string(response.body.size()));
}

TEST_F(HttpServerTest, GivesTheHandlerThePeerTheVersionAndEveryHeaderWithRepeatsInOrder) {
    Start();
    // The second forwarded header was sent after Host but is listed before it: fields with the
    // same name stand together, in the order of their arrival, and each keeps its own spelling.
    // The 10 after the peer's address is the HTTP version.
    EXPECT_EQ(Call("GET /peer HTTP/1.0\r\nX-Forwarded-For: 10.0.0.1\r\nHost: h\r\n"
                   "x-forwarded-for: 10.0.0.2\r\n\r\n")
                  .body,
              "127.0.0.1 10 X-Forwarded-For=10.0.0.1 x-forwarded-for=10.0.0.2 Host=h");
}

TEST_F(HttpServerTest, StreamsALongAnswerChunkedOrUpToTheCloseAndSendsAShortOneWhole) {
    struct Case {
        const char* name;
        std::string request;
        const char* framing;  // "chunked", "length", "close"
        bool staysOpen;
    };
    // Chunked coding belongs to HTTP/1.1, so an HTTP/1.0 client can learn the end of an
    // unannounced answer from the close alone, even when it asked for keep-alive. One piece of
    // 50000 bytes is short enough to be sent whole, so it gets a Content-Length although the
    // handler announced none.
    const Case cases[] = {
        {"unknown length, HTTP/1.1", "GET /stream/9 HTTP/1.1\r\nHost: h\r\n\r\n", "chunked", true},
        {"unknown length, HTTP/1.0", "GET /stream/9 HTTP/1.0\r\n\r\n", "close", false},
        {"unknown length, HTTP/1.0 kept alive",
         "GET /stream/9 HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", "close", false},
        {"known length", "GET /stream/9/known HTTP/1.1\r\nHost: h\r\n\r\n", "length", true},
        {"short, unknown length", "GET /stream/1 HTTP/1.1\r\nHost: h\r\n\r\n", "length", true},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawHttpClient client(Port());
        ASSERT_TRUE(client.Send(c.request));
        const RawResponse response = client.Read();
        EXPECT_EQ(response.status, 200);
        EXPECT_TRUE(response.complete);
        const int pieces = std::string(c.request).find("/stream/9") != std::string::npos ? 9 : 1;
        std::string expected;
        for (int i = 0; i < pieces; ++i) expected += FakeHandler::Piece(i);
        EXPECT_EQ(response.body.size(), expected.size());
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both bodies on a failure, up
        // to 450000 bytes each. The size check before it says how much is missing.
        EXPECT_TRUE(response.body == expected);
        EXPECT_EQ(response.Header("X-Piece"), "yes");
        EXPECT_EQ(response.Header("Injected"), "");
        EXPECT_EQ(response.Header("Bad"), "");
        EXPECT_EQ(response.Header("Transfer-Encoding"),
                  std::string(c.framing) == "chunked" ? "chunked" : "");
        EXPECT_EQ(response.Header("Content-Length").empty(), std::string(c.framing) != "length");
        // A second call on the same connection succeeds only if the first body ended exactly where
        // its framing said, with no stray bytes after it.
        if (c.staysOpen) {
            ASSERT_TRUE(client.Send("GET /after HTTP/1.1\r\nHost: h\r\n\r\n"));
            EXPECT_EQ(client.Read().body, "GET /after host=h type= action=none body=");
        } else {
            EXPECT_TRUE(client.WaitForClose());
        }
    }
}

TEST_F(HttpServerTest, AnAnswerBrokenOffAfterItsFirstBytesEndsWithoutItsEnd) {
    Start();
    // In both cases the handler writes nine pieces and then returns false. The second has by then
    // handed over the whole 450000 bytes it announced, and the client must still see the answer as
    // incomplete. The status remains 200 because the head has already been sent.
    for (const char* target : {"/stream/9/break", "/stream/9/known/break"}) {
        SCOPED_TRACE(target);
        RawHttpClient client(Port());
        ASSERT_TRUE(client.Send(std::string("GET ") + target + " HTTP/1.1\r\nHost: h\r\n\r\n"));
        const RawResponse response = client.Read();
        EXPECT_EQ(response.status, 200);
        EXPECT_FALSE(response.complete);
        EXPECT_TRUE(client.WaitForClose());
    }
    // Broken off before anything went out, it is still a plain 500.
    RawHttpClient client(Port());
    ASSERT_TRUE(client.Send("GET /stream/1/break HTTP/1.1\r\nHost: h\r\n\r\n"));
    const RawResponse response = client.Read();
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.body, "Internal Server Error");
}

TEST_F(HttpServerTest, TellsAnEmptySoapActionFromAMissingOne) {
    Start();
    EXPECT_EQ(Call("GET /a HTTP/1.1\r\nHost: h\r\nSOAPAction:\r\n\r\n").body,
              "GET /a host=h type= action=[] body=");
    EXPECT_EQ(Call("GET /a HTTP/1.1\r\nHost: h\r\n\r\n").body,
              "GET /a host=h type= action=none body=");
}

TEST_F(HttpServerTest, PassesTheHandlersStatusAndAnswers500WhenItThrows) {
    Start();
    EXPECT_EQ(Call("GET /teapot HTTP/1.1\r\nHost: h\r\n\r\n").status, 418);
    EXPECT_EQ(Call("GET /throw HTTP/1.1\r\nHost: h\r\n\r\n").status, 500);
    // A handler that throws costs its own call an answer; the server goes on serving others.
    EXPECT_EQ(Call("GET /after HTTP/1.1\r\nHost: h\r\n\r\n").status, 200);
}

TEST_F(HttpServerTest, KeepsAliveAndAnswersPipelinedRequestsInOrder) {
    Start();
    RawHttpClient client(Port());
    ASSERT_TRUE(client.Send("GET /one HTTP/1.1\r\nHost: h\r\n\r\n"));
    EXPECT_EQ(client.Read().body, "GET /one host=h type= action=none body=");
    // Two requests go out in a single send, and the second has a body of one byte. Bytes read
    // beyond the end of /two must be kept for /three, and the answers must come back in the order
    // of the requests.
    ASSERT_TRUE(
        client.Send("GET /two HTTP/1.1\r\nHost: h\r\n\r\nGET /three HTTP/1.1\r\nHost: "
                    "h\r\nContent-Length: 1\r\n\r\nx"));
    EXPECT_EQ(client.Read().body, "GET /two host=h type= action=none body=");
    EXPECT_EQ(client.Read().body, "GET /three host=h type= action=none body=x");
}

TEST_F(HttpServerTest, FollowsTheConnectionRulesOfEachHttpVersion) {
    struct Case {
        const char* request;
        bool staysOpen;
    };
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nHost: h\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n", false},
        {"GET / HTTP/1.0\r\n\r\n", false},
        {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", true},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        RawHttpClient client(Port());
        ASSERT_TRUE(client.Send(c.request));
        const RawResponse first = client.Read();
        EXPECT_EQ(first.status, 200);
        // "GET / " has six characters, so the eight that follow are the version, such as HTTP/1.0.
        // The status line has to begin with that same version.
        EXPECT_EQ(first.head.substr(0, 8), std::string(c.request).substr(6, 8));
        if (c.staysOpen) {
            // The request is repeated unchanged, with its Connection header if it had one, so the
            // connection has to survive under the same terms.
            ASSERT_TRUE(client.Send(c.request));
            EXPECT_EQ(client.Read().status, 200);
        } else {
            // HTTP/1.0 closes unless asked otherwise; only 1.1 needs the header to say so.
            if (first.head.rfind("HTTP/1.1", 0) == 0) {
                EXPECT_EQ(first.Header("Connection"), "close");
            }
            EXPECT_TRUE(client.WaitForClose());
        }
    }
}

TEST_F(HttpServerTest, AnswersHeadWithTheLengthButWithoutTheBody) {
    Start();
    RawHttpClient client(Port());
    ASSERT_TRUE(client.Send("HEAD /page HTTP/1.1\r\nHost: h\r\n\r\n"));
    const RawResponse response = client.Read(true);
    EXPECT_EQ(response.status, 200);
    // The length is that of the echo a body would have carried, 41 characters here, although none
    // of them are sent.
    EXPECT_EQ(response.Header("Content-Length"),
              std::to_string(std::string("HEAD /page host=h type= action=none body=").size()));
    // The next answer follows directly: no body bytes were sent in between.
    ASSERT_TRUE(client.Send("GET /next HTTP/1.1\r\nHost: h\r\n\r\n"));
    EXPECT_EQ(client.Read().body, "GET /next host=h type= action=none body=");
}

TEST_F(HttpServerTest, SendsContinueWhenTheClientWaitsForIt) {
    Start();
    RawHttpClient client(Port());
    ASSERT_TRUE(
        client.Send("POST /c HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\n"
                    "Content-Length: 3\r\n\r\n"));
    // The body is held back until the interim answer has been read. Without the 100 both sides
    // would wait for each other until the read timed out.
    EXPECT_EQ(client.Read().status, 100);
    ASSERT_TRUE(client.Send("abc"));
    EXPECT_EQ(client.Read().body, "POST /c host=h type= action=none body=abc");
}

TEST_F(HttpServerTest, RefusesWhatExceedsTheSizeLimits) {
    struct Case {
        const char* name;
        std::string request;
        int status;
    };
    const std::string atLimit(kBodyLimit, 'a');
    // The chunk size 100000 is hexadecimal, 1048576 bytes, and has to equal kBodyLimit, the length
    // of atLimit; change both together. The chunk of one byte after it is what exceeds the limit.
    // In the header row the value of X-Big alone is as long as the limit, so the rest of the
    // header takes it over.
    const Case cases[] = {
        {"declared body over the limit",
         "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: " + std::to_string(kBodyLimit + 1) +
             "\r\n\r\n",
         413},
        {"chunked body over the limit",
         "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n100000\r\n" + atLimit +
             "\r\n1\r\nb\r\n0\r\n\r\n",
         413},
        {"header over the limit",
         "GET / HTTP/1.1\r\nHost: h\r\nX-Big: " + std::string(kHeaderLimit, 'x') + "\r\n\r\n", 431},
        {"body at the limit",
         "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: " + std::to_string(kBodyLimit) +
             "\r\n\r\n" + atLimit,
         200},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawHttpClient client(Port());
        // The result is ignored, because the server may answer and close before it has taken in
        // the whole request, which can make the send fail.
        client.Send(c.request);
        const RawResponse response = client.Read();
        EXPECT_EQ(response.status, c.status);
        // After a refusal the unread rest of the request may still be on its way and cannot be
        // told from a new request, so the connection must not be used again.
        if (c.status != 200) {
            EXPECT_EQ(response.Header("Connection"), "close");
            EXPECT_TRUE(client.WaitForClose());
        }
    }
}

TEST_F(HttpServerTest, AnswersGarbageWith400AndServesTheNextCall) {
    static constexpr char kBinary[] = "\x00\x01\x02\xff\xfe binary \r\n\r\n";
    Start();
    // The binary row is built with an explicit length because its first byte is NUL; sizeof less
    // one leaves out just the terminator. The last row gives both a length and a chunked coding,
    // two answers to where the body ends.
    const std::string garbage[] = {
        std::string(kBinary, sizeof kBinary - 1),
        "GET / HTTP/9.9\r\n\r\n",
        "GET / HTTP/1.1\r\nNo colon here\r\n\r\n",
        "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: x\r\n\r\n",
        // Two lengths that disagree would let a proxy and this server split requests apart.
        "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd",
        "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n"
        "0\r\n\r\n",
    };
    for (const std::string& bytes : garbage) {
        SCOPED_TRACE(bytes);
        RawHttpClient client(Port());
        client.Send(bytes);
        EXPECT_EQ(client.Read().status, 400);
        EXPECT_TRUE(client.WaitForClose());
        // Sent over a new connection after each row, to show that the bad input has harmed no more
        // than its own connection.
        EXPECT_EQ(Call("GET /good HTTP/1.1\r\nHost: h\r\n\r\n").status, 200);
    }
}

TEST_F(HttpServerTest, RefusesAHostThatIsNoHostNameOnEveryPathAndClosesTheConnection) {
    Start();
    // In order: characters that no host name has, a name of 300 characters, two Host fields, none
    // at all in HTTP/1.1, and a space in the name. The targets differ so that no path escapes the
    // check.
    const std::string requests[] = {
        "GET / HTTP/1.1\r\nHost: evil.example/<x>\r\n\r\n",
        "POST /soap/IPublicatieZaroService HTTP/1.1\r\nHost: " + std::string(300, 'h') +
            "\r\nContent-Length: 3\r\n\r\nabc",
        "GET /open/v1/ HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n",
        "GET /wsdl HTTP/1.1\r\n\r\n",
        "GET /wsdl HTTP/1.0\r\nHost: a b\r\n\r\n",
    };
    for (const std::string& request : requests) {
        SCOPED_TRACE(request);
        const int handled = handler_.Handled();
        RawHttpClient client(Port());
        ASSERT_TRUE(client.Send(request));
        const RawResponse refused = client.Read();
        EXPECT_EQ(refused.status, 400);
        EXPECT_EQ(refused.body, kBadHostText);
        EXPECT_TRUE(client.WaitForClose());
        // The count is unchanged, so the request was turned away before the handler could answer
        // it.
        EXPECT_EQ(handler_.Handled(), handled);
    }
    // An HTTP/1.0 client may leave Host out.
    EXPECT_EQ(Call("GET /good HTTP/1.0\r\n\r\n").status, 200);
}

TEST_F(HttpServerTest, RefusesEveryTransferCodingButChunkedAndServesNothingSmuggledBehindIt) {
    // A complete request placed where the body of the first one would be. A server that ignored
    // the unknown coding and looked for the next request behind the header would serve it.
    const std::string smuggled = "GET /smuggled HTTP/1.1\r\nHost: h\r\n\r\n";
    struct Case {
        std::string headers;
        int status;
    };
    // With a Content-Length equal to the size of the hidden request, the length could seem usable,
    // but the unknown coding still decides: 400. The last row ends in chunked and fails for its
    // gzip alone: 501.
    const Case cases[] = {
        {"Transfer-Encoding: xchunked\r\n", 400},
        {"Transfer-Encoding: xchunked\r\nContent-Length: " + std::to_string(smuggled.size()) +
             "\r\n",
         400},
        {"Transfer-Encoding: gzip\r\nContent-Length: " + std::to_string(smuggled.size()) + "\r\n",
         400},
        {"Transfer-Encoding: gzip, chunked\r\n", 501},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headers);
        RawHttpClient client(Port());
        client.Send("POST /x HTTP/1.1\r\nHost: h\r\n" + c.headers + "\r\n" + smuggled);
        const RawResponse response = client.Read();
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.Header("Connection"), "close");
        EXPECT_TRUE(client.WaitForClose());
    }
    // Looked at once after the whole table: neither the refused requests nor the ones behind them
    // were answered by the handler.
    EXPECT_EQ(handler_.Handled(), 0);
}

TEST_F(HttpServerTest, AHalfSentRequestHoldsNoRequestThreadAndTimesOutWith408) {
    ServerLimits limits = FastLimits();
    // With a single request thread, /meanwhile can be answered only if the unfinished request does
    // not occupy it.
    limits.requestThreads = 1;
    Start(limits);
    RawHttpClient slow(Port());
    // Ten bytes are declared and three sent, so the read waits for the rest until readTimeout, 300
    // ms here, and then gives the 408.
    ASSERT_TRUE(slow.Send("POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 10\r\n\r\nabc"));
    EXPECT_EQ(Call("GET /meanwhile HTTP/1.1\r\nHost: h\r\n\r\n").status, 200);
    EXPECT_EQ(slow.Read().status, 408);
    EXPECT_TRUE(slow.WaitForClose());
    EXPECT_EQ(handler_.Handled(), 1);
}

TEST_F(HttpServerTest, ClosesAConnectionThatStaysSilent) {
    Start();
    // Two kinds of silence are covered: a connection that never sends a byte, and one left open
    // after an answer without a further request.
    RawHttpClient idle(Port());
    EXPECT_TRUE(idle.WaitForClose());
    RawHttpClient kept(Port());
    ASSERT_TRUE(kept.Send("GET / HTTP/1.1\r\nHost: h\r\n\r\n"));
    EXPECT_EQ(kept.Read().status, 200);
    EXPECT_TRUE(kept.WaitForClose());
}

TEST_F(HttpServerTest, RunsTwentyFiveCallsAtOnce) {
    ServerLimits limits = FastLimits();
    limits.requestThreads = kRequestThreads;
    limits.readTimeout = 5s;
    Start(limits);
    std::vector<std::unique_ptr<RawHttpClient>> clients;
    for (int i = 0; i < kRequestThreads; ++i) {
        clients.push_back(std::make_unique<RawHttpClient>(Port()));
        ASSERT_TRUE(clients.back()->Send("GET /block HTTP/1.1\r\nHost: h\r\n\r\n"));
    }
    // No call can return before the gate opens, so this count is reached only when they are all
    // inside the handler together, each on a thread of its own.
    handler_.WaitBlocked(kRequestThreads);
    EXPECT_EQ(server_->QueuedRequests(), 0u);
    handler_.Open();
    for (auto& client : clients) {
        EXPECT_EQ(client->Read().status, 200);
    }
}

TEST_F(HttpServerTest, HeavyCallsLeaveThreadsForTheLightOnes) {
    ServerLimits limits = FastLimits();
    // Three threads, two of which may run heavy calls. Of the four heavy calls two block and two
    // have to queue, although the third thread is idle; /light then shows that it was kept free.
    limits.requestThreads = 3;
    limits.heavyThreads = 2;
    limits.readTimeout = 5s;
    Start(limits);
    std::vector<std::unique_ptr<RawHttpClient>> heavy;
    for (int i = 0; i < 4; ++i) {
        heavy.push_back(std::make_unique<RawHttpClient>(Port()));
        ASSERT_TRUE(heavy.back()->Send("GET /block/heavy HTTP/1.1\r\nHost: h\r\n\r\n"));
    }
    handler_.WaitBlocked(2);
    // The requests are read on other threads, so the test polls, for up to five seconds, until the
    // two have reached the queue.
    for (int attempt = 0; attempt < 500 && server_->QueuedRequests() < 2; ++attempt) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(server_->QueuedRequests(), 2u) << "heavy calls past their threads wait";
    EXPECT_EQ(Call("GET /light HTTP/1.1\r\nHost: h\r\n\r\n").status, 200);
    handler_.Open();
    for (auto& client : heavy) {
        EXPECT_EQ(client->Read().status, 200);
    }
}

TEST_F(HttpServerTest, InlineRequestsAreAnsweredWhileEveryRequestThreadIsBusy) {
    ServerLimits limits = FastLimits();
    limits.requestThreads = 1;
    limits.queueBound = 1;
    limits.readTimeout = 5s;
    Start(limits);
    std::vector<std::unique_ptr<RawHttpClient>> waiting;
    for (int i = 0; i < 2; ++i) {
        waiting.push_back(std::make_unique<RawHttpClient>(Port()));
        ASSERT_TRUE(waiting.back()->Send("GET /block HTTP/1.1\r\nHost: h\r\n\r\n"));
        // The first call must hold the only thread before the second is sent. Otherwise both could
        // be waiting at the same moment, and the queue of one would turn one of them away.
        if (i == 0) handler_.WaitBlocked(1);
    }
    for (int attempt = 0; attempt < 500 && server_->QueuedRequests() < 1; ++attempt) {
        std::this_thread::sleep_for(10ms);
    }
    // Neither a request thread nor a place in the queue is left, so an answer here must have
    // needed neither. The trailing underscore is there because inline is a keyword.
    const RawResponse inline_ = Call("GET /inline/page HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_EQ(inline_.status, 200);
    // The 503 also proves that the queue was still full while the inline call was answered.
    EXPECT_EQ(Call("GET /light HTTP/1.1\r\nHost: h\r\n\r\n").status, 503) << "the queue is full";
    handler_.Open();
    for (auto& client : waiting) {
        EXPECT_EQ(client->Read().status, 200);
    }
}

TEST_F(HttpServerTest, AnswersBusyWithTheExactTextWhenTheQueueIsFull) {
    ServerLimits limits = FastLimits();
    limits.requestThreads = 1;
    limits.queueBound = 2;
    limits.readTimeout = 5s;
    limits.idleTimeout = 5s;
    Start(limits);
    std::vector<std::unique_ptr<RawHttpClient>> waiting;
    for (int i = 0; i < 3; ++i) {
        waiting.push_back(std::make_unique<RawHttpClient>(Port()));
        ASSERT_TRUE(waiting.back()->Send("GET /block HTTP/1.1\r\nHost: h\r\n\r\n"));
        // Once the first call occupies the thread, the next two fit the queue of two exactly. Sent
        // without this pause, the third might find the queue full.
        if (i == 0) {
            handler_.WaitBlocked(1);
        }
    }
    // One call runs and two wait in the queue once they have been read.
    for (int attempt = 0; attempt < 500 && server_->QueuedRequests() < 2; ++attempt) {
        std::this_thread::sleep_for(10ms);
    }
    // A hard stop, since the 503 below means nothing unless the queue is known to be full.
    ASSERT_EQ(server_->QueuedRequests(), 2u);
    EXPECT_EQ(server_->RunningRequests(), 1u);
    const RawResponse busy = Call("GET /more HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_EQ(busy.status, 503);
    // The text is compared character by character, with the two spaces after the full stop.
    EXPECT_EQ(busy.body,
              "Maximum number of concurrent connections exceeded.  Please try again later");
    EXPECT_EQ(server_->BusyAnswers(), 1u);
    handler_.Open();
    for (auto& client : waiting) {
        EXPECT_EQ(client->Read().status, 200);
    }
}

TEST_F(HttpServerTest, AnswersBusyPastTheConnectionBoundWhenNoneWaitsForAHeader) {
    ServerLimits limits = FastLimits();
    limits.maxConnections = 2;
    // One refused connection at a time may stay for a proper answer. The linger of five seconds
    // keeps the first one in that place while the next connects; a short linger could free it too
    // soon.
    limits.refusingConnections = 1;
    limits.idleTimeout = 5s;
    limits.readTimeout = 5s;
    limits.lingerTimeout = 5s;
    Start(limits);
    RawHttpClient first(Port());
    RawHttpClient second(Port());
    ASSERT_TRUE(first.Send("GET /block HTTP/1.1\r\nHost: h\r\n\r\n"));
    ASSERT_TRUE(second.Send("GET /block HTTP/1.1\r\nHost: h\r\n\r\n"));
    // Both connections are inside the handler, so neither is waiting for a header and could be
    // closed to make room for the third.
    handler_.WaitBlocked(2);
    {
        // Its request is never read, yet the answer arrives before the close.
        RawHttpClient refused(Port());
        refused.Send("GET / HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\n\r\nabc");
        const RawResponse busy = refused.Read();
        EXPECT_EQ(busy.status, 503);
        EXPECT_EQ(busy.body,
                  "Maximum number of concurrent connections exceeded.  Please try again later");
        EXPECT_TRUE(refused.WaitForClose());
        // While that one lingers, the next is closed at once.
        RawHttpClient closed(Port());
        EXPECT_TRUE(closed.WaitForClose());
    }
    // The connection that was closed without an answer counts as well as the one that got the 503.
    EXPECT_EQ(server_->BusyAnswers(), 2u);
    handler_.Open();
    ASSERT_EQ(first.Read().status, 200);
    ASSERT_EQ(second.Read().status, 200);
    // The connections that were accepted are unharmed by the refusals and can carry another call.
    ASSERT_TRUE(first.Send("GET /again HTTP/1.1\r\nHost: h\r\n\r\n"));
    EXPECT_EQ(first.Read().status, 200);
}

TEST_F(HttpServerTest, OutOfConnectionsTheOldestWaitingForAHeaderMakeRoom) {
    ServerLimits limits = FastLimits();
    limits.maxConnections = 20;
    // Raised well past the length of the test, so that a slow connection closes because its place
    // is needed and not because its time is up.
    limits.headerTimeout = 20s;
    limits.readTimeout = 20s;
    Start(limits);
    RawHttpClient working(Port());
    ASSERT_TRUE(working.Send("GET /block HTTP/1.1\r\nHost: h\r\n\r\n"));
    handler_.WaitBlocked(1);
    // Silent ones and ones that sent half a header, alternately, each in line after the last.
    std::vector<std::unique_ptr<RawHttpClient>> slow;
    for (std::size_t i = 0; i < 30; ++i) {
        slow.push_back(std::make_unique<RawHttpClient>(Port()));
        if (i % 2 == 1) {
            ASSERT_TRUE(slow.back()->Send("POST / HTTP/1.1\r\nHost: h\r\n"));
        }
        // Waits until the server has counted this connection before the next one is opened, so
        // that age follows the index. At i = 4 it waits for 5; from i = 18 the figure stays at 19,
        // which is the 20 places less the one of the working call.
        const std::size_t waiting = std::min<std::size_t>(i + 1, 19);
        for (int attempt = 0; attempt < 1000 && server_->WaitingConnections() < waiting;
             ++attempt) {
            std::this_thread::sleep_for(1ms);
        }
    }
    // The eleven oldest made room for the later ones; the call in progress kept its place.
    for (std::size_t i = 0; i < 11; ++i) {
        EXPECT_TRUE(slow[i]->WaitForClose()) << i;
    }
    // A closed connection leaves the count once its last handler has run.
    for (int attempt = 0; attempt < 1000 && server_->OpenConnections() > 20; ++attempt) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(server_->OpenConnections(), 20u);
    EXPECT_EQ(Call("GET /good HTTP/1.1\r\nHost: h\r\n\r\n").status, 200);
    // The call just made needed a place too, and index 11 was the oldest one left.
    EXPECT_TRUE(slow[11]->WaitForClose());
    handler_.Open();
    EXPECT_EQ(working.Read().status, 200);
}

TEST_F(HttpServerTest, TheBodyBudgetCountsBytesReceivedNotDeclared) {
    ServerLimits limits = FastLimits();
    // 262144 bytes. The 200 requests together declare 200 MB but send 204800 bytes, which leaves
    // 57344: enough for the five bytes of /good and too little for the 100000 of /large.
    limits.bodyBudget = 256 * 1024;
    limits.readTimeout = 20s;
    Start(limits);
    // Each declares a megabyte and sends a kilobyte, as a crowd of half-sent requests does.
    std::vector<std::unique_ptr<RawHttpClient>> halfSent;
    for (int i = 0; i < 200; ++i) {
        halfSent.push_back(std::make_unique<RawHttpClient>(Port()));
        ASSERT_TRUE(
            halfSent.back()->Send("POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 1048576\r\n\r\n" +
                                  std::string(1024, 'x')));
    }
    for (int attempt = 0; attempt < 1000 && server_->BodyBytesBeingRead() < 200 * 1024; ++attempt) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(server_->BodyBytesBeingRead(), 200u * 1024);
    EXPECT_EQ(Call("POST /good HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhello").status, 200);
    // A body that does not fit what is left is refused, not held.
    RawHttpClient large(Port());
    // The send may fail when the refusal comes before the whole body has been taken, so its result
    // is not checked.
    large.Send("POST /large HTTP/1.1\r\nHost: h\r\nContent-Length: 100000\r\n\r\n" +
               std::string(100000, 'y'));
    const RawResponse refused = large.Read();
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.body, kBusyText);
    // Destroying the clients closes their connections, and the bytes read for bodies that will
    // never be complete must return to the budget.
    halfSent.clear();
    for (int attempt = 0; attempt < 1000 && server_->BodyBytesBeingRead() > 0; ++attempt) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(server_->BodyBytesBeingRead(), 0u);
}

TEST_F(HttpServerTest, StopLetsTheCallInProgressFinishAndClosesTheRest) {
    Start();
    RawHttpClient busy(Port());
    ASSERT_TRUE(busy.Send("GET /block HTTP/1.1\r\nHost: h\r\n\r\n"));
    handler_.WaitBlocked(1);
    RawHttpClient idle(Port());
    ASSERT_TRUE(idle.Send("GET / HTTP/1.1\r\nHost: h\r\n\r\n"));
    ASSERT_EQ(idle.Read().status, 200);

    // Stop waits for the blocked call, so it runs on a thread of its own while this one opens the
    // gate.
    auto stopped = std::async(std::launch::async, [this] { return server_->Stop(10s); });
    // Seeing the idle connection close shows that the stop is under way before a new connection is
    // tried, and that it does not wait for the blocked call to do so.
    EXPECT_TRUE(idle.WaitForClose());
    EXPECT_THROW(RawHttpClient refused(Port()), std::runtime_error);
    handler_.Open();
    const RawResponse last = busy.Read();
    EXPECT_EQ(last.status, 200);
    EXPECT_EQ(last.body, "GET /block host=h type= action=none body=");
    // The call that was in progress gets its full answer, which also tells the client that the
    // connection will not be kept.
    EXPECT_EQ(last.Header("Connection"), "close");
    EXPECT_TRUE(stopped.get());
    EXPECT_EQ(server_->OpenConnections(), 0u);
}

TEST_F(HttpServerTest, StopGivesUpOnACallThatOutlastsItsTimeout) {
    Start();
    RawHttpClient busy(Port());
    ASSERT_TRUE(busy.Send("GET /block HTTP/1.1\r\nHost: h\r\n\r\n"));
    handler_.WaitBlocked(1);
    // The gate is still closed, so the call cannot end within the 50 ms. TearDown opens it
    // afterwards, which lets the handler return.
    EXPECT_FALSE(server_->Stop(50ms));
    EXPECT_FALSE(server_->Stop(10s)) << "a second stop repeats the first one's result";
}

TEST_F(HttpServerTest, RefusesAnAddressItCannotListenOn) {
    Start();
    HttpServer second(handler_, FastLimits());
    // The first server holds this port. The second attempt fails for another reason: the name has
    // spaces in it and cannot be resolved.
    EXPECT_THROW(second.Listen("127.0.0.1", Port()), std::runtime_error);
    EXPECT_THROW(second.Listen("no such host.invalid", 0), std::runtime_error);
}

TEST_F(HttpServerTest, ClosesAConnectionWhoseClientStopsReadingTheAnswer) {
    ServerLimits limits = FastLimits();
    limits.requestThreads = 1;
    // The read and idle timeouts are much longer, so it is the write timeout that ends the stalled
    // answer, and before the waiting call is given up.
    limits.writeTimeout = 300ms;
    limits.readTimeout = 5s;
    limits.idleTimeout = 5s;
    Start(limits);
    // Far more than the socket buffers of both ends hold, so that the server's writes stall.
    constexpr int kPieces = 800;
    RawHttpClient stalled(Port());
    ASSERT_TRUE(
        stalled.Send("GET /stream/" + std::to_string(kPieces) + " HTTP/1.1\r\nHost: h\r\n\r\n"));
    // With the request thread, before the next call can overtake it on the other I/O thread.
    for (int attempt = 0; attempt < 5000 && server_->RunningRequests() == 0; ++attempt) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(server_->RunningRequests(), 1u);
    // The only request thread comes free once the stalled write has timed out.
    RawHttpClient next(Port());
    ASSERT_TRUE(next.Send("GET /after HTTP/1.1\r\nHost: h\r\n\r\n"));
    EXPECT_EQ(next.Read().status, 200);
    // What the socket buffers held can still be read, starting with the head and its 200. The body
    // stops short of the 40000000 bytes that 800 pieces make.
    const RawResponse cut = stalled.Read();
    EXPECT_EQ(cut.status, 200);
    EXPECT_FALSE(cut.complete);
    EXPECT_LT(cut.body.size(), kPieces * FakeHandler::kPiece);
}

TEST_F(HttpServerTest, StopsDrainingAnAnsweredClientPastTheLingerByteBound) {
    ServerLimits limits = FastLimits();
    // Far beyond the client's wait, so that only the byte bound can end the lingering.
    limits.lingerTimeout = 60s;
    limits.lingerBytes = 64 * 1024;
    Start(limits);
    RawHttpClient client(Port());
    // The declared length alone is over the limit, so the 413 comes before any of the body is
    // sent. What follows is input that the server merely reads and drops.
    ASSERT_TRUE(client.Send("POST / HTTP/1.1\r\nHost: h\r\nContent-Length: " +
                            std::to_string(kBodyLimit + 1) + "\r\n\r\n"));
    ASSERT_EQ(client.Read().status, 413);
    // Once the server has dropped more than the bound it closes, and the next send fails; the
    // server's half close after its answer does not stop the sending.
    const std::string piece(16 * 1024, 'x');
    // 256 times 64 KB is 16 MB, a ceiling that ends the loop even if the server never closes. The
    // two checks after the loop place the failing send between the bound and that ceiling.
    const std::size_t most = 256 * limits.lingerBytes;
    std::size_t sent = 0;
    while (sent < most && client.Send(piece)) sent += piece.size();
    EXPECT_GE(sent, limits.lingerBytes);
    EXPECT_LT(sent, most);
}

}  // namespace
}  // namespace zr::http

namespace zr::http {
namespace {

// What went over the wire but its Date, which moves with the clock.
std::string WithoutDate(std::string raw) {
    // The search from date + 2 skips the line break in front of Date and finds the one that ends
    // its line. The first break goes and the second stays, so "A: 1\r\nDate: x\r\nB: 2" becomes
    // "A: 1\r\nB: 2". Without a Date the text is returned as it came.
    const std::size_t date = raw.find("\r\nDate: ");
    if (date != std::string::npos) raw.erase(date, raw.find("\r\n", date + 2) - date);
    return raw;
}

// Tests the condition every millisecond, for up to ten seconds, and then throws with the given
// text, which fails the test with a reason instead of letting it hang.
void WaitFor(const std::function<bool()>& condition, const char* what) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error(what);
        std::this_thread::sleep_for(1ms);
    }
}

TEST_F(HttpServerTest, ASpooledAnswerGoesOutByteForByteAsOneStreamedDirectly) {
    const std::string requests[] = {
        "GET /stream/30 HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n",
        "GET /stream/30/known HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n",
        "GET /stream/30 HTTP/1.0\r\n\r\n",
    };
    // Direct: no spool memory and no folder, so the writer waits for every piece to go out.
    ServerLimits direct = FastLimits();
    direct.spoolMemory = 0;
    // Spooled: a piece or two in memory, the rest in the file.
    ServerLimits spooled = FastLimits();
    spooled.spoolAnswerMemory = 100000;
    std::vector<std::string> answers;
    // The first round fills answers 0 to 2 and the second 3 to 5, so request i is compared with
    // entry i + 3. Two requests ask for a close and the third is HTTP/1.0, so the raw read finds
    // its end in the close.
    for (const bool spool : {false, true}) {
        Start(spool ? spooled : direct, spool);
        for (const std::string& request : requests) {
            RawHttpClient client(Port());
            ASSERT_TRUE(client.Send(request));
            answers.push_back(WithoutDate(client.ReadRaw()));
        }
        server_.reset();
    }
    for (std::size_t i = 0; i < std::size(requests); ++i) {
        SCOPED_TRACE(requests[i]);
        // Rules out that two equal but short answers, such as the same error twice, pass the
        // comparison.
        EXPECT_GT(answers[i].size(), 30 * FakeHandler::kPiece);
        EXPECT_TRUE(answers[i] == answers[i + std::size(requests)]);
    }
}

TEST_F(HttpServerTest, TheRequestThreadIsFreeOnceTheAnswerIsSpooledBeforeTheClientReadsIt) {
    ServerLimits limits = FastLimits();
    limits.requestThreads = 1;
    limits.heavyThreads = 1;
    limits.writeTimeout = 10s;
    limits.readTimeout = 10s;
    limits.idleTimeout = 10s;
    Start(limits, true);
    // Far more than the socket buffers of both ends and the spool's memory hold.
    constexpr int kPieces = 800;
    RawHttpClient reader(Port());
    ASSERT_TRUE(
        reader.Send("GET /stream/" + std::to_string(kPieces) + " HTTP/1.1\r\nHost: h\r\n\r\n"));
    // The client has read nothing yet. The handler can finish 40 MB at this point only because the
    // spool took what the sockets could not.
    WaitFor([this] { return handler_.Streamed() == 1; }, "the answer was not written");
    EXPECT_GT(server_->SpoolDisk(), 0u);
    // The only request thread serves the next call while the first answer waits for its reader.
    RawHttpClient next(Port());
    // A heavy call, so the single heavy thread must have come free as well as the single request
    // thread.
    ASSERT_TRUE(next.Send("GET /block/heavy/after HTTP/1.1\r\nHost: h\r\n\r\n"));
    handler_.Open();
    EXPECT_EQ(next.Read().status, 200);
    const RawResponse answer = reader.Read();
    EXPECT_TRUE(answer.complete);
    std::string expected;
    for (int i = 0; i < kPieces; ++i) expected += FakeHandler::Piece(i);
    EXPECT_TRUE(answer.body == expected);
    // Sent, the spool holds nothing any more.
    ASSERT_TRUE(reader.Send("GET /after HTTP/1.1\r\nHost: h\r\n\r\n"));
    EXPECT_EQ(reader.Read().status, 200);
    EXPECT_EQ(server_->SpoolDisk(), 0u);
    EXPECT_EQ(server_->SpoolMemory(), 0u);
}

TEST_F(HttpServerTest, AStopCutsAnswersLeftForClientsThatDoNotReadOnceEveryCallHasEnded) {
    ServerLimits limits = FastLimits();
    // So long that a write timeout cannot be what closes the connection within this test.
    limits.writeTimeout = 60s;
    Start(limits, true);
    RawHttpClient reader(Port());
    ASSERT_TRUE(reader.Send("GET /stream/800 HTTP/1.1\r\nHost: h\r\n\r\n"));
    WaitFor([this] { return handler_.Streamed() == 1; }, "the answer was not written");
    const auto start = std::chrono::steady_clock::now();
    // True although the client never read its answer: the call itself had ended, and the stop
    // waits 300 ms at most for the delivery before it cuts it.
    EXPECT_TRUE(server_->Stop(300ms));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_EQ(server_->OpenConnections(), 0u);
    EXPECT_EQ(server_->SpoolDisk(), 0u);
}

TEST_F(HttpServerTest, CutsOffAClientThatReadsSlowerThanTheRateAndNotOneThatKeepsUp) {
    ServerLimits limits = FastLimits();
    // Short for the test: a client must take 2 MB a second over every 300 ms it is waited for.
    limits.slowReadRate = 2 * 1024 * 1024;
    limits.slowReadWindow = 300ms;
    limits.writeTimeout = 10s;
    Start(limits, true);
    constexpr int kPieces = 400;  // 20 MB
    const std::string request =
        "GET /stream/" + std::to_string(kPieces) + " HTTP/1.1\r\nHost: h\r\n\r\n";

    RawHttpClient fast(Port());
    ASSERT_TRUE(fast.Send(request));
    EXPECT_TRUE(fast.Read().complete);
    EXPECT_EQ(server_->SlowReaders(), 0u);

    // About 100 KB a second through a small window: far below the rate, never stalled.
    RawHttpClient slow(Port(), nullptr, 16 * 1024);
    ASSERT_TRUE(slow.Send(request));
    std::size_t received = 0;
    const auto start = std::chrono::steady_clock::now();
    // The loop should end with a receive of zero bytes when the server cuts the connection. The 20
    // seconds only keep a failing test from reading on.
    while (std::chrono::steady_clock::now() - start < 20s) {
        const std::size_t got = slow.Receive(1024);
        if (got == 0) break;
        received += got;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    EXPECT_LT(received, kPieces * FakeHandler::kPiece);
    EXPECT_EQ(server_->SlowReaders(), 1u);
    // The connection is taken down on the server's threads after the client has seen it close, so
    // the spool figures may reach zero a little later.
    WaitFor([this] { return server_->SpoolDisk() == 0 && server_->SpoolMemory() == 0; },
            "the cut answer's spool was not given back");
}

TEST_F(HttpServerTest, HeavyCallsPerClientAreBoundedByTheirAddressOrTheOneATrustedProxyGave) {
    ServerLimits limits = FastLimits();
    limits.requestThreads = 10;
    limits.heavyThreads = 10;
    limits.heavyOpenThreads = 10;
    limits.heavyPerClient = 2;
    limits.readTimeout = 10s;
    limits.idleTimeout = 10s;
    Start(limits);
    // Set after the server has started: the slot lets the trusted proxies change while it runs.
    // The local struct Call below hides the fixture's method of that name in this test.
    proxies_.Set(std::make_shared<const ProxyTrust>("127.0.0.3"));
    struct Call {
        const char* from;
        const char* forwardedFor;  // nullptr: none
        const char* target;
        bool refused;
    };
    // The eight accepted calls stay under the ten heavy threads, so a refusal can come only from
    // the bound of two per client. The second address is not trusted: its forwarded headers are
    // ignored, and its three calls count together although they name different clients. For the
    // third address the count goes by the client named in the header, so a new name starts from
    // zero.
    const Call calls[] = {
        {"127.0.0.1", nullptr, "/block/perclient", false},
        {"127.0.0.1", nullptr, "/block/perclient", false},
        {"127.0.0.1", nullptr, "/block/perclient", true},
        // Heavy calls of the web site's kind are not counted per client.
        {"127.0.0.1", nullptr, "/block/heavy", false},
        {"127.0.0.2", nullptr, "/block/perclient", false},
        // Only a trusted proxy's header counts.
        {"127.0.0.2", "198.51.100.1", "/block/perclient", false},
        {"127.0.0.2", "198.51.100.2", "/block/perclient", true},
        {"127.0.0.3", "198.51.100.1", "/block/perclient", false},
        {"127.0.0.3", "198.51.100.1", "/block/perclient", false},
        {"127.0.0.3", "198.51.100.1", "/block/perclient", true},
        {"127.0.0.3", "198.51.100.2", "/block/perclient", false},
    };
    std::vector<std::unique_ptr<RawHttpClient>> waiting;
    int blocked = 0;
    for (const Call& call : calls) {
        SCOPED_TRACE(std::string(call.from) + " " + (call.forwardedFor ? call.forwardedFor : "-"));
        auto client = std::make_unique<RawHttpClient>(Port(), call.from);
        std::string request = std::string("GET ") + call.target + " HTTP/1.1\r\nHost: h\r\n";
        if (call.forwardedFor != nullptr) {
            request += std::string("X-Forwarded-For: ") + call.forwardedFor + "\r\n";
        }
        ASSERT_TRUE(client->Send(request + "\r\n"));
        if (call.refused) {
            const RawResponse refusal = client->Read();
            EXPECT_EQ(refusal.status, 429);
            EXPECT_EQ(refusal.body,
                      "Too many requests at once from this address.  Please try again later");
        } else {
            // Each accepted call holds its place before the next is sent.
            handler_.WaitBlocked(++blocked);
            waiting.push_back(std::move(client));
        }
    }
    EXPECT_EQ(server_->ClientRefusals(), 3u);
    handler_.Open();
    for (auto& client : waiting) EXPECT_EQ(client->Read().status, 200);
    // Answered, the calls give their places back.
    RawHttpClient again(Port());
    // Three calls, one more than may run at once, go through one after the other from a single
    // address. The third would be refused if an ended call kept its place.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(again.Send("GET /block/perclient HTTP/1.1\r\nHost: h\r\n\r\n"));
        EXPECT_EQ(again.Read().status, 200);
    }
}

// The calls counted per client hold at most their share of the heavy threads, from whichever
// addresses they come; the web site's heavy calls still find the others.
TEST_F(HttpServerTest, HeavyCallsPerClientHoldAtMostTheirShareOfTheHeavyThreads) {
    ServerLimits limits = FastLimits();
    // Six threads, four for heavy calls, and two of those four for calls counted per client. Four
    // such calls from different addresses therefore leave two waiting, though no address has more
    // than one.
    limits.requestThreads = 6;
    limits.heavyThreads = 4;
    limits.heavyOpenThreads = 2;
    limits.readTimeout = 10s;
    limits.idleTimeout = 10s;
    Start(limits);
    std::vector<std::unique_ptr<RawHttpClient>> clients;
    int blocked = 0;
    for (const char* from : {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
        clients.push_back(std::make_unique<RawHttpClient>(Port(), from));
        ASSERT_TRUE(clients.back()->Send("GET /block/perclient HTTP/1.1\r\nHost: h\r\n\r\n"));
        // The first two are awaited because they get threads. Waiting for the third would time
        // out, since it has to stay in the queue.
        if (++blocked <= 2) handler_.WaitBlocked(blocked);
    }
    WaitFor([this] { return server_->QueuedRequests() == 2; }, "two calls did not wait");
    for (int i = 0; i < 2; ++i) {
        clients.push_back(std::make_unique<RawHttpClient>(Port()));
        ASSERT_TRUE(clients.back()->Send("GET /block/heavy HTTP/1.1\r\nHost: h\r\n\r\n"));
    }
    // The two from before and the two Heavy calls. The latter were sent last but passed the
    // waiting ones, whose number stays at two in the next check.
    handler_.WaitBlocked(4);
    EXPECT_EQ(server_->QueuedRequests(), 2u);
    handler_.Open();
    for (auto& client : clients) EXPECT_EQ(client->Read().status, 200);
}

}  // namespace
}  // namespace zr::http
