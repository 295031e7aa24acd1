#include "service/PublicAddress.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "platform/text/AsciiCase.h"
#include "platform/text/TrustedProxies.h"
#include "platform/text/UriHost.h"

namespace zr {

namespace {

constexpr std::size_t kMaxPrefixLength = 256;

// Returns a view into text, so the caller must keep the underlying string alive.
std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The first element of a list header ("a, b" gives "a"): the one the proxy next to the client
// wrote is the first, and only the proxy next to us is trusted to have written it.
std::string_view FirstElement(std::string_view value) {
    return Trimmed(value.substr(0, value.find(',')));
}

// A host as it may stand in a URL: name or address with an optional port, nothing else.
bool IsHost(std::string_view host) {
    return !host.empty() && IsUriHost(host);
}

std::optional<std::string> Scheme(std::string_view proto) {
    if (EqualsIgnoringCase(proto, "https")) return "https";
    if (EqualsIgnoringCase(proto, "http")) return "http";
    return std::nullopt;
}

// A path prefix: "/" and path characters, no "..", no "//"; "" for "/" alone.
std::optional<std::string> Prefix(std::string_view prefix) {
    if (prefix.empty() || prefix.front() != '/' || prefix.size() > kMaxPrefixLength ||
        prefix.find("//") != std::string_view::npos ||
        prefix.find("..") != std::string_view::npos ||
        !std::all_of(prefix.begin(), prefix.end(), [](char c) {
            // Not strchr: it finds a NUL byte too, as the terminator.
            return std::isalnum(static_cast<unsigned char>(c)) ||
                   std::string_view("/-._~%!$&'()*+,;=:@").find(c) != std::string_view::npos;
        })) {
        return std::nullopt;
    }
    while (!prefix.empty() && prefix.back() == '/') prefix.remove_suffix(1);
    return std::string(prefix);
}

// The value of one parameter (proto, host) of the first element of a Forwarded header.
std::string_view FirstForwardedParameter(std::string_view forwarded, std::string_view name) {
    return ForwardedParameter(FirstElement(forwarded), name);
}

std::string_view FirstHeader(const std::vector<std::pair<std::string, std::string>>& headers,
                             std::string_view name) {
    for (const auto& [key, value] : headers) {
        if (EqualsIgnoringCase(key, name)) return value;
    }
    return {};
}

}  // namespace

TPublicAddressRule::TPublicAddressRule(std::string_view trustedProxies,
                                       std::string_view publicUrl) {
    std::vector<std::string> unreadable;
    trusted_ = TrustedProxyList(trustedProxies, &unreadable);
    for (const std::string& entry : unreadable)
        problems_.push_back("TrustedProxies: " + entry + " is no address or network");

    const std::string_view url = Trimmed(publicUrl);
    if (url.empty()) return;
    const auto separator = url.find("://");
    const auto scheme =
        separator == std::string_view::npos ? std::nullopt : Scheme(url.substr(0, separator));
    const std::string_view afterScheme =
        separator == std::string_view::npos ? std::string_view() : url.substr(separator + 3);
    const auto slash = afterScheme.find('/');
    const std::string_view host = afterScheme.substr(0, slash);
    const auto prefix = slash == std::string_view::npos ? std::optional<std::string>("")
                                                        : Prefix(afterScheme.substr(slash));
    if (!scheme || !IsHost(host) || !prefix) {
        problems_.push_back("PublicUrl: " + std::string(url) +
                            " is no http:// or https:// URL of a host and a path");
        return;
    }
    fixed_ = PublicAddress{*scheme + "://" + std::string(host), *prefix};
}

std::string TPublicAddressRule::ClientAddress(
    std::string_view peerAddress,
    const std::vector<std::pair<std::string, std::string>>& headers) const {
    return trusted_.ForwardedClient(peerAddress, headers).value_or(std::string());
}

bool TPublicAddressRule::Trusts(std::string_view peerAddress) const {
    return trusted_.Trusts(peerAddress);
}

PublicAddress TPublicAddressRule::Resolve(
    std::string_view host, std::string_view peerAddress,
    const std::vector<std::pair<std::string, std::string>>& headers) const {
    if (fixed_) return *fixed_;
    std::string scheme = "http";
    // The host refuses a request whose Host is no host name; a caller that did not check gets
    // the same answer as a request without one.
    std::string publicHost(IsHost(host) ? host : std::string_view("localhost"));
    std::string prefix;
    if (!Trusts(peerAddress)) return {scheme + "://" + publicHost, prefix};

    const auto header = [&](std::string_view name) { return FirstHeader(headers, name); };
    const std::string_view forwarded = header("Forwarded");
    std::string_view proto = FirstForwardedParameter(forwarded, "proto");
    std::string_view forwardedHost = FirstForwardedParameter(forwarded, "host");
    if (proto.empty()) proto = FirstElement(header("X-Forwarded-Proto"));
    if (forwardedHost.empty()) forwardedHost = FirstElement(header("X-Forwarded-Host"));
    if (const auto known = Scheme(proto)) scheme = *known;
    if (IsHost(forwardedHost)) publicHost = std::string(forwardedHost);
    if (const auto known = Prefix(FirstElement(header("X-Forwarded-Prefix")))) prefix = *known;
    return {scheme + "://" + publicHost, prefix};
}

}  // namespace zr
