/*
 * Checks that ResultStream and DispatchStreaming send a result piece by piece without changing a
 * byte of the answer. A stream holds its bytes back until a threshold is reached, then calls Start
 * on the output once and sends from there; an answer below the threshold is taken whole from
 * TakeAnswer. That moment decides how failures look: before it an error can still become a fault
 * with status 500, after it the answer can only be broken off. The Output class records what was
 * sent and can act as a client that left.
 */
#include "platform/soap/SoapStream.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/soap/SoapResponse.h"
#include "platform/soap/SoapTestInterface.h"

namespace zr::soap {
namespace {

using test::TestInterface;

// Takes what a stream sends, and can stop taking it as a client that went away.
class Output : public AnswerOutput {
  public:
    bool Start(const std::string& contentType) override {
        ++starts;
        type = contentType;
        return open;
    }
    // Bytes are recorded even when open is false; only the return value tells the stream that
    // nobody is taking them.
    bool Write(std::string_view bytes) override {
        ++writes;
        sent.append(bytes);
        return open;
    }
    int starts = 0;
    int writes = 0;
    std::string type;
    std::string sent;
    bool open = true;
};

// The pieces hold what escaping must handle at any split: CR LF, quotes, markup, an entity and a
// two-byte character. The empty piece shows that a write of nothing leaves no trace.
const std::vector<std::string> kPieces = {
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<Document><Aanvragen>",
    "<Aanvraag>a &amp; b \"c\" <br/></Aanvraag>", "", "<Aanvraag>caf\xc3\xa9\r\n</Aanvraag>",
    "</Aanvragen></Document>"};

std::string Whole() {
    std::string whole;
    for (const std::string& piece : kPieces) whole += piece;
    return whole;
}

TEST(ResultStream, StreamsTheSameBytesTheBindingWritesWhole) {
    const Operation& operation = TestInterface().operations[0];
    struct Case {
        const Binding* binding;
        SoapVersion version;
    };
    const Case cases[] = {{&kRpcEncoded, SoapVersion::Soap11},
                          {&kRpcEncoded, SoapVersion::Soap12},
                          {&kDocumentLiteral, SoapVersion::Soap11}};
    for (const Case& c : cases) {
        const std::string expected =
            c.binding->write(TestInterface(), operation, Whole(), c.version);
        // Thresholds of 1 and 100 bytes are passed early on, while one byte more than the whole
        // answer is never reached, so that run must stay unstreamed.
        for (const std::size_t after : {std::size_t{1}, std::size_t{100}, expected.size() + 1}) {
            SCOPED_TRACE(after);
            Output output;
            ResultStream stream(*c.binding, TestInterface(), operation, c.version, output, after);
            for (const std::string& piece : kPieces) stream.Write(piece);
            const bool streamed = stream.Finish();
            EXPECT_EQ(streamed, after <= expected.size());
            // TakeAnswer is called only when nothing was streamed. The size and head read below
            // must still be right after the answer has been taken.
            EXPECT_EQ(streamed ? output.sent : stream.TakeAnswer(), expected);
            EXPECT_EQ(output.starts, streamed ? 1 : 0);
            EXPECT_EQ(stream.AnswerSize(), expected.size());
            EXPECT_EQ(stream.AnswerHead(), expected);
            if (streamed) {
                EXPECT_EQ(output.type, ContentType(c.version));
            }
        }
    }
}

TEST(ResultStream, AClientThatWentAwayStopsTheWriter) {
    Output output;
    output.open = false;
    ResultStream stream(kRpcEncoded, TestInterface(), TestInterface().operations[0],
                        SoapVersion::Soap11, output, 10);
    // The text is longer than the threshold of 10, so the refusal is met inside Write and thrown
    // from there, which stops a writer in mid-result. The stream counts as committed even though
    // the client took nothing.
    EXPECT_THROW(stream.Write(Whole()), std::runtime_error);
    EXPECT_TRUE(stream.Committed());
}

TEST(DispatchStreaming, AFailureIsAFaultUntilTheFirstBytesWentOutAndBreaksTheAnswerAfter) {
    const std::string call =
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
        "<zr_getpublicatie_lijst><PcsDatumVanaf>a</PcsDatumVanaf><PcsDatumTotMet>b"
        "</PcsDatumTotMet></zr_getpublicatie_lijst></s:Body></s:Envelope>";
    const SoapHttpRequest request{call, std::nullopt, "text/xml"};
    // Makes an invoker that writes the given number of bytes and then throws. The inner lambda
    // copies before, because it is used after the outer call has returned.
    const auto failing = [](std::size_t before) {
        return [before](const Operation&, const std::vector<std::string>&,
                        ResultStream& stream) -> std::string {
            stream.Write(std::string(before, 'x'));
            throw std::runtime_error("the database went away");
        };
    };
    // The unstreamed fault for the same error, used as the yardstick: a failure before the first
    // bytes must give an identical body.
    const HttpAnswer fault =
        Dispatch(TestInterface(), request, [](const auto&, const auto&) -> std::string {
            throw std::runtime_error("the database went away");
        });
    Output early;
    const StreamedAnswer unsent =
        DispatchStreaming(TestInterface(), kRpcEncoded, request, failing(10), early);
    EXPECT_FALSE(unsent.streamed);
    EXPECT_EQ(unsent.answer.status, 500);
    EXPECT_EQ(unsent.answer.body, fault.body);
    EXPECT_EQ(early.starts, 0);

    Output late;
    // Writing kStreamAfterBytes bytes is enough to start the answer, so the throw comes too late
    // for a fault. The answer is marked broken, and no Fault may be appended to the partial
    // result.
    const StreamedAnswer broken =
        DispatchStreaming(TestInterface(), kRpcEncoded, request, failing(kStreamAfterBytes), late);
    EXPECT_TRUE(broken.streamed);
    EXPECT_TRUE(broken.broken);
    EXPECT_EQ(late.starts, 1);
    EXPECT_EQ(late.sent.find("Fault"), std::string::npos);

    Output refused;
    // This request fails in parsing, before the invoker. Had the invoker run, the body would carry
    // its database message and differ from the one Dispatch gives.
    const StreamedAnswer client =
        DispatchStreaming(TestInterface(), kRpcEncoded,
                          SoapHttpRequest{"<x/>", std::nullopt, "text/xml"}, failing(0), refused);
    EXPECT_FALSE(client.streamed);
    EXPECT_EQ(client.answer.body,
              Dispatch(TestInterface(), SoapHttpRequest{"<x/>", std::nullopt, "text/xml"},
                       [](const auto&, const auto&) { return std::string(); })
                  .body);
}

}  // namespace
}  // namespace zr::soap
