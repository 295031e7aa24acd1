// Feeds arbitrary bytes to the SOAP request reader: it must answer a call or a Client fault,
// never crash, hang or read out of bounds. The first byte chooses the SOAPAction header, so
// the action check is reached too, the charset, and the binding (rpc/encoded or
// document/literal).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/soap/LiteralRequest.h"
#include "platform/soap/SoapRequest.h"
#include "platform/soap/SoapResponse.h"
#include "service/PublicatieZaroServiceIntf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const char choice = input.front();
    std::optional<std::string_view> action;
    if (choice & 1)
        action = "urn:PublicatieZaroServiceIntf-IPublicatieZaroService#zr_getpublicatie_lijst";
    if (choice & 2) action = "";
    const std::string_view contentType =
        (choice & 4) ? "text/xml; charset=ISO-8859-1" : "text/xml; charset=utf-8";
    const bool literal = choice & 8;
    const zr::soap::InterfaceInfo& info =
        literal ? zr::PublicatieZaroServiceLiteralInfo() : zr::PublicatieZaroServiceInfo();
    const zr::soap::SoapHttpRequest request{input.substr(1), action, contentType};
    try {
        const zr::soap::SoapCall call = literal ? zr::soap::ParseLiteralRequest(info, request)
                                                : zr::soap::ParseRequest(info, request);
        if (!call.operation || call.arguments.size() != call.operation->parameters.size()) {
            __builtin_trap();
        }
        // What was read goes back out through the writer, which must accept any text.
        for (const std::string& argument : call.arguments) {
            if (literal) {
                zr::soap::WriteLiteralResponse(info, *call.operation, argument);
            } else {
                zr::soap::WriteResponse(info, *call.operation, argument, call.version);
            }
        }
    } catch (const zr::soap::Fault& fault) {
        if (fault.Code() != zr::soap::FaultCode::Client) __builtin_trap();
        zr::soap::WriteFault(fault.Code(), fault.what());
    }
    return 0;
}
