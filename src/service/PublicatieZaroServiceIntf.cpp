#include "service/PublicatieZaroServiceIntf.h"

#include <stdexcept>

namespace zr {

namespace {
constexpr const char* kLijst = "zr_getpublicatie_lijst";
constexpr const char* kDetail = "zr_getpublicatie_detail";
}  // namespace

const soap::InterfaceInfo& PublicatieZaroServiceInfo() {
    // The namespace is "urn:" + the unit name + "-" + the interface name, as clients know it.
    static const soap::InterfaceInfo info{
        "IPublicatieZaroService",
        "urn:PublicatieZaroServiceIntf-IPublicatieZaroService",
        {{kLijst, {"PcsDatumVanaf", "PcsDatumTotMet"}}, {kDetail, {"PcsSleutel", "PcsModule"}}}};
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
