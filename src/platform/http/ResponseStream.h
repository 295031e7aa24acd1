#pragma once

#include "platform/http/AsioDiagnostics.h"

#include <boost/asio/any_io_executor.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/http/RequestHandler.h"
#include "platform/http/Spool.h"

namespace zr::http {

// What one call came to, for the access log.
struct CallFacts {
    int status = 0;
    std::uint64_t bodyBytes = 0;
    bool complete = true;
    std::string operation;
    std::string processingCode;
    std::string clientAddress;  // the client a trusted proxy forwarded the request for
};

// The connection a stream sends through; implemented by the session. The stream posts every call
// to the connection's executor.
class StreamTarget {
  public:
    virtual ~StreamTarget() = default;
    // The whole answer fitted in the stream's buffer: sent as one message with its length.
    virtual void SendWhole(OutgoingResponse response, CallFacts facts) = 0;
    // Writes a piece's bytes, head, body and tail in turn; done(false) when the write failed
    // or timed out.
    virtual void SendBytes(std::shared_ptr<const FramedPiece> piece,
                           std::function<void(bool ok)> done) = 0;
    // The streamed answer is over: complete and kept alive, complete and closing, or broken off
    // (closed without its end, so that the client sees it cut).
    virtual void EndStream(bool complete, bool keepAlive, CallFacts facts) = 0;
};

struct StreamOptions {
    unsigned version = 11;
    bool keepAlive = true;
    bool head = false;
    // Gathered whole and never streamed, whatever its size (inline answers, which must not wait
    // for their own I/O thread).
    bool whole = false;
    // Body bytes gathered before they go out; an answer below this is sent whole.
    std::size_t chunkBytes = 64 * 1024;
    // How long a writer streaming directly waits for the previous piece to go out before it
    // gives up.
    std::chrono::steady_clock::duration waitLimit = std::chrono::seconds(60);
};

// The writer a request thread answers through. Small answers are sent whole with a
// Content-Length, as before; once the body outgrows one piece it streams: with its length when
// the handler knew it, else chunked (HTTP/1.1) or up to the close (HTTP/1.0). The framed pieces
// go into a spool that the connection's I/O thread empties at the client's pace, so the writer
// waits for the client only when the spool has no room left; the answer ends on the wire after
// Finish has returned.
class ResponseStream final : public ResponseWriter,
                             public std::enable_shared_from_this<ResponseStream> {
  public:
    ResponseStream(std::shared_ptr<StreamTarget> target, boost::asio::any_io_executor executor,
                   StreamOptions options, SpoolBudget& spoolBudget);

    bool Start(int status, std::string_view contentType, std::vector<HeaderField> headers,
               std::optional<std::size_t> length) override;
    bool Write(std::string_view bytes) override;
    void Report(std::string_view key, std::string_view value) override;

    // After the handler returned: spools what is left and ends the answer once it is sent;
    // never waits for the client. complete=false breaks a started stream off; an answer never
    // started becomes a 500.
    void Finish(bool complete);

  private:
    bool FlushLocked(std::unique_lock<std::mutex>& lock, bool last);
    // Sends the spool's next piece, or ends the answer when it is finished and all sent; on the
    // connection's I/O thread.
    void Pump();
    void OnSent(bool ok);
    // Posts Pump unless it runs already (lock held).
    void WakeLocked();
    std::string HeaderText() const;
    void Post(std::function<void(StreamTarget&)> call);

    const std::shared_ptr<StreamTarget> target_;
    const boost::asio::any_io_executor executor_;
    const StreamOptions options_;

    std::mutex mutex_;
    bool started_ = false;
    bool streaming_ = false;
    bool chunked_ = false;
    bool pumping_ = false;  // a Pump is posted or its piece is being written
    bool finished_ = false;
    bool ended_ = false;
    bool complete_ = false;  // as Finish found the answer
    bool failed_ = false;
    bool whole_ = false;  // HEAD and bodiless statuses: never streamed
    int status_ = 500;
    std::string contentType_;
    std::vector<HeaderField> headers_;
    std::optional<std::size_t> length_;
    std::string filling_;
    Spool spool_;
    CallFacts facts_;
};

}  // namespace zr::http
