#include "service/PublicAddress.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

#include "platform/text/UriHost.h"

namespace zr {

namespace {

constexpr std::size_t kMaxPrefixLength = 256;

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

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

std::optional<AddressRange> ParseAddress(std::string_view text) {
    if (text.size() > INET6_ADDRSTRLEN) return std::nullopt;
    const std::string address(text);
    AddressRange range;
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
        range.bytes[10] = range.bytes[11] = 0xff;
        std::memcpy(&range.bytes[12], &v4, 4);
        return range;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) {
        std::memcpy(range.bytes.data(), &v6, 16);
        return range;
    }
    return std::nullopt;
}

std::optional<AddressRange> ParseRange(std::string_view text) {
    const auto slash = text.find('/');
    auto range = ParseAddress(text.substr(0, slash));
    if (!range) return std::nullopt;
    if (slash == std::string_view::npos) return range;
    const std::string_view bitsText = text.substr(slash + 1);
    if (bitsText.empty() || bitsText.size() > 3 ||
        !std::all_of(bitsText.begin(), bitsText.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        return std::nullopt;
    }
    const int bits = std::stoi(std::string(bitsText));
    // An IPv4 network's length counts from the mapped address's IPv4 part; one written as IPv6
    // (::ffff:127.0.0.0/104) counts from the first bit already.
    const bool writtenAsIpv4 = text.substr(0, slash).find(':') == std::string_view::npos;
    const int offset = writtenAsIpv4 ? 96 : 0;
    if (bits > 128 - offset) return std::nullopt;
    range->bits = bits + offset;
    return range;
}

bool Contains(const AddressRange& range, const AddressRange& address) {
    const int whole = range.bits / 8;
    if (!std::equal(range.bytes.begin(), range.bytes.begin() + whole, address.bytes.begin())) {
        return false;
    }
    const int rest = range.bits % 8;
    if (rest == 0) return true;
    const auto mask = static_cast<std::uint8_t>(0xff << (8 - rest));
    return (range.bytes[whole] & mask) == (address.bytes[whole] & mask);
}

// A host as it may stand in a URL: name or address with an optional port, nothing else.
bool IsHost(std::string_view host) {
    return !host.empty() && IsUriHost(host);
}

std::optional<std::string> Scheme(std::string_view proto) {
    if (SameText(proto, "https")) return "https";
    if (SameText(proto, "http")) return "http";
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
std::string_view ForwardedParameter(std::string_view forwarded, std::string_view name) {
    std::string_view element = FirstElement(forwarded);
    while (!element.empty()) {
        const auto semicolon = element.find(';');
        const std::string_view pair = Trimmed(element.substr(0, semicolon));
        const auto equals = pair.find('=');
        if (equals != std::string_view::npos && SameText(Trimmed(pair.substr(0, equals)), name)) {
            std::string_view value = Trimmed(pair.substr(equals + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            return value;
        }
        if (semicolon == std::string_view::npos) break;
        element.remove_prefix(semicolon + 1);
    }
    return {};
}

std::string_view FirstHeader(const std::vector<std::pair<std::string, std::string>>& headers,
                             std::string_view name) {
    for (const auto& [key, value] : headers) {
        if (SameText(key, name)) return value;
    }
    return {};
}

// The address of one node of X-Forwarded-For or of a Forwarded "for": "192.0.2.7",
// "192.0.2.7:4711", "[2001:db8::1]:4711" or "2001:db8::1", optionally quoted; nullopt for
// "unknown", an obfuscated name and anything else.
std::optional<std::string> NodeAddress(std::string_view node) {
    node = Trimmed(node);
    if (node.size() >= 2 && node.front() == '"' && node.back() == '"') {
        node = node.substr(1, node.size() - 2);
    }
    if (!node.empty() && node.front() == '[') {
        const auto close = node.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        node = node.substr(1, close - 1);
    } else if (node.find(':') == node.rfind(':')) {
        node = node.substr(0, node.find(':'));  // IPv4 with a port
    }
    const auto address = ParseAddress(node);
    if (!address) return std::nullopt;
    return std::string(node);
}

// Each element of every field `name`, in the order the proxies added them.
std::vector<std::string_view> ListElements(
    const std::vector<std::pair<std::string, std::string>>& headers, std::string_view name) {
    std::vector<std::string_view> elements;
    for (const auto& [key, value] : headers) {
        if (!SameText(key, name)) continue;
        std::string_view rest = value;
        while (true) {
            const auto comma = rest.find(',');
            elements.push_back(Trimmed(rest.substr(0, comma)));
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    return elements;
}

}  // namespace

TPublicAddressRule::TPublicAddressRule(std::string_view trustedProxies,
                                       std::string_view publicUrl) {
    std::string list(trustedProxies);
    std::replace(list.begin(), list.end(), ',', ' ');
    std::string_view rest = list;
    while (!(rest = Trimmed(rest)).empty()) {
        const std::string_view entry = rest.substr(0, rest.find_first_of(" \t"));
        rest.remove_prefix(entry.size());
        if (const auto range = ParseRange(entry)) {
            trusted_.push_back(*range);
        } else {
            problems_.push_back("TrustedProxies: " + std::string(entry) +
                                " is no address or network");
        }
    }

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
    if (!Trusts(peerAddress)) return {};
    // Each proxy appends the address it was called from, so the list is read from its end: past
    // the proxies trusted here, the first node is the client. What a client wrote into the
    // header itself stands further left and is never reached.
    std::vector<std::string> nodes;
    const auto forwarded = ListElements(headers, "Forwarded");
    if (!forwarded.empty()) {
        for (const std::string_view element : forwarded)
            nodes.emplace_back(ForwardedParameter(element, "for"));
    } else {
        for (const std::string_view element : ListElements(headers, "X-Forwarded-For"))
            nodes.emplace_back(element);
    }
    for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
        const auto address = NodeAddress(*node);
        if (!address) return {};
        if (!Trusts(*address) || std::next(node) == nodes.rend()) return *address;
    }
    return {};
}

bool TPublicAddressRule::Trusts(std::string_view peerAddress) const {
    const auto address = ParseAddress(peerAddress);
    return address && std::any_of(trusted_.begin(), trusted_.end(),
                                  [&](const AddressRange& r) { return Contains(r, *address); });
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
    std::string_view proto = ForwardedParameter(forwarded, "proto");
    std::string_view forwardedHost = ForwardedParameter(forwarded, "host");
    if (proto.empty()) proto = FirstElement(header("X-Forwarded-Proto"));
    if (forwardedHost.empty()) forwardedHost = FirstElement(header("X-Forwarded-Host"));
    if (const auto known = Scheme(proto)) scheme = *known;
    if (IsHost(forwardedHost)) publicHost = std::string(forwardedHost);
    if (const auto known = Prefix(FirstElement(header("X-Forwarded-Prefix")))) prefix = *known;
    return {scheme + "://" + publicHost, prefix};
}

}  // namespace zr
