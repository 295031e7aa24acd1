#include "platform/http/HttpSession.h"

#include "platform/http/AsioDiagnostics.h"

#include <algorithm>
#include <array>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <charconv>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>

#include "platform/http/AccessLog.h"
#include "platform/http/HttpMessages.h"
#include "platform/http/ReadPace.h"
#include "platform/http/ResponseStream.h"

namespace zr::http {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = boost::asio::ip::tcp;

namespace {

constexpr std::size_t kReadChunk = 4096;
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
constexpr std::string_view kStoppingText = "The server is stopping.";
constexpr std::string_view kClientBusyText =
    "Too many requests at once from this address.  Please try again later";

// Runs the handler on a request thread; an exception is reported here and breaks the answer off.
bool RunHandler(const RequestHandler& handler, const IncomingRequest& request,
                ResponseWriter& writer) {
    // Inline requests come through here on the I/O thread as well. Returning false after an
    // exception tells the stream that the answer is incomplete.
    try {
        return handler.Handle(request, writer);
    } catch (const std::exception& e) {
        std::cerr << kServerName << ": request for " << request.target << " failed: " << e.what()
                  << '\n';
    } catch (...) {
        std::cerr << kServerName << ": request for " << request.target
                  << " failed with an unknown exception\n";
    }
    return false;
}

// One connection. Every member is touched only on the socket's I/O thread; the worker pool hands
// its answer back through a post to that thread's context.
class Session : public Connection,
                public StreamTarget,
                public std::enable_shared_from_this<Session> {
  public:
    Session(tcp::socket socket, SessionContext& context)
        : context_(context),
          socket_(std::move(socket)),
          peer_(PeerOf(socket_)),
          timer_(socket_.get_executor()),
          paceTimer_(socket_.get_executor()),
          pace_(context.limits.slowReadRate, context.limits.slowReadWindow),
          buffer_(context.limits.headerLimit + kReadChunk) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() override { context_.registry.Remove(id_); }

    // refuse: answer busy at once, without reading a request, and close.
    void Start(ConnectionRegistry::Id id, bool refuse) {
        // Set before the dispatch, because the steps started there pass the id to the registry.
        // Start itself runs on the accepting thread, which need not be this socket's.
        id_ = id;
        net::dispatch(socket_.get_executor(), [self = shared_from_this(), refuse] {
            if (self->context_.stopping.load()) {
                self->Close();
            } else if (refuse) {
                self->Write(
                    MakeTextResponse(bhttp::status::service_unavailable, kBusyText, 11, false));
            } else {
                self->NextRequest();
            }
        });
    }

    // May be called from another thread, so the decision is made after the post: if the header has
    // arrived in the meantime, the connection is no longer waiting and is spared.
    void Evict() override {
        net::post(socket_.get_executor(), [self = shared_from_this()] {
            if (self->headerPending_ &&
                (self->phase_ == Phase::Idle || self->phase_ == Phase::Reading)) {
                self->Close();
            }
        });
    }

    void Abort() override {
        net::post(socket_.get_executor(), [self = shared_from_this()] { self->Reset(); });
    }

    void Shutdown() override {
        net::post(socket_.get_executor(), [self = shared_from_this()] { self->OnShutdown(); });
    }

  private:
    // Idle: between requests, nothing received. Reading: part of a request received.
    // Handling: the request is with the worker pool. Lingering: answered, draining before close.
    enum class Phase { Idle, Reading, Handling, Writing, Lingering, Closed };

    // A parser handles a single message, so each request gets a new one with its limits set before
    // any byte is parsed.
    void NextRequest() {
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(context_.limits.headerLimit));
        parser_->body_limit(context_.limits.bodyLimit);
        // Ties the body to the byte budget shared by the whole server; OnReadError asks this
        // charge whether the budget ran out.
        parser_->get().body().charge = std::make_unique<BodyCharge>(context_.bodyBudget);
        headerPending_ = true;
        context_.registry.SetWaiting(id_, true);
        // A client may send its next request without waiting for the answer. Those bytes are
        // already in the buffer, and waiting for more first could wait forever.
        if (buffer_.size() > 0) {
            ReadHeader();
        } else {
            AwaitRequest();
        }
    }

    void AwaitRequest() {
        phase_ = Phase::Idle;
        // A new connection gets no longer for its first byte than for a whole header.
        Arm(served_ ? context_.limits.idleTimeout : context_.limits.headerTimeout);
        // Waiting for the first byte is kept apart from reading the header, so that an idle
        // connection that times out closes silently while a half-sent header is answered with 408.
        socket_.async_read_some(
            buffer_.prepare(kReadChunk),
            [self = shared_from_this()](beast::error_code ec, std::size_t length) {
                self->buffer_.commit(length);
                // The session may have been closed or told to shut down after the read completed
                // but before this handler ran.
                if (ec || self->phase_ != Phase::Idle || self->shutdown_) {
                    self->Close();
                    return;
                }
                self->ReadHeader();
            });
    }

    void ReadHeader() {
        // The logged duration starts here, so the idle time before the request is not counted.
        requestStart_ = std::chrono::steady_clock::now();
        phase_ = Phase::Reading;
        // One deadline for the whole header: a client that sends it byte by byte does not extend
        // it.
        Arm(context_.limits.headerTimeout);
        bhttp::async_read_header(
            socket_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
    }

    void OnHeader(beast::error_code ec) {
        // The deadline may have passed just as the header came in; the timer does not fire
        // again, so the body read must not start without it.
        if (ec || timedOut_) {
            OnReadError(ec);
            return;
        }
        const auto& header = parser_->get();
        if (const auto refusal = TransferEncodingRefusal(header, header.version())) {
            // A framing this server does not read exactly as a proxy in front might read it
            // would let a second request hide in the body, so the connection ends here.
            Disarm();
            const auto reason = bhttp::obsolete_reason(*refusal);
            Write(MakeTextResponse(*refusal, std::string_view(reason.data(), reason.size()), 11,
                                   false));
            return;
        }
        headerPending_ = false;
        context_.registry.SetWaiting(id_, false);
        if (context_.accessLog != nullptr) {
            requestLine_ = std::string(header.method_string()) + " " +
                           std::string(header.target()) +
                           (header.version() >= 11 ? " HTTP/1.1" : " HTTP/1.0");
            const auto text = [&header](bhttp::field field) {
                const auto found = header.find(field);
                return found == header.end() ? std::string() : std::string(found->value());
            };
            referer_ = text(bhttp::field::referer);
            userAgent_ = text(bhttp::field::user_agent);
        }
        if (!HostAcceptable(header, header.version())) {
            // Refused on every path, SOAP included, before the body is read (the access log
            // still names the request), so the connection closes after the answer.
            Disarm();
            Write(MakeTextResponse(bhttp::status::bad_request, kBadHostText, 11, false));
            return;
        }
        Arm(context_.limits.readTimeout);
        const auto expect = header.find(bhttp::field::expect);
        if (header.version() >= 11 && expect != header.end() &&
            beast::iequals(expect->value(), "100-continue") && !parser_->is_done()) {
            net::async_write(socket_, net::buffer(kContinue.data(), kContinue.size()),
                             [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                 if (ec || self->timedOut_) {
                                     self->OnReadError(ec);
                                 } else {
                                     self->ReadBody();
                                 }
                             });
            return;
        }
        ReadBody();
    }

    void ReadBody() {
        // A request without a body is complete with its header and goes to the handler without
        // another read.
        if (parser_->is_done()) {
            OnRequest();
            return;
        }
        bhttp::async_read(socket_, buffer_, *parser_,
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) {
                                  self->OnReadError(ec);
                              } else {
                                  self->OnRequest();
                              }
                          });
    }

    // Common end of failed header and body reads. Close also cancels reads, so a session already
    // closed must leave before anything is written.
    void OnReadError(beast::error_code ec) {
        Disarm();
        if (phase_ == Phase::Closed) {
            return;
        }
        // OnTimeout cancels the read, which then reports an aborted operation; left as it is, that
        // code would close the connection without a 408.
        if (timedOut_) {
            ec = beast::error::timeout;
        }
        if (!shutdown_ && parser_ && parser_->get().body().charge &&
            parser_->get().body().charge->Exhausted()) {
            // Too many bodies are being read at once: this one is refused rather than held.
            ++context_.busyAnswers;
            Write(MakeTextResponse(bhttp::status::service_unavailable, kBusyText, 11, false));
            return;
        }
        // Reading starts only once bytes are in the buffer, so bytesReceived is true here. During
        // a shutdown nothing is answered and the connection just closes.
        const auto status = shutdown_ ? std::nullopt : StatusForReadError(ec, true);
        if (!status) {
            Close();
            return;
        }
        const auto reason = bhttp::obsolete_reason(*status);
        Write(MakeTextResponse(*status, std::string_view(reason.data(), reason.size()), 11, false));
    }

    void OnRequest() {
        Disarm();
        served_ = true;
        BeastRequest request = parser_->release();
        const unsigned version = request.version();
        const bool keepAlive = request.keep_alive();
        const bool head = request.method() == bhttp::verb::head;
        requestVersion_ = version;
        requestKeepAlive_ = keepAlive;
        requestHead_ = head;
        if (shutdown_) {
            Write(MakeTextResponse(bhttp::status::service_unavailable, kStoppingText, version,
                                   false));
            return;
        }
        phase_ = Phase::Handling;
        IncomingRequest incoming = ToIncomingRequest(std::move(request));
        incoming.peerAddress = peer_.address().to_string();
        incoming.peerPort = peer_.port();
        const RequestClass kind = context_.handler.Classify(incoming);
        ClientSlots::Hold hold;
        if (kind == RequestClass::HeavyPerClient) {
            const std::string client =
                context_.proxies->Get()->ClientOf(incoming.peerAddress, incoming.headers);
            hold = context_.clientSlots.TryTake(client);
            if (!hold) {
                ++context_.clientRefusals;
                Write(MakeTextResponse(bhttp::status::too_many_requests, kClientBusyText, version,
                                       keepAlive && !Stopping()));
                return;
            }
        }
        StreamOptions options;
        options.version = version;
        options.keepAlive = keepAlive && !Stopping();
        options.head = head;
        options.waitLimit = 2 * context_.limits.writeTimeout;
        options.whole = kind == RequestClass::Inline;
        auto stream = std::make_shared<ResponseStream>(shared_from_this(), socket_.get_executor(),
                                                       options, *context_.spoolBudget);
        if (kind == RequestClass::Inline) {
            stream->Finish(RunHandler(context_.handler, incoming, *stream));
            return;
        }
        // Held until the answer has gone out, so a client's slow readers count too.
        clientHold_ = std::move(hold);
        const bool queued = context_.pool.TryPost(
            [self = shared_from_this(), stream, incoming = std::move(incoming)] {
                stream->Finish(RunHandler(self->context_.handler, incoming, *stream));
            },
            kind == RequestClass::Heavy || kind == RequestClass::HeavyPerClient,
            kind == RequestClass::HeavyPerClient);
        if (!queued) {
            clientHold_.Release();
            ++context_.busyAnswers;
            Write(MakeTextResponse(bhttp::status::service_unavailable, kBusyText, version,
                                   keepAlive && !Stopping()));
        }
    }

    // StreamTarget, on the I/O thread.
    void SendWhole(OutgoingResponse response, CallFacts facts) override {
        clientHold_.Release();
        operation_ = std::move(facts.operation);
        clientAddress_ = std::move(facts.clientAddress);
        Write(MakeResponse(std::move(response), requestVersion_, requestKeepAlive_ && !Stopping(),
                           requestHead_));
    }

    // Writes as much as the socket takes at a time, so that the client's pace is seen between
    // the writes; each write must progress within the write timeout, and the whole at least at
    // the slow-read rate.
    void SendBytes(std::shared_ptr<const FramedPiece> piece,
                   std::function<void(bool)> done) override {
        if (phase_ == Phase::Closed) {
            done(false);
            return;
        }
        phase_ = Phase::Writing;
        sending_ = std::move(piece);
        sent_ = 0;
        sendDone_ = std::move(done);
        pace_.Begin(std::chrono::steady_clock::now());
        ArmPace();
        WriteSome();
    }

    void WriteSome() {
        std::array<net::const_buffer, 3> buffers{
            net::buffer(sending_->head), net::buffer(sending_->body), net::buffer(sending_->tail)};
        std::size_t skip = sent_;
        for (net::const_buffer& buffer : buffers) {
            const std::size_t dropped = std::min(skip, buffer.size());
            buffer += dropped;
            skip -= dropped;
        }
        Arm(context_.limits.writeTimeout);
        socket_.async_write_some(
            buffers, [self = shared_from_this()](beast::error_code ec, std::size_t length) {
                self->OnSome(ec, length);
            });
    }

    void OnSome(beast::error_code ec, std::size_t length) {
        Disarm();
        sent_ += length;
        pace_.Sent(length);
        const bool ok = !ec && phase_ != Phase::Closed;
        if (ok && sent_ < sending_->Size()) {
            WriteSome();
            return;
        }
        pace_.End(std::chrono::steady_clock::now());
        ++paceGeneration_;
        paceTimer_.cancel();
        sending_.reset();
        if (!ok) {
            Close();
        }
        std::exchange(sendDone_, nullptr)(ok);
    }

    void ArmPace() {
        const auto now = std::chrono::steady_clock::now();
        ++paceGeneration_;
        paceTimer_.expires_at(pace_.WindowEnd(now));
        paceTimer_.async_wait(
            [self = shared_from_this(), generation = paceGeneration_](beast::error_code ec) {
                if (ec || generation != self->paceGeneration_ || !self->sending_) {
                    return;
                }
                if (self->pace_.TooSlow(std::chrono::steady_clock::now())) {
                    ++self->context_.slowReaders;
                    // Reset rather than closed, so that what the socket still holds for the
                    // client goes at once too; the write in progress ends with an error and
                    // tells the stream.
                    self->Reset();
                    return;
                }
                self->ArmPace();
            });
    }

    void EndStream(bool complete, bool keepAlive, CallFacts facts) override {
        clientHold_.Release();
        operation_ = std::move(facts.operation);
        clientAddress_ = std::move(facts.clientAddress);
        LogAccess(facts.status, facts.bodyBytes);
        if (phase_ == Phase::Closed) {
            return;
        }
        if (!complete) {
            // Without its last chunk or its full length the client sees the answer cut.
            Close();
        } else if (keepAlive && !Stopping()) {
            NextRequest();
        } else {
            Linger();
        }
    }

    void Write(BeastResponse response) {
        if (phase_ == Phase::Closed) {
            return;
        }
        phase_ = Phase::Writing;
        // Kept in a member because the asynchronous write refers to it until OnWritten.
        response_.emplace(std::move(response));
        Arm(context_.limits.writeTimeout);
        bhttp::async_write(socket_, *response_,
                           [self = shared_from_this()](beast::error_code ec, std::size_t) {
                               self->OnWritten(ec);
                           });
    }

    void OnWritten(beast::error_code ec) {
        Disarm();
        if (phase_ == Phase::Closed) {
            return;
        }
        if (ec) {
            Close();
            return;
        }
        // Logged while response_ still exists. A HEAD answer counts 0 bytes whatever length it
        // announced.
        LogAccess(static_cast<int>(response_->result_int()),
                  requestHead_ ? 0 : response_->body().size());
        const bool keepAlive = response_->keep_alive() && !Stopping();
        response_.reset();
        if (keepAlive) {
            NextRequest();
        } else {
            Linger();
        }
    }

    // Sends our end of the stream and drops what the client still sends, so that it reads the
    // answer before it sees the connection go.
    void Linger() {
        // Closing a socket with unread input can make TCP send a reset, which may destroy the
        // answer before the client has read it. Only the sending side is shut here, so the input
        // can be drained first.
        phase_ = Phase::Lingering;
        beast::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_send, ignored);
        Arm(context_.limits.lingerTimeout);
        Drain();
    }

    // Bounded by bytes as well as by the linger deadline. With lingerBytes at 65536, sixteen full
    // chunks of 4096 are still accepted and the next byte closes the connection.
    void Drain() {
        socket_.async_read_some(net::buffer(drain_), [self = shared_from_this()](
                                                         beast::error_code ec, std::size_t length) {
            self->drained_ += length;
            if (ec || self->phase_ != Phase::Lingering ||
                self->drained_ > self->context_.limits.lingerBytes) {
                self->Close();
                return;
            }
            self->Drain();
        });
    }

    // One line for the request just answered, when the server keeps an access log.
    void LogAccess(int status, std::uint64_t bytes) {
        if (context_.accessLog == nullptr) {
            return;
        }
        AccessEntry entry;
        entry.peer = peer_.address().to_string();
        entry.requestLine = std::move(requestLine_);
        entry.status = status;
        entry.bytes = bytes;
        entry.referer = std::move(referer_);
        entry.userAgent = std::move(userAgent_);
        entry.duration = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - requestStart_);
        entry.operation = std::move(operation_);
        entry.forwardedFor = std::move(clientAddress_);
        context_.accessLog->Write(entry);
    }

    // The server's flag is set before any connection is told, so an answer that overtakes this
    // connection's own shutdown notice still closes.
    bool Stopping() const { return shutdown_ || context_.stopping.load(); }

    // In the Handling and Writing phases the flag alone is enough: Stopping() then turns
    // keep-alive off and the connection lingers after its answer.
    void OnShutdown() {
        shutdown_ = true;
        // A call with the worker pool, or its answer on the way out, is finished first.
        if (phase_ == Phase::Idle || phase_ == Phase::Reading || phase_ == Phase::Lingering) {
            Close();
        }
    }

    // Closes with a reset, so that what the socket still holds for the client goes at once too.
    void Reset() {
        if (phase_ != Phase::Closed) {
            beast::error_code ignored;
            socket_.set_option(net::socket_base::linger(true, 0), ignored);
        }
        Close();
    }

    void Close() {
        if (phase_ == Phase::Closed) {
            return;
        }
        phase_ = Phase::Closed;
        context_.registry.SetWaiting(id_, false);
        Disarm();
        ++paceGeneration_;
        paceTimer_.cancel();
        beast::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

    // Replaces the running deadline. Cancelling cannot recall an expiry that is already queued, so
    // each wait remembers its generation: one armed as 5 is ignored once Disarm has moved the
    // count to 6.
    void Arm(std::chrono::steady_clock::duration timeout) {
        ++timerGeneration_;
        timedOut_ = false;
        timer_.expires_after(timeout);
        timer_.async_wait(
            [self = shared_from_this(), generation = timerGeneration_](beast::error_code ec) {
                if (!ec && generation == self->timerGeneration_) {
                    self->OnTimeout();
                }
            });
    }

    // Leaves timedOut_ as it is, because OnReadError disarms first and reads the flag afterwards.
    void Disarm() {
        ++timerGeneration_;
        timer_.cancel();
    }

    // Only a half-read request can still be answered. An idle, writing or draining connection
    // closes without a word.
    void OnTimeout() {
        timedOut_ = true;
        if (phase_ == Phase::Reading) {
            // The read completes with an error and answers 408.
            beast::error_code ignored;
            socket_.cancel(ignored);
        } else {
            Close();
        }
    }

    SessionContext& context_;
    ConnectionRegistry::Id id_ = 0;
    // A connected socket's peer never changes: asked once, not by a system call per request.
    static tcp::endpoint PeerOf(const tcp::socket& socket) {
        beast::error_code ignored;
        return socket.remote_endpoint(ignored);
    }

    tcp::socket socket_;
    const tcp::endpoint peer_;
    net::steady_timer timer_;
    // The slow-read check of a streamed answer's pieces, beside the write timeout.
    net::steady_timer paceTimer_;
    unsigned paceGeneration_ = 0;
    ReadPace pace_;
    std::shared_ptr<const FramedPiece> sending_;
    std::size_t sent_ = 0;  // of sending_
    std::function<void(bool)> sendDone_;
    // The place of a call counted per client, until its answer has gone out.
    ClientSlots::Hold clientHold_;
    beast::flat_buffer buffer_;
    std::optional<bhttp::request_parser<BudgetedBody>> parser_;
    std::optional<BeastResponse> response_;
    std::array<char, kReadChunk> drain_{};
    std::size_t drained_ = 0;
    unsigned timerGeneration_ = 0;
    Phase phase_ = Phase::Idle;
    unsigned requestVersion_ = 11;
    bool requestKeepAlive_ = false;
    bool requestHead_ = false;
    bool timedOut_ = false;
    // What the access log says of the request being answered.
    std::string requestLine_;
    std::string referer_;
    std::string userAgent_;
    std::string operation_;
    std::string clientAddress_;
    std::chrono::steady_clock::time_point requestStart_ = std::chrono::steady_clock::now();
    bool served_ = false;         // a request of this connection has been read
    bool headerPending_ = false;  // waiting for (the rest of) a request header
    bool shutdown_ = false;
};

// Built once, on first use, which C++ makes thread-safe, and then shared by the refusals. The
// length is computed from the body, so changing kBusyText keeps the two in step; 24 characters
// hold any 64-bit number.
const std::string& RefusalText() {
    static const std::string text = [] {
        const std::string body = kBusyText;
        std::array<char, 24> length{};
        const auto end =
            std::to_chars(length.data(), length.data() + length.size(), body.size()).ptr;
        return std::string("HTTP/1.1 503 Service Unavailable\r\nServer: ") + kServerName +
               "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
               std::string(length.data(), end) + "\r\nConnection: close\r\n\r\n" + body;
    }();
    return text;
}

}  // namespace

// The session needs its shared pointer before Start, which calls shared_from_this, and its
// registry id before any step runs.
void StartSession(tcp::socket socket, SessionContext& context) {
    auto session = std::make_shared<Session>(std::move(socket), context);
    session->Start(context.registry.Add(session), false);
}

// Registered like a normal session, so it counts towards the limit the acceptor checks and is told
// about a stop.
void StartRefusal(tcp::socket socket, SessionContext& context) {
    auto session = std::make_shared<Session>(std::move(socket), context);
    session->Start(context.registry.Add(session), true);
}

// Runs on the accepting thread with neither session nor timer, so the socket is made non-blocking:
// a client that does not read cannot hold up further accepts.
void CloseRefused(tcp::socket socket) {
    beast::error_code ignored;
    socket.non_blocking(true, ignored);
    // A fresh connection's send buffer holds this short answer; when it does not, the client
    // sees the close alone.
    net::write(socket, net::buffer(RefusalText()), ignored);
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}

}  // namespace zr::http
