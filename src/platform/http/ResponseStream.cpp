/*
 * Turns a handler's writes into either one whole HTTP message or a run of framed pieces. Start
 * records status and headers, Write gathers bytes in filling_ and flushes the buffer once it is
 * full, and Finish settles how the answer ends. Pump, posted to the connection's executor, takes
 * one piece at a time from the spool, and each finished send leads back to it through OnSent.
 * mutex_ guards the state both sides share; it is released before a push into the spool, which may
 * wait, and before calls to the target.
 */
#include "platform/http/ResponseStream.h"

#include <boost/asio/post.hpp>
#include <boost/beast/http/status.hpp>
#include <charconv>
#include <iostream>

#include "platform/http/HttpMessages.h"
#include "platform/http/Limits.h"

namespace zr::http {

namespace bhttp = boost::beast::http;

namespace {

constexpr std::string_view kLastChunk = "0\r\n\r\n";
// A reported fact is a name or a code; anything longer is cut.
constexpr std::size_t kReportLimit = 256;

// The 24 characters hold any 64-bit value in the bases used here, at most 20 digits in base 10, so
// the error code of to_chars is not looked at.
void AppendNumber(std::string& out, std::size_t value, int base) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, base).ptr;
    out.append(digits, end);
}

}  // namespace

ResponseStream::ResponseStream(std::shared_ptr<StreamTarget> target,
                               boost::asio::any_io_executor executor, StreamOptions options,
                               SpoolBudget& spoolBudget)
    : target_(std::move(target)),
      executor_(std::move(executor)),
      options_(options),
      spool_(spoolBudget) {}

bool ResponseStream::Start(int status, std::string_view contentType,
                           std::vector<HeaderField> headers, std::optional<std::size_t> length) {
    const std::lock_guard lock(mutex_);
    if (started_ || failed_) {
        // A second Start spoils the answer already begun: later writes return false, and Finish
        // sends a 500 or breaks the stream off.
        failed_ = true;
        return false;
    }
    started_ = true;
    status_ = SendableStatus(status);
    contentType_ = std::string(contentType);
    headers_ = SendableHeaders(std::move(headers));
    length_ = length;
    facts_.status = status_;
    // With whole_ set, Write never reaches FlushLocked, so streaming_ stays false and Finish sends
    // one message whatever the size.
    whole_ = options_.head || options_.whole || status_ == 204 || status_ == 304;
    // A large announced length is not reserved up front; such a body streams and never needs that
    // much memory at once.
    if (length && *length < options_.chunkBytes) {
        filling_.reserve(*length);
    }
    return true;
}

bool ResponseStream::Write(std::string_view bytes) {
    std::unique_lock lock(mutex_);
    if (!started_ || failed_) {
        return false;
    }
    // With a length of 10 and 8 bytes counted, a write of 5 makes 13 and is refused; none of its
    // bytes are kept.
    if (length_ && facts_.bodyBytes + bytes.size() > *length_) {
        // More than the handler announced would corrupt the framing of the next answer.
        failed_ = true;
        return false;
    }
    facts_.bodyBytes += bytes.size();
    if (whole_) {
        // HEAD answers are pages and documents of a known small size; they never stream.
        filling_.append(bytes);
        return true;
    }
    filling_.append(bytes);
    // The buffer goes out uncut: at a chunkBytes of 65536, 60000 gathered bytes and a write of
    // 10000 leave as one piece of 70000.
    if (filling_.size() < options_.chunkBytes) {
        return true;
    }
    return FlushLocked(lock, false);
}

void ResponseStream::Report(std::string_view key, std::string_view value) {
    const std::lock_guard lock(mutex_);
    if (key == "operation") {
        facts_.operation = std::string(value.substr(0, kReportLimit));
    } else if (key == "processing_code") {
        facts_.processingCode = std::string(value.substr(0, kReportLimit));
    } else if (key == "client_address") {
        facts_.clientAddress = std::string(value.substr(0, kReportLimit));
    }
}

void ResponseStream::Finish(bool complete) {
    std::unique_lock lock(mutex_);
    // Once streaming_ is set the header may be on the wire, so the status can no longer change and
    // a failure can only cut the answer.
    if (!started_ || (!streaming_ && (!complete || failed_))) {
        // Nothing has gone out yet, so the client can still be told plainly.
        OutgoingResponse failed;
        failed.status = 500;
        failed.contentType = "text/plain; charset=utf-8";
        failed.body = "Internal Server Error";
        CallFacts facts = std::move(facts_);
        facts.status = 500;
        facts.bodyBytes = failed.body.size();
        facts.complete = false;
        lock.unlock();
        Post([failed = std::move(failed), facts = std::move(facts)](StreamTarget& target) mutable {
            target.SendWhole(std::move(failed), std::move(facts));
        });
        return;
    }
    if (!streaming_) {
        OutgoingResponse whole;
        whole.status = status_;
        whole.contentType = std::move(contentType_);
        whole.headers = std::move(headers_);
        whole.body = std::move(filling_);
        CallFacts facts = std::move(facts_);
        lock.unlock();
        Post([whole = std::move(whole), facts = std::move(facts)](StreamTarget& target) mutable {
            target.SendWhole(std::move(whole), std::move(facts));
        });
        return;
    }
    // Write refuses a surplus, so a difference here means too few bytes: the client was promised
    // more and must see the answer broken off.
    if (length_ && facts_.bodyBytes != *length_) {
        complete = false;
    }
    if (complete && !failed_) {
        complete = FlushLocked(lock, true);
    }
    finished_ = true;
    // failed_ is read again because FlushLocked gives up the lock while it pushes, and a failed
    // send may set it meanwhile.
    complete_ = complete && !failed_;
    // The end follows the last piece on the wire: the pump sends it once the spool is empty.
    WakeLocked();
}

bool ResponseStream::FlushLocked(std::unique_lock<std::mutex>& lock, bool last) {
    auto piece = std::make_shared<FramedPiece>();
    // The first piece carries the header. The test for chunked_ must stay in step with the one
    // HeaderText uses for Transfer-Encoding.
    if (!streaming_) {
        streaming_ = true;
        chunked_ = !length_ && options_.version >= 11;
        piece->head = HeaderText();
    }
    // A chunk of size zero would end the body, so an empty buffer gets no chunk frame. A buffer of
    // 70000 bytes is framed by "11170" and a line end before it and a line end after it.
    if (!chunked_ || !filling_.empty()) {
        if (chunked_) {
            AppendNumber(piece->head, filling_.size(), 16);
            piece->head += "\r\n";
            piece->tail = "\r\n";
        }
        piece->body.swap(filling_);
        // The next piece fills to the same size: its memory taken once, not grown by doubling.
        filling_.reserve(options_.chunkBytes);
    }
    if (chunked_ && last) {
        piece->tail += kLastChunk;
    }
    if (piece->Size() == 0) {
        return true;
    }
    // The spool may wait for the client, so the connection's pump must be able to run.
    lock.unlock();
    const bool taken = spool_.Push(std::move(piece), options_.waitLimit);
    lock.lock();
    if (!taken) {
        failed_ = true;
        return false;
    }
    WakeLocked();
    return !failed_;
}

void ResponseStream::WakeLocked() {
    // One pump at a time keeps the pieces in order. A wake may be dropped while pumping_ is set,
    // because the pump looks at the spool and finished_ again under the lock before it stops.
    if (pumping_ || ended_) {
        return;
    }
    pumping_ = true;
    boost::asio::post(executor_, [self = shared_from_this()] { self->Pump(); });
}

void ResponseStream::Pump() {
    std::unique_lock lock(mutex_);
    std::shared_ptr<const FramedPiece> piece;
    if (!failed_) {
        try {
            piece = spool_.Next();
        } catch (const std::exception& e) {
            std::cerr << kServerName << ": an answer was cut off: " << e.what() << '\n';
            failed_ = true;
            spool_.Abandon();
        }
    }
    if (piece) {
        // pumping_ stays true during the send, so no second one can start before OnSent runs.
        lock.unlock();
        target_->SendBytes(std::move(piece),
                           [self = shared_from_this()](bool ok) { self->OnSent(ok); });
        return;
    }
    pumping_ = false;
    if (!finished_ || ended_) {
        // The writer wakes the pump again with its next piece or its end.
        return;
    }
    // Set under the lock before the call below, so that EndStream is reached once and nothing
    // wakes the pump afterwards.
    ended_ = true;
    const bool complete = complete_ && !failed_;
    facts_.complete = complete;
    // A close-delimited body ends with the connection.
    const bool keepAlive = complete && options_.keepAlive && (chunked_ || length_.has_value());
    CallFacts facts = std::move(facts_);
    lock.unlock();
    target_->EndStream(complete, keepAlive, std::move(facts));
}

void ResponseStream::OnSent(bool ok) {
    if (!ok) {
        // The client is gone: the writer is told at its next write, the spool given back now.
        const std::lock_guard lock(mutex_);
        failed_ = true;
        spool_.Abandon();
    }
    // Pump locks mutex_ itself, so the guard above must be gone by now. After a failure it takes
    // no more pieces and ends the answer as soon as Finish has run.
    Pump();
}

std::string ResponseStream::HeaderText() const {
    const auto reason = bhttp::obsolete_reason(static_cast<bhttp::status>(status_));
    std::string text = options_.version >= 11 ? "HTTP/1.1 " : "HTTP/1.0 ";
    AppendNumber(text, static_cast<std::size_t>(status_), 10);
    text += ' ';
    text.append(reason.data(), reason.size());
    text += "\r\nServer: ";
    text += kServerName;
    text += "\r\nDate: ";
    text += HttpDate(std::chrono::system_clock::now());
    if (!contentType_.empty()) {
        text += "\r\nContent-Type: ";
        text += contentType_;
    }
    for (const HeaderField& field : headers_) {
        text += "\r\n";
        text += field.name;
        text += ": ";
        text += field.value;
    }
    if (length_) {
        text += "\r\nContent-Length: ";
        AppendNumber(text, *length_, 10);
    } else if (options_.version >= 11) {
        text += "\r\nTransfer-Encoding: chunked";
    }
    // A body with neither length nor chunks ends only with the connection, so it rules out
    // keep-alive. The header is written only where the wish differs from the version's default:
    // HTTP/1.1 stays open, HTTP/1.0 closes.
    const bool keepAlive = options_.keepAlive && (length_ || options_.version >= 11);
    if (options_.version >= 11 && !keepAlive) {
        text += "\r\nConnection: close";
    } else if (options_.version < 11 && keepAlive) {
        text += "\r\nConnection: keep-alive";
    }
    text += "\r\n\r\n";
    return text;
}

void ResponseStream::Post(std::function<void(StreamTarget&)> call) {
    // The posted call holds its own reference to the target, so it can run after the stream is
    // gone.
    boost::asio::post(executor_, [target = target_, call = std::move(call)] { call(*target); });
}

}  // namespace zr::http
