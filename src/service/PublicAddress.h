#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text/TrustedProxies.h"

namespace zr {

// Where clients reach the service: "https://www.example.nl" and a path prefix ("" or
// "/publicatie", without a trailing "/") in front of the library's own paths.
struct PublicAddress {
    std::string origin;
    std::string prefix;
};

// How the address is found; from [KoltServer] TrustedProxies and PublicUrl.
class TPublicAddressRule {
  public:
    TPublicAddressRule() = default;
    // trustedProxies: addresses and CIDR networks separated by commas or blanks. publicUrl:
    // "http(s)://host[:port][/prefix]" or empty. Entries that cannot be read are left out and
    // listed in Problems(), so that the caller can log them.
    TPublicAddressRule(std::string_view trustedProxies, std::string_view publicUrl);

    // The fixed public URL when one is configured. Otherwise the request's own scheme (http),
    // Host and no prefix; from a trusted peer, Forwarded (proto, host) and X-Forwarded-Proto,
    // -Host and -Prefix replace them, each only when its value is well-formed.
    PublicAddress Resolve(std::string_view host, std::string_view peerAddress,
                          const std::vector<std::pair<std::string, std::string>>& headers) const;

    // The client's address as the proxies forwarded it (Forwarded "for", else X-Forwarded-For):
    // the last address of the list that is not a trusted proxy. Empty when the peer is not
    // trusted or the proxy's entry is no address ("unknown", an obfuscated name).
    std::string ClientAddress(
        std::string_view peerAddress,
        const std::vector<std::pair<std::string, std::string>>& headers) const;

    bool Trusts(std::string_view peerAddress) const;
    // The request headers Resolve reads from a trusted peer, as a Vary value: empty when the
    // address is fixed or no proxy is trusted, so that it depends on the URL alone.
    std::string_view ForwardingHeaders() const {
        if (fixed_ || trusted_.Empty()) return {};
        return "Forwarded, X-Forwarded-Proto, X-Forwarded-Host, X-Forwarded-Prefix";
    }
    const std::vector<std::string>& Problems() const { return problems_; }

  private:
    TrustedProxyList trusted_;
    std::optional<PublicAddress> fixed_;
    std::vector<std::string> problems_;
};

}  // namespace zr
