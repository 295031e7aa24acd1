#include "platform/http/ResponseStream.h"

#include <boost/asio/post.hpp>
#include <boost/beast/http/status.hpp>
#include <charconv>

#include "platform/http/HttpMessages.h"
#include "platform/http/Limits.h"

namespace zr::http {

namespace bhttp = boost::beast::http;

namespace {

constexpr std::string_view kLastChunk = "0\r\n\r\n";
// A reported fact is a name or a code; anything longer is cut.
constexpr std::size_t kReportLimit = 256;

void AppendNumber(std::string& out, std::size_t value, int base) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, base).ptr;
    out.append(digits, end);
}

}  // namespace

ResponseStream::ResponseStream(std::shared_ptr<StreamTarget> target,
                               boost::asio::any_io_executor executor, StreamOptions options)
    : target_(std::move(target)), executor_(std::move(executor)), options_(options) {}

bool ResponseStream::Start(int status, std::string_view contentType,
                           std::vector<HeaderField> headers, std::optional<std::size_t> length) {
    const std::lock_guard lock(mutex_);
    if (started_ || failed_) {
        failed_ = true;
        return false;
    }
    started_ = true;
    status_ = SendableStatus(status);
    contentType_ = std::string(contentType);
    headers_ = SendableHeaders(std::move(headers));
    length_ = length;
    facts_.status = status_;
    whole_ = options_.head || options_.whole || status_ == 204 || status_ == 304;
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
    if (length_ && facts_.bodyBytes != *length_) {
        complete = false;
    }
    if (complete && !failed_) {
        complete = FlushLocked(lock, true);
    }
    // The last piece is written before the stream ends, so that the end follows it on the wire.
    WaitIdleLocked(lock);
    complete = complete && !failed_;
    facts_.complete = complete;
    // A close-delimited body ends with the connection.
    const bool keepAlive = complete && options_.keepAlive && (chunked_ || length_.has_value());
    CallFacts facts = std::move(facts_);
    lock.unlock();
    Post([complete, keepAlive, facts = std::move(facts)](StreamTarget& target) mutable {
        target.EndStream(complete, keepAlive, std::move(facts));
    });
}

bool ResponseStream::WaitIdleLocked(std::unique_lock<std::mutex>& lock) {
    if (!sent_.wait_for(lock, options_.waitLimit, [this] { return !inFlight_; })) {
        failed_ = true;
    }
    return !failed_;
}

bool ResponseStream::FlushLocked(std::unique_lock<std::mutex>& lock, bool last) {
    if (!WaitIdleLocked(lock)) {
        return false;
    }
    // The piece sent last is done with once nothing is in flight. The body changes places with
    // the buffer being filled, so a long answer alternates two buffers: no copy of its bytes
    // and no new memory per piece.
    std::shared_ptr<FramedPiece> piece = std::move(spare_);
    if (piece) {
        piece->head.clear();
        piece->body.clear();
        piece->tail.clear();
    } else {
        piece = std::make_shared<FramedPiece>();
    }
    if (!streaming_) {
        streaming_ = true;
        chunked_ = !length_ && options_.version >= 11;
        piece->head = HeaderText();
    }
    if (!chunked_ || !filling_.empty()) {
        if (chunked_) {
            AppendNumber(piece->head, filling_.size(), 16);
            piece->head += "\r\n";
            piece->tail = "\r\n";
        }
        piece->body.swap(filling_);
    }
    if (chunked_ && last) {
        piece->tail += kLastChunk;
    }
    if (piece->head.empty() && piece->body.empty() && piece->tail.empty()) {
        spare_ = std::move(piece);
        return true;
    }
    inFlight_ = true;
    lock.unlock();
    Post([self = shared_from_this(), piece = std::move(piece)](StreamTarget& target) mutable {
        std::shared_ptr<const FramedPiece> sending = piece;
        target.SendBytes(std::move(sending), [self, piece = std::move(piece)](bool ok) mutable {
            {
                const std::lock_guard guard(self->mutex_);
                self->inFlight_ = false;
                if (ok) {
                    self->spare_ = std::move(piece);
                } else {
                    self->failed_ = true;
                }
            }
            self->sent_.notify_all();
        });
    });
    lock.lock();
    return !failed_;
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
    boost::asio::post(executor_, [target = target_, call = std::move(call)] { call(*target); });
}

}  // namespace zr::http
