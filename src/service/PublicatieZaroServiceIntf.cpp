#include "service/PublicatieZaroServiceIntf.h"

#include <stdexcept>
#include <utility>

namespace zr {

namespace {
constexpr const char* kLijst = "zr_getpublicatie_lijst";
constexpr const char* kDetail = "zr_getpublicatie_detail";

soap::InterfaceInfo Published(std::string name) {
    // "urn:" + the unit name + "-" + the first interface's name, as its clients know it.
    return {
        std::move(name),
        "urn:PublicatieZaroServiceIntf-IPublicatieZaroService",
        {{kLijst, {"PcsDatumVanaf", "PcsDatumTotMet"}}, {kDetail, {"PcsSleutel", "PcsModule"}}}};
}
}  // namespace

const soap::InterfaceInfo& PublicatieZaroServiceInfo() {
    static const soap::InterfaceInfo info = Published("IPublicatieZaroService");
    return info;
}

const soap::InterfaceInfo& PublicatieZaroServiceLiteralInfo() {
    // The same operations, namespace and SOAP actions, so a client can move between the two.
    static const soap::InterfaceInfo info = Published("IPublicatieZaroServiceLiteral");
    return info;
}

std::string Invoke(IPublicatieZaroService& service, const soap::Operation& operation,
                   const std::vector<std::string>& arguments) {
    if (arguments.size() != operation.parameters.size()) {
        throw std::logic_error("Wrong number of arguments for " + operation.name);
    }
    if (operation.name == kLijst) return service.zr_getpublicatie_lijst(arguments[0], arguments[1]);
    if (operation.name == kDetail) {
        return service.zr_getpublicatie_detail(arguments[0], arguments[1]);
    }
    throw std::logic_error("No method " + operation.name + " in IPublicatieZaroService");
}

}  // namespace zr
