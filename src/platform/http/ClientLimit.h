#pragma once

#include "platform/http/AsioDiagnostics.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/http/RequestHandler.h"
#include "platform/text/TrustedProxies.h"

namespace zr::http {

// The proxies of [KoltServer] TrustedProxies as the host reads them, to tell which client a
// request came from before any library sees it; read by the rule the library reads them by.
// Entries it cannot read are left out (the library names them at the start).
class ProxyTrust {
  public:
    ProxyTrust() = default;
    explicit ProxyTrust(std::string_view trustedProxies);

    // The client a request came from: from a trusted peer, the last node of Forwarded's "for"
    // (else of X-Forwarded-For) that is no trusted proxy, or the first node when all are; in
    // every other case, a node that is no address among them, the peer itself.
    std::string ClientOf(std::string_view peerAddress,
                         const std::vector<HeaderField>& headers) const;

  private:
    TrustedProxyList trusted_;
};

// The proxy list in force, replaced whole when KOLT.INI is reloaded. Thread-safe.
class ProxyTrustSlot {
  public:
    ProxyTrustSlot() : trust_(std::make_shared<const ProxyTrust>()) {}
    void Set(std::shared_ptr<const ProxyTrust> trust) { trust_.store(std::move(trust)); }
    std::shared_ptr<const ProxyTrust> Get() const { return trust_.load(); }

  private:
    std::atomic<std::shared_ptr<const ProxyTrust>> trust_;
};

// Counts the calls in progress per client address, each held from its acceptance to the end of
// its answer on the wire. Thread-safe; holds an entry only while a call of that client is held.
class ClientSlots {
  public:
    explicit ClientSlots(int perClient) : perClient_(perClient) {}

    // One call's place; given back when destroyed.
    class Hold {
      public:
        Hold() = default;
        Hold(ClientSlots* slots, std::string client) : slots_(slots), client_(std::move(client)) {}
        Hold(Hold&& other) noexcept
            : slots_(std::exchange(other.slots_, nullptr)), client_(std::move(other.client_)) {}
        Hold& operator=(Hold&& other) noexcept {
            if (this != &other) {
                Release();
                slots_ = std::exchange(other.slots_, nullptr);
                client_ = std::move(other.client_);
            }
            return *this;
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { Release(); }

        explicit operator bool() const { return slots_ != nullptr; }
        void Release();

      private:
        ClientSlots* slots_ = nullptr;
        std::string client_;
    };

    // An empty Hold when client holds its limit already.
    Hold TryTake(const std::string& client);
    std::size_t Held(const std::string& client) const;

  private:
    void Give(const std::string& client);

    const int perClient_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, int> held_;
};

}  // namespace zr::http
