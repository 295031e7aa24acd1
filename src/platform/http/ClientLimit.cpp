#include "platform/http/ClientLimit.h"

#include <boost/asio/ip/network_v4.hpp>
#include <optional>

#include "platform/text/AsciiCase.h"

namespace zr::http {

namespace ip = boost::asio::ip;

namespace {

constexpr std::string_view kBlank = " \t";

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

ip::address_v6 AsV6(const ip::address& address) {
    return address.is_v4() ? ip::make_address_v6(ip::v4_mapped, address.to_v4()) : address.to_v6();
}

std::optional<ip::address> ParseAddress(std::string_view text) {
    boost::system::error_code ec;
    const ip::address address = ip::make_address(std::string(text), ec);
    if (ec) return std::nullopt;
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return ip::make_address_v4(ip::v4_mapped, address.to_v6());
    }
    return address;
}

// A node of Forwarded or X-Forwarded-For: an address, with a port ("192.0.2.7:80",
// "[2001:db8::7]:80") or without, quoted or not.
std::optional<ip::address> NodeAddress(std::string_view node) {
    node = Trimmed(node);
    if (node.size() >= 2 && node.front() == '"' && node.back() == '"') {
        node = node.substr(1, node.size() - 2);
    }
    if (!node.empty() && node.front() == '[') {
        const std::size_t close = node.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        return ParseAddress(node.substr(1, close - 1));
    }
    const std::size_t colon = node.find(':');
    if (colon != std::string_view::npos && node.find(':', colon + 1) == std::string_view::npos) {
        node = node.substr(0, colon);
    }
    return ParseAddress(node);
}

// The comma-separated elements of every field named name, in order.
std::vector<std::string_view> Elements(const std::vector<HeaderField>& headers,
                                       std::string_view name) {
    std::vector<std::string_view> elements;
    for (const HeaderField& field : headers) {
        if (!EqualsIgnoringCase(field.name, name)) continue;
        std::string_view rest = field.value;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            const std::string_view element = Trimmed(rest.substr(0, comma));
            if (!element.empty()) elements.push_back(element);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    }
    return elements;
}

// The value of a Forwarded element's "for" pair; empty when it has none.
std::string_view ForOf(std::string_view element) {
    while (!element.empty()) {
        const std::size_t semicolon = element.find(';');
        const std::string_view pair = Trimmed(element.substr(0, semicolon));
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos &&
            EqualsIgnoringCase(Trimmed(pair.substr(0, equals)), "for")) {
            return Trimmed(pair.substr(equals + 1));
        }
        element = semicolon == std::string_view::npos ? std::string_view()
                                                      : element.substr(semicolon + 1);
    }
    return {};
}

}  // namespace

ProxyTrust::ProxyTrust(std::string_view trustedProxies) {
    std::string_view rest = trustedProxies;
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of(", \t");
        const std::string_view entry = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (entry.empty()) continue;
        const std::size_t slash = entry.find('/');
        const auto address = ParseAddress(entry.substr(0, slash));
        if (!address) continue;
        const int full = address->is_v4() ? 32 : 128;
        int bits = full;
        if (slash != std::string_view::npos) {
            const std::string_view digits = entry.substr(slash + 1);
            if (digits.empty() || digits.size() > 3 ||
                digits.find_first_not_of("0123456789") != std::string_view::npos) {
                continue;
            }
            bits = std::stoi(std::string(digits));
            if (bits > full) continue;
        }
        const int v6Bits = address->is_v4() ? bits + 96 : bits;
        trusted_.push_back(
            ip::network_v6(AsV6(*address), static_cast<unsigned short>(v6Bits)).canonical());
    }
}

bool ProxyTrust::Trusts(const ip::address& address) const {
    const ip::address_v6 v6 = AsV6(address);
    for (const ip::network_v6& network : trusted_) {
        if (ip::network_v6(v6, network.prefix_length()).canonical() == network) return true;
    }
    return false;
}

std::string ProxyTrust::ClientOf(std::string_view peerAddress,
                                 const std::vector<HeaderField>& headers) const {
    const std::string peer(peerAddress);
    const auto address = ParseAddress(peerAddress);
    if (!address || !Trusts(*address)) return peer;
    // Each proxy appends the node it was called from, so the list is read from its end; what a
    // client wrote into the header itself stands further left and is never reached.
    std::vector<std::string_view> nodes;
    const auto forwarded = Elements(headers, "Forwarded");
    if (!forwarded.empty()) {
        for (const std::string_view element : forwarded) nodes.push_back(ForOf(element));
    } else {
        nodes = Elements(headers, "X-Forwarded-For");
    }
    for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
        const auto client = NodeAddress(*node);
        if (!client) return peer;
        if (!Trusts(*client) || std::next(node) == nodes.rend()) return client->to_string();
    }
    return peer;
}

void ClientSlots::Hold::Release() {
    if (slots_ != nullptr) {
        std::exchange(slots_, nullptr)->Give(client_);
    }
}

ClientSlots::Hold ClientSlots::TryTake(const std::string& client) {
    const std::lock_guard lock(mutex_);
    int& held = held_[client];
    if (held >= perClient_) {
        if (held == 0) held_.erase(client);
        return {};
    }
    ++held;
    return Hold(this, client);
}

std::size_t ClientSlots::Held(const std::string& client) const {
    const std::lock_guard lock(mutex_);
    const auto found = held_.find(client);
    return found == held_.end() ? 0 : static_cast<std::size_t>(found->second);
}

void ClientSlots::Give(const std::string& client) {
    const std::lock_guard lock(mutex_);
    const auto found = held_.find(client);
    if (found != held_.end() && --found->second <= 0) held_.erase(found);
}

}  // namespace zr::http
