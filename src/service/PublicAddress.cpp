/*
 * Works out the address under which clients reach this service, as an origin such as scheme and
 * host plus a path prefix. The constructor turns the configured texts into a list of trusted
 * networks and, if a valid public URL is given, one fixed address; bad entries are collected as
 * problems and left out. Resolve returns the fixed address when there is one, and otherwise starts
 * from the request's host and lets forwarding headers change it only when the peer is in a trusted
 * network. IPv4 and IPv6 share one 16-byte form, so a single comparison serves both.
 */
#include "service/PublicAddress.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace zr {

namespace {

// Longer values are refused, not cut. The host limit includes a port.
constexpr std::size_t kMaxHostLength = 255;
constexpr std::size_t kMaxPrefixLength = 256;

bool SameText(std::string_view a, std::string_view b) {
    // The sizes are compared first, since std::equal would otherwise read past a shorter b. The
    // casts are needed because std::tolower is undefined for negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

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

std::optional<AddressRange> ParseAddress(std::string_view text) {
    // inet_pton needs a terminated string, which a view does not promise.
    const std::string address(text);
    AddressRange range;
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
        // IPv4 is stored in its IPv6-mapped form: ten zero bytes, two of 0xff, then the four
        // address bytes. A peer that a dual-stack socket reports in mapped notation thus gets the
        // same bytes as the plain IPv4 text.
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

bool IsMappedV4(const AddressRange& range) {
    // Also true for an address written in mapped IPv6 notation, so ParseRange reads its prefix
    // length as an IPv4 one.
    return std::all_of(range.bytes.begin(), range.bytes.begin() + 10,
                       [](std::uint8_t b) { return b == 0; }) &&
           range.bytes[10] == 0xff && range.bytes[11] == 0xff;
}

std::optional<AddressRange> ParseRange(std::string_view text) {
    const auto slash = text.find('/');
    auto range = ParseAddress(text.substr(0, slash));
    if (!range) return std::nullopt;
    if (slash == std::string_view::npos) return range;
    const std::string_view bitsText = text.substr(slash + 1);
    // At most three digits and nothing else, so std::stoi below can neither throw nor overflow.
    // "/" without a number is refused here too.
    if (bitsText.empty() || bitsText.size() > 3 ||
        !std::all_of(bitsText.begin(), bitsText.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        return std::nullopt;
    }
    const int bits = std::stoi(std::string(bitsText));
    // An IPv4 prefix length counts from byte 12, after 96 fixed bits: /20 becomes 116, and /33 is
    // refused because it exceeds 128 - 96 = 32.
    const int offset = IsMappedV4(*range) ? 96 : 0;
    if (bits > 128 - offset) return std::nullopt;
    range->bits = bits + offset;
    return range;
}

bool Contains(const AddressRange& range, const AddressRange& address) {
    // Whole bytes are compared first, then the leftover bits. For 116 bits that is 14 bytes and 4
    // bits, with mask 0xf0 on byte 14. Bits beyond the prefix are ignored, so an entry may have
    // host bits set.
    const int whole = range.bits / 8;
    if (!std::equal(range.bytes.begin(), range.bytes.begin() + whole, address.bytes.begin())) {
        return false;
    }
    const int rest = range.bits % 8;
    // Needed before the next step: 128 bits give whole = 16, one past the last address byte.
    if (rest == 0) return true;
    const auto mask = static_cast<std::uint8_t>(0xff << (8 - rest));
    return (range.bytes[whole] & mask) == (address.bytes[whole] & mask);
}

// A host as it may stand in a URL: name or address with an optional port, nothing else.
bool IsHost(std::string_view host) {
    // Slash, "@", blanks and control characters are not in the set, so a header value cannot add a
    // path, a user part or a line break to the URL. The structure itself, such as the place of the
    // brackets, is not checked.
    return !host.empty() && host.size() <= kMaxHostLength &&
           std::all_of(host.begin(), host.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ||
                      c == ':' || c == '[' || c == ']' || c == '_';
           });
}

std::optional<std::string> Scheme(std::string_view proto) {
    // Gives the lower-case spelling whatever the input's case; any other scheme yields no value.
    if (SameText(proto, "https")) return "https";
    if (SameText(proto, "http")) return "http";
    return std::nullopt;
}

// A path prefix: "/" and path characters, no "..", no "//"; "" for "/" alone.
std::optional<std::string> Prefix(std::string_view prefix) {
    // Empty text is refused, whereas "/" is accepted and becomes "". The ".." test is on the text,
    // so "/a..b" is refused as well.
    if (prefix.empty() || prefix.front() != '/' || prefix.size() > kMaxPrefixLength ||
        prefix.find("//") != std::string_view::npos ||
        prefix.find("..") != std::string_view::npos ||
        !std::all_of(prefix.begin(), prefix.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) ||
                   std::strchr("/-._~%!$&'()*+,;=:@", c) != nullptr;
        })) {
        return std::nullopt;
    }
    while (!prefix.empty() && prefix.back() == '/') prefix.remove_suffix(1);
    // Without its trailing slashes the prefix can be put before a script name that starts with
    // "/": "/a/" gives "/a".
    return std::string(prefix);
}

// The value of one parameter (proto, host) of the first element of a Forwarded header.
std::string_view ForwardedParameter(std::string_view forwarded, std::string_view name) {
    std::string_view element = FirstElement(forwarded);
    // Walks the pairs separated by semicolons: asked for host in proto=https;host="h:8080", it
    // skips the first pair and returns h:8080. The name is matched in any letter case.
    while (!element.empty()) {
        const auto semicolon = element.find(';');
        const std::string_view pair = Trimmed(element.substr(0, semicolon));
        const auto equals = pair.find('=');
        if (equals != std::string_view::npos && SameText(Trimmed(pair.substr(0, equals)), name)) {
            std::string_view value = Trimmed(pair.substr(equals + 1));
            // A value with a port has to be quoted in this header, so the quotes are taken off.
            // The size test keeps a lone quote from counting as both ends.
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

}  // namespace

TPublicAddressRule::TPublicAddressRule(std::string_view trustedProxies,
                                       std::string_view publicUrl) {
    std::string list(trustedProxies);
    std::replace(list.begin(), list.end(), ',', ' ');
    std::string_view rest = list;
    // Commas have become blanks, so both separate entries. After trimming, rest starts with a
    // non-blank, so each round takes at least one character and the loop ends.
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
    // Without "://" this is empty, so the host is empty too and the check below rejects the URL.
    const std::string_view afterScheme =
        separator == std::string_view::npos ? std::string_view() : url.substr(separator + 3);
    const auto slash = afterScheme.find('/');
    const std::string_view host = afterScheme.substr(0, slash);
    // A URL without a path is valid and has an empty prefix; it is handled here because Prefix
    // refuses empty text.
    const auto prefix = slash == std::string_view::npos ? std::optional<std::string>("")
                                                        : Prefix(afterScheme.substr(slash));
    if (!scheme || !IsHost(host) || !prefix) {
        problems_.push_back("PublicUrl: " + std::string(url) +
                            " is no http:// or https:// URL of a host and a path");
        // fixed_ stays unset, so Resolve goes by the request as if no public URL were configured.
        return;
    }
    fixed_ = PublicAddress{*scheme + "://" + std::string(host), *prefix};
}

bool TPublicAddressRule::Trusts(std::string_view peerAddress) const {
    // A peer address that cannot be parsed, or an empty list, means no trust.
    const auto address = ParseAddress(peerAddress);
    return address && std::any_of(trusted_.begin(), trusted_.end(),
                                  [&](const AddressRange& r) { return Contains(r, *address); });
}

PublicAddress TPublicAddressRule::Resolve(
    std::string_view host, std::string_view peerAddress,
    const std::vector<std::pair<std::string, std::string>>& headers) const {
    // A configured address wins over the request and its headers, whoever the peer is.
    if (fixed_) return *fixed_;
    std::string scheme = "http";
    std::string publicHost(host.empty() ? std::string_view("localhost") : host);
    std::string prefix;
    if (!Trusts(peerAddress)) return {scheme + "://" + publicHost, prefix};

    const auto header = [&](std::string_view name) -> std::string_view {
        // The first header of that name counts; a missing one looks like an empty one. The loop
        // binds by reference because the returned view must point into headers, not into a copy.
        for (const auto& [key, value] : headers) {
            if (SameText(key, name)) return value;
        }
        return {};
    };
    const std::string_view forwarded = header("Forwarded");
    std::string_view proto = ForwardedParameter(forwarded, "proto");
    std::string_view forwardedHost = ForwardedParameter(forwarded, "host");
    // Scheme and host fall back separately, so one may come from Forwarded and the other from an
    // X-Forwarded header.
    if (proto.empty()) proto = FirstElement(header("X-Forwarded-Proto"));
    if (forwardedHost.empty()) forwardedHost = FirstElement(header("X-Forwarded-Host"));
    // The fallback above is for empty values only: a Forwarded scheme such as ftp is dropped here
    // and "http" stays, without a look at X-Forwarded-Proto.
    if (const auto known = Scheme(proto)) scheme = *known;
    if (IsHost(forwardedHost)) publicHost = std::string(forwardedHost);
    // Forwarded has no standard parameter for a path prefix, so this header is the only source. A
    // malformed value leaves the prefix empty.
    if (const auto known = Prefix(FirstElement(header("X-Forwarded-Prefix")))) prefix = *known;
    return {scheme + "://" + publicHost, prefix};
}

}  // namespace zr
