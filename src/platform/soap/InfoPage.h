#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/soap/SoapInterface.h"

namespace zr::soap {

// An interface as the service page lists it, with the name of its binding ("rpc/encoded").
struct PublishedInterface {
    const InterfaceInfo* info;
    std::string_view binding;
};

// The header fields every HTML page of the service goes out with: scripts only from the page's
// own origin and never inline, so that a text that slips into a page runs nothing, and no
// guessing of another type than the one sent.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kHtmlPageHeaders{{
    {"Content-Security-Policy",
     "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
     "img-src 'self' data: https: http:; object-src 'none'; base-uri 'none'"},
    {"X-Content-Type-Options", "nosniff"},
}};

// The service-information page: the service's description ("Web Services" when empty) and
// version, then every interface with its binding, operations, SOAP endpoint and a link to its
// WSDL under "<prefix>/wsdl/<name>".
std::string WriteInfoPage(std::string_view description, std::string_view version,
                          const std::vector<PublishedInterface>& interfaces,
                          std::string_view prefix);

}  // namespace zr::soap
