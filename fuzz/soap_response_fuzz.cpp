// The answers carry the result document and fault messages, which hold whatever the permit
// database stores: bytes that are no UTF-8, control characters, markup. Asserted: every answer
// (rpc/encoded in SOAP 1.1 and 1.2, document/literal, the faults) is UTF-8 of characters XML can
// carry, parses back, and its return or fault text reads back as the text written, with
// U+FFFD for what XML cannot carry and its carriage returns kept. A result written to the
// stream in pieces (cut before an ASCII byte, as the document builder's elements are) gives
// byte for byte the answer written whole, whether it went out streamed or not.
#include <fuzzer/FuzzedDataProvider.h>

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzXml.h"
#include "platform/soap/SoapDispatcher.h"
#include "platform/soap/SoapResponse.h"
#include "platform/soap/SoapStream.h"
#include "service/PublicatieZaroServiceIntf.h"

namespace {

using namespace zr::soap;

void Require(bool condition) {
    if (!condition) std::abort();
}

bool LocalNameIs(const pugi::xml_node& node, const char* name) {
    const char* colon = std::strrchr(node.name(), ':');
    return std::strcmp(colon ? colon + 1 : node.name(), name) == 0;
}

// The text of the one element named `name` (any prefix) in the parsed answer.
std::string TextOf(const std::string& answer, const char* name) {
    Require(zr::fuzz::XmlReadableText(answer));
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(answer.data(), answer.size(),
                             pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
    Require(static_cast<bool>(parsed));
    const pugi::xml_node found =
        document.find_node([name](const pugi::xml_node& node) { return LocalNameIs(node, name); });
    Require(static_cast<bool>(found));
    std::string text;
    for (const pugi::xml_node& child : found.children()) {
        Require(child.type() == pugi::node_pcdata);
        text += child.value();
    }
    return text;
}

class Collected : public AnswerOutput {
  public:
    bool Start(const std::string&) override {
        Require(!started);
        started = true;
        return true;
    }
    bool Write(std::string_view bytes) override {
        Require(started);
        text.append(bytes);
        return true;
    }
    bool started = false;
    std::string text;
};

void CheckStream(FuzzedDataProvider& input, const Binding& binding, const InterfaceInfo& info,
                 const Operation& operation, SoapVersion version) {
    const std::size_t streamAfter = input.ConsumeIntegralInRange<std::size_t>(1, 2048);
    std::vector<std::size_t> cuts;
    for (int i = input.ConsumeIntegralInRange(0, 8); i > 0; --i)
        cuts.push_back(input.ConsumeIntegralInRange<std::size_t>(0, 4096));
    const std::string result = input.ConsumeRemainingBytesAsString();
    Collected output;
    ResultStream stream(binding, info, operation, version, output, streamAfter);
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        if (cut < from || cut > result.size()) continue;
        if (cut < result.size() && static_cast<unsigned char>(result[cut]) >= 0x80) continue;
        stream.Write(std::string_view(result).substr(from, cut - from));
        from = cut;
    }
    stream.Write(std::string_view(result).substr(from));
    const bool streamed = stream.Finish();
    Require(streamed == output.started);
    const std::string whole = binding.write(info, operation, result, version);
    Require((streamed ? output.text : stream.TakeAnswer()) == whole);
    Require(stream.AnswerSize() == whole.size());
    Require(std::string_view(whole).starts_with(stream.AnswerHead()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int mode = input.ConsumeIntegralInRange(0, 4);
    const SoapVersion version = input.ConsumeBool() ? SoapVersion::Soap12 : SoapVersion::Soap11;
    const InterfaceInfo& info = zr::PublicatieZaroServiceInfo();
    const InterfaceInfo& literal = zr::PublicatieZaroServiceLiteralInfo();
    const std::size_t which = input.ConsumeIntegralInRange<std::size_t>(0, 7);
    const Operation& operation = info.operations[which % info.operations.size()];
    const Operation& literalOperation = literal.operations[which % literal.operations.size()];
    switch (mode) {
        case 0: {
            const std::string text = input.ConsumeRemainingBytesAsString();
            Require(TextOf(WriteResponse(info, operation, text, version), "return") ==
                    zr::fuzz::XmlReadable(text));
            break;
        }
        case 1: {
            const std::string text = input.ConsumeRemainingBytesAsString();
            Require(TextOf(WriteLiteralResponse(literal, literalOperation, text), "return") ==
                    zr::fuzz::XmlReadable(text));
            break;
        }
        case 2: {
            const FaultCode code = input.ConsumeBool() ? FaultCode::Client : FaultCode::Server;
            const std::string text = input.ConsumeRemainingBytesAsString();
            Require(TextOf(WriteFault(code, text, version),
                           version == SoapVersion::Soap11 ? "faultstring" : "Text") ==
                    zr::fuzz::XmlReadable(text));
            break;
        }
        case 3:
            CheckStream(input, kRpcEncoded, info, operation, version);
            break;
        default:
            CheckStream(input, kDocumentLiteral, literal, literalOperation, SoapVersion::Soap11);
            break;
    }
    return 0;
}
