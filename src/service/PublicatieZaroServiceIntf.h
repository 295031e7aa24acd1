#pragma once

#include <string>
#include <vector>

#include "platform/soap/SoapInterface.h"

namespace zr {

// The service's one invokable interface; both operations answer an XML document as text.
class IPublicatieZaroService {
  public:
    virtual ~IPublicatieZaroService() = default;
    virtual std::string zr_getpublicatie_lijst(const std::string& PcsDatumVanaf,
                                               const std::string& PcsDatumTotMet) = 0;
    virtual std::string zr_getpublicatie_detail(const std::string& PcsSleutel,
                                                const std::string& PcsModule) = 0;
};

// The interface as it is published: "urn:PublicatieZaroServiceIntf-IPublicatieZaroService" with
// its two operations and their parameters in declaration order.
const soap::InterfaceInfo& PublicatieZaroServiceInfo();
// The same interface under the name "IPublicatieZaroServiceLiteral", for its document/literal
// binding.
const soap::InterfaceInfo& PublicatieZaroServiceLiteralInfo();

// Calls the method the operation names with the arguments in parameter order. Throws
// std::logic_error for an operation that is not one of the interface's.
std::string Invoke(IPublicatieZaroService& service, const soap::Operation& operation,
                   const std::vector<std::string>& arguments);

}  // namespace zr
