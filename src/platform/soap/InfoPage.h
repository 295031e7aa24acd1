#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/soap/SoapInterface.h"

namespace zr::soap {

// The service-information page: every interface with its operations, its SOAP endpoint and a
// link to its WSDL under "<prefix>/wsdl/<name>".
std::string WriteInfoPage(const std::vector<const InterfaceInfo*>& interfaces,
                          std::string_view prefix);

}  // namespace zr::soap
