#pragma once

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/AsciiCase.h"

namespace zr {

// One entry of TrustedProxies: an address, or a network in CIDR form.
struct AddressRange {
    std::array<std::uint8_t, 16> bytes{};  // IPv4 as IPv4-mapped IPv6
    int bits = 128;
};

namespace trusted_proxies_detail {

inline std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

inline std::string_view Unquoted(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

}  // namespace trusted_proxies_detail

// An IPv4 or IPv6 address as written; nullopt for anything else.
inline std::optional<AddressRange> ParseIpAddress(std::string_view text) {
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

// An address or a network "address/bits"; nullopt when it is neither.
inline std::optional<AddressRange> ParseAddressRange(std::string_view text) {
    const auto slash = text.find('/');
    auto range = ParseIpAddress(text.substr(0, slash));
    if (!range) return std::nullopt;
    if (slash == std::string_view::npos) return range;
    const std::string_view bitsText = text.substr(slash + 1);
    if (bitsText.empty() || bitsText.size() > 3 ||
        !std::all_of(bitsText.begin(), bitsText.end(),
                     [](char c) { return c >= '0' && c <= '9'; })) {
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

inline bool Contains(const AddressRange& range, const AddressRange& address) {
    const int whole = range.bits / 8;
    if (!std::equal(range.bytes.begin(), range.bytes.begin() + whole, address.bytes.begin())) {
        return false;
    }
    const int rest = range.bits % 8;
    if (rest == 0) return true;
    const auto mask = static_cast<std::uint8_t>(0xff << (8 - rest));
    return (range.bytes[whole] & mask) == (address.bytes[whole] & mask);
}

// The value of parameter `name` of one Forwarded element ("for=...;proto=https"), unquoted;
// empty when the element has none.
inline std::string_view ForwardedParameter(std::string_view element, std::string_view name) {
    using namespace trusted_proxies_detail;
    while (!element.empty()) {
        const auto semicolon = element.find(';');
        const std::string_view pair = Trimmed(element.substr(0, semicolon));
        const auto equals = pair.find('=');
        if (equals != std::string_view::npos &&
            EqualsIgnoringCase(Trimmed(pair.substr(0, equals)), name)) {
            return Unquoted(Trimmed(pair.substr(equals + 1)));
        }
        if (semicolon == std::string_view::npos) break;
        element.remove_prefix(semicolon + 1);
    }
    return {};
}

// Each element of every field `name` of `headers` (fields with a name and a value: pairs or
// structs of two), in the order the proxies added them.
template <class Headers>
std::vector<std::string_view> ListElements(const Headers& headers, std::string_view name) {
    std::vector<std::string_view> elements;
    for (const auto& [key, value] : headers) {
        if (!EqualsIgnoringCase(key, name)) continue;
        std::string_view rest = value;
        while (true) {
            const auto comma = rest.find(',');
            elements.push_back(trusted_proxies_detail::Trimmed(rest.substr(0, comma)));
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    return elements;
}

// The address of one node of X-Forwarded-For or of a Forwarded "for", as written:
// "192.0.2.7", "192.0.2.7:4711", "[2001:db8::1]:4711" or "2001:db8::1", optionally quoted;
// nullopt for "unknown", an obfuscated name and anything else.
inline std::optional<std::string> NodeAddress(std::string_view node) {
    node = trusted_proxies_detail::Unquoted(trusted_proxies_detail::Trimmed(node));
    if (!node.empty() && node.front() == '[') {
        const auto close = node.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        node = node.substr(1, close - 1);
    } else if (node.find(':') == node.rfind(':')) {
        node = node.substr(0, node.find(':'));  // IPv4 with a port
    }
    if (!ParseIpAddress(node)) return std::nullopt;
    return std::string(node);
}

// The proxies of TrustedProxies, read the same way by the host (for the per-client bound) and
// by the library (for the public address and the access log's client).
class TrustedProxyList {
  public:
    TrustedProxyList() = default;
    // Addresses and CIDR networks separated by commas or blanks; an entry that cannot be read is
    // left out and, when `unreadable` is given, added to it as written.
    explicit TrustedProxyList(std::string_view list,
                              std::vector<std::string>* unreadable = nullptr) {
        using trusted_proxies_detail::Trimmed;
        std::string text(list);
        std::replace(text.begin(), text.end(), ',', ' ');
        std::string_view rest = text;
        while (!(rest = Trimmed(rest)).empty()) {
            const std::string_view entry = rest.substr(0, rest.find_first_of(" \t"));
            rest.remove_prefix(entry.size());
            if (const auto range = ParseAddressRange(entry)) {
                ranges_.push_back(*range);
            } else if (unreadable != nullptr) {
                unreadable->emplace_back(entry);
            }
        }
    }

    bool Empty() const { return ranges_.empty(); }

    bool Trusts(std::string_view address) const {
        const auto parsed = ParseIpAddress(address);
        return parsed && std::any_of(ranges_.begin(), ranges_.end(),
                                     [&](const AddressRange& r) { return Contains(r, *parsed); });
    }

    // The client's address as the proxies forwarded it (Forwarded "for", else
    // X-Forwarded-For), as written: the last node of the list that is no trusted proxy, or the
    // first when all are. nullopt when the peer is not trusted, no proxy forwarded a node, or
    // the node reached is no address ("unknown", an obfuscated name).
    template <class Headers>
    std::optional<std::string> ForwardedClient(std::string_view peerAddress,
                                               const Headers& headers) const {
        if (!Trusts(peerAddress)) return std::nullopt;
        // Each proxy appends the address it was called from, so the list is read from its end:
        // past the proxies trusted here, the first node is the client. What a client wrote into
        // the header itself stands further left and is never reached.
        std::vector<std::string_view> nodes;
        const auto forwarded = ListElements(headers, "Forwarded");
        if (!forwarded.empty()) {
            for (const std::string_view element : forwarded)
                nodes.push_back(ForwardedParameter(element, "for"));
        } else {
            nodes = ListElements(headers, "X-Forwarded-For");
        }
        for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
            auto address = NodeAddress(*node);
            if (!address) return std::nullopt;
            if (!Trusts(*address) || std::next(node) == nodes.rend()) return address;
        }
        return std::nullopt;
    }

  private:
    std::vector<AddressRange> ranges_;
};

}  // namespace zr
