#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/soap/SoapInterface.h"

namespace zr::soap {

// An interface as the service page lists it, with the name of its binding ("rpc/encoded").
struct PublishedInterface {
    const InterfaceInfo* info;
    std::string_view binding;
};

// The service-information page: the service's description ("Web Services" when empty) and
// version, then every interface with its binding, operations, SOAP endpoint and a link to its
// WSDL under "<prefix>/wsdl/<name>".
std::string WriteInfoPage(std::string_view description, std::string_view version,
                          const std::vector<PublishedInterface>& interfaces,
                          std::string_view prefix);

}  // namespace zr::soap
