#pragma once

#include "platform/soap/SoapInterface.h"

namespace zr::soap::test {

// An interface shaped like the service's own, so the layer is tested without the service.
inline const InterfaceInfo& TestInterface() {
    static const InterfaceInfo info{
        "IPublicatieZaroService",
        "urn:PublicatieZaroServiceIntf-IPublicatieZaroService",
        {{"zr_getpublicatie_lijst", {"PcsDatumVanaf", "PcsDatumTotMet"}},
         {"zr_getpublicatie_detail", {"PcsSleutel", "PcsModule"}}}};
    return info;
}

// The same interface under the name of its document/literal binding.
inline const InterfaceInfo& TestLiteralInterface() {
    static const InterfaceInfo info{"IPublicatieZaroServiceLiteral", TestInterface().ns,
                                    TestInterface().operations};
    return info;
}

}  // namespace zr::soap::test
