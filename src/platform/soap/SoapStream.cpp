/*
 * Answers a call either whole, as Dispatch does, or in pieces when the invoker writes its result
 * through the ResultStream. The stream gathers escaped output in pending_ and starts the HTTP
 * answer only once streamAfter_ bytes have collected. Up to that point a failure can still become
 * an ordinary fault; afterwards the answer can only be reported as broken.
 */
#include "platform/soap/SoapStream.h"

#include <exception>
#include <stdexcept>

#include "platform/soap/SoapResponse.h"
#include "platform/soap/XmlText.h"

namespace zr::soap {

namespace {

// Stands for the result in an envelope written whole, to find where the result goes. Letters
// only, so escaping leaves it as it is.
constexpr std::string_view kResultMark = "ZrResultMarkZr";
constexpr std::size_t kHeadBytes = 64 * 1024 + 1;

StreamedAnswer Whole(HttpAnswer answer) {
    StreamedAnswer out;
    out.answer = std::move(answer);
    return out;
}

}  // namespace

ResultStream::ResultStream(const Binding& binding, const InterfaceInfo& info,
                           const Operation& operation, SoapVersion version, AnswerOutput& output,
                           std::size_t streamAfter)
    : output_(output), streamAfter_(streamAfter), contentType_(ContentType(version)) {
    const std::string whole = binding.write(info, operation, kResultMark, version);
    const std::size_t at = whole.find(kResultMark);
    // The mark must occur exactly once, or the split would be ambiguous. An envelope
    // "<r>ZrResultMarkZr</r>" leaves "<r>" in pending_ and "</r>" in suffix_.
    if (at == std::string::npos || whole.find(kResultMark, at + 1) != std::string::npos) {
        throw std::logic_error("the binding's answer has no single place for the result");
    }
    suffix_ = whole.substr(at + kResultMark.size());
    pending_ = whole.substr(0, at);
}

void ResultStream::Emit(std::string_view bytes) {
    const std::size_t from = pending_.size();
    pending_.append(bytes);
    Emitted(from);
}

// Accounts for the bytes of pending_ from the given offset on, then sends if enough has gathered.
// Those bytes must be newly appended, as counting them twice would falsify size_ and head_.
void ResultStream::Emitted(std::size_t from) {
    const std::string_view bytes = std::string_view(pending_).substr(from);
    if (head_.size() < kHeadBytes) {
        // Takes only what still fits: with 65530 bytes held, a piece of 100 adds 7.
        head_.append(bytes.substr(0, kHeadBytes - head_.size()));
    }
    size_ += bytes.size();
    if (pending_.size() < streamAfter_) return;
    if (!committed_) {
        // Set before Start, so that a failed start already counts as committed and no second
        // answer is attempted.
        committed_ = true;
        if (!output_.Start(contentType_)) throw std::runtime_error("the client went away");
    }
    if (!output_.Write(pending_)) throw std::runtime_error("the client went away");
    pending_.clear();
}

void ResultStream::Write(std::string_view piece) {
    if (!used_) {
        // The constructor left the envelope's start in pending_ uncounted. It is moved out first
        // because Emit appends to pending_ and would otherwise double it.
        used_ = true;
        // The envelope's start counts as the answer's first bytes.
        std::string start = std::move(pending_);
        pending_.clear();
        Emit(start);
    }
    // Escaped straight behind what is gathered: one copy of the answer less.
    const std::size_t from = pending_.size();
    // Leaves an eighth extra for escapes, so 800 bytes reserve room for 900; a piece that needs
    // more just makes the string grow.
    pending_.reserve(from + piece.size() + piece.size() / 8);
    AppendEscaped(pending_, piece);
    Emitted(from);
}

bool ResultStream::Finish() {
    // Brings out the envelope's start even when nothing was written, so the answer is complete
    // with an empty result.
    if (!used_) Write("");
    Emit(suffix_);
    // False means that nothing was sent and the full answer is still in pending_ for the caller to
    // take. The suffix just added may itself have passed the threshold.
    if (!committed_) return false;
    if (!pending_.empty() && !output_.Write(pending_)) {
        throw std::runtime_error("the client went away");
    }
    pending_.clear();
    return true;
}

StreamedAnswer DispatchStreaming(const InterfaceInfo& info, const Binding& binding,
                                 const SoapHttpRequest& request, const StreamingInvoker& invoke,
                                 AnswerOutput& output) {
    SoapCall call;
    try {
        // After a refusal, Dispatch repeats this read and is refused again before it would need
        // the empty Invoker.
        call = binding.read(info, request);
    } catch (const Fault&) {
        // The refusal's fault is written as Dispatch writes it.
        return Whole(Dispatch(info, binding, request, Invoker()));
    }
    const std::string contentType = ContentType(call.version);
    ResultStream stream(binding, info, *call.operation, call.version, output);
    try {
        // The returned text counts only if the stream was not used; otherwise the result is what
        // was written to the stream.
        std::string result = invoke(*call.operation, call.arguments, stream);
        if (!stream.Used()) {
            return Whole(HttpAnswer{200, contentType,
                                    binding.write(info, *call.operation, result, call.version)});
        }
        if (!stream.Finish()) return Whole(HttpAnswer{200, contentType, stream.TakeAnswer()});
        StreamedAnswer out;
        out.streamed = true;
        out.head = stream.AnswerHead();
        out.size = stream.AnswerSize();
        return out;
    } catch (...) {
        // Also reached when Finish fails, or when the output reports that the client is gone.
        if (!stream.Committed()) {
            // Nothing went out yet: the failure is answered as Dispatch answers it.
            const std::exception_ptr failure = std::current_exception();
            // The request is read a second time, but the operation does not run again: this
            // invoker only rethrows the failure.
            return Whole(Dispatch(info, binding, request,
                                  [&failure](const Operation&, const std::vector<std::string>&)
                                      -> std::string { std::rethrow_exception(failure); }));
        }
        StreamedAnswer out;
        out.streamed = true;
        out.broken = true;
        out.head = stream.AnswerHead();
        // Counts the bytes gathered, which may include some that were not sent.
        out.size = stream.AnswerSize();
        return out;
    }
}

}  // namespace zr::soap
