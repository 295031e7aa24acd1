/*
 * Tells which client a request counts for and limits how many calls that client may have in
 * progress at once. The text ClientOf returns can serve as the key of ClientSlots, where TryTake
 * counts a call and its Hold gives the place back through Give.
 */
#include "platform/http/ClientLimit.h"

#include <boost/asio/ip/address.hpp>

namespace zr::http {

namespace ip = boost::asio::ip;

ProxyTrust::ProxyTrust(std::string_view trustedProxies) : trusted_(trustedProxies) {}

std::string ProxyTrust::ClientOf(std::string_view peerAddress,
                                 const std::vector<HeaderField>& headers) const {
    const auto client = trusted_.ForwardedClient(peerAddress, headers);
    if (!client) return std::string(peerAddress);
    // One client is counted once however its proxy wrote it: an IPv4-mapped or long-form
    // address gives the same key as the plain one.
    boost::system::error_code ec;
    // With an error code, a text that does not parse does not throw: it becomes the key as it
    // stands.
    const ip::address address = ip::make_address(*client, ec);
    if (ec) return *client;
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return ip::make_address_v4(ip::v4_mapped, address.to_v6()).to_string();
    return address.to_string();
}

void ClientSlots::Hold::Release() {
    if (slots_ != nullptr) {
        // slots_ is cleared first, so a second Release, or the destructor after it, gives nothing
        // back twice.
        std::exchange(slots_, nullptr)->Give(client_);
    }
}

ClientSlots::Hold ClientSlots::TryTake(const std::string& client) {
    const std::lock_guard lock(mutex_);
    int& held = held_[client];
    if (held >= perClient_) {
        // The lookup above may just have made this entry; with a limit of 0 no Hold would ever
        // erase it.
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
