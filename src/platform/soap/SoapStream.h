#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/soap/SoapDispatcher.h"

namespace zr::soap {

// Where a streamed answer's bytes go.
class AnswerOutput {
  public:
    virtual ~AnswerOutput() = default;
    // Starts a 200 answer of unknown length; false when the client is gone.
    virtual bool Start(const std::string& contentType) = 0;
    virtual bool Write(std::string_view bytes) = 0;
};

// A result streamed into its envelope after this many bytes of answer; a shorter answer is
// sent whole, with its length, exactly as before.
inline constexpr std::size_t kStreamAfterBytes = 256 * 1024;

// The answer to one call, written while its result is produced: the envelope's start, the result
// escaped piece by piece, the envelope's end, byte for byte what the binding writes for the whole
// result. Until kStreamAfterBytes it only gathers, so that a failure can still be a fault; from
// then on it writes through.
class ResultStream {
  public:
    ResultStream(const Binding& binding, const InterfaceInfo& info, const Operation& operation,
                 SoapVersion version, AnswerOutput& output,
                 std::size_t streamAfter = kStreamAfterBytes);

    // Appends a piece of the result. Throws std::runtime_error when the client went away.
    void Write(std::string_view piece);
    bool Used() const { return used_; }
    // Whether bytes have gone out: a failure now can only break the answer off.
    bool Committed() const { return committed_; }
    // Writes the envelope's end. True when the answer went out streamed; false when it never
    // committed (TakeAnswer then holds all of it). Throws std::runtime_error when the client
    // went away.
    bool Finish();
    std::string TakeAnswer() { return std::move(pending_); }
    // The answer's first bytes and its size so far, for the log.
    const std::string& AnswerHead() const { return head_; }
    std::size_t AnswerSize() const { return size_; }
    std::string ContentTypeText() const { return contentType_; }

  private:
    void Emit(std::string_view bytes);
    // Counts the bytes gathered from `from` on, and writes what is gathered once it is enough.
    void Emitted(std::size_t from);

    AnswerOutput& output_;
    const std::size_t streamAfter_;
    std::string contentType_;
    std::string suffix_;
    std::string pending_;  // gathered and not yet written
    std::string head_;     // the first bytes, for the log
    std::size_t size_ = 0;
    bool used_ = false;
    bool committed_ = false;
};

// Runs the invoker with a stream it may write its result into (returning anything) instead of
// returning the result; an invoker that leaves the stream unused answers as with Dispatch.
using StreamingInvoker =
    std::function<std::string(const Operation&, const std::vector<std::string>&, ResultStream&)>;

struct StreamedAnswer {
    HttpAnswer answer;      // the whole answer, when not streamed
    bool streamed = false;  // the answer went out through the output
    bool broken = false;    // it broke off after its first bytes
    std::string head;       // the streamed answer's first bytes, for the log
    std::size_t size = 0;   // its size
};

// As Dispatch, with the answer streamed through output when the invoker writes it to the stream
// and it grows past kStreamAfterBytes. A failure after the first bytes went out is reported as
// broken, since it can no longer become a fault.
StreamedAnswer DispatchStreaming(const InterfaceInfo& info, const Binding& binding,
                                 const SoapHttpRequest& request, const StreamingInvoker& invoke,
                                 AnswerOutput& output);

}  // namespace zr::soap
