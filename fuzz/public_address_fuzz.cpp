// The proxy headers (Forwarded, X-Forwarded-*) come from whoever calls, TrustedProxies and
// PublicUrl from KOLT.INI; every URL an answer names is built from what the rule makes of them.
// Asserted: the public address is always "http://" or "https://" and a host the Host check
// accepts, and a prefix of path characters only, starting with "/" and without "//", ".." or a
// trailing "/"; the client address is empty or an IP address, and empty unless the peer is a
// trusted proxy; every entry of TrustedProxies is read or named as a problem, and an address
// lies within each network it was written with.
#include <arpa/inet.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text/UriHost.h"
#include "service/PublicAddress.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

bool IsAddress(const std::string& text) {
    unsigned char bytes[16];
    return inet_pton(AF_INET, text.c_str(), bytes) == 1 ||
           inet_pton(AF_INET6, text.c_str(), bytes) == 1;
}

void CheckAddress(const zr::PublicAddress& address) {
    const std::string_view origin = address.origin;
    std::string_view host;
    if (origin.starts_with("https://")) {
        host = origin.substr(8);
    } else {
        Require(origin.starts_with("http://"));
        host = origin.substr(7);
    }
    Require(!host.empty() && zr::IsUriHost(host));
    const std::string_view prefix = address.prefix;
    if (prefix.empty()) return;
    Require(prefix.front() == '/' && prefix.back() != '/' && prefix.size() <= 256);
    Require(prefix.find("//") == std::string_view::npos &&
            prefix.find("..") == std::string_view::npos);
    for (const char c : prefix) {
        const auto byte = static_cast<unsigned char>(c);
        Require(byte > 0x20 && byte < 0x7F && c != '?' && c != '#' && c != '"' && c != '<' &&
                c != '>' && c != '\\');
    }
}

// How many entries a TrustedProxies value holds: words between commas and blanks.
std::size_t Entries(std::string_view list) {
    std::size_t count = 0;
    bool inWord = false;
    for (const char c : list) {
        const bool separator = c == ',' || c == ' ' || c == '\t';
        if (!separator && !inWord) ++count;
        inWord = !separator;
    }
    return count;
}

const char* const kHeaderNames[] = {
    "Forwarded",          "X-Forwarded-For", "X-Forwarded-Host", "X-Forwarded-Proto",
    "X-Forwarded-Prefix", "forwarded",       "x-forwarded-for",  "Host"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string trusted = input.ConsumeRandomLengthString(200);
    const std::string publicUrl = input.ConsumeBool() ? input.ConsumeRandomLengthString(300) : "";
    const std::string host = input.ConsumeRandomLengthString(300);
    std::string peer = input.ConsumeRandomLengthString(64);
    if (input.ConsumeBool()) peer = "127.0.0.1";
    std::vector<std::pair<std::string, std::string>> headers;
    const int count = input.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < count; ++i) {
        std::string name = input.ConsumeBool()
                               ? kHeaderNames[input.ConsumeIntegralInRange<std::size_t>(0, 7)]
                               : input.ConsumeRandomLengthString(20);
        headers.emplace_back(std::move(name), input.ConsumeRandomLengthString(300));
    }

    const zr::TPublicAddressRule rule(trusted, publicUrl);
    std::size_t urlProblems = 0;
    for (const std::string& problem : rule.Problems()) {
        Require(problem.starts_with("TrustedProxies: ") || problem.starts_with("PublicUrl: "));
        urlProblems += problem.starts_with("PublicUrl: ");
    }
    Require(urlProblems <= 1);
    Require(rule.Problems().size() - urlProblems <= Entries(trusted));

    CheckAddress(rule.Resolve(host, peer, headers));
    const std::string client = rule.ClientAddress(peer, headers);
    if (!client.empty()) {
        Require(IsAddress(client));
        Require(rule.Trusts(peer));
    }
    if (!rule.Trusts(peer)) Require(client.empty());

    // Each network alone: read, it holds the address it was written with.
    const std::string_view first =
        std::string_view(trusted).substr(0, std::string_view(trusted).find_first_of(", \t"));
    if (!first.empty()) {
        const zr::TPublicAddressRule one(first, "");
        if (one.Problems().empty()) {
            const std::string address(first.substr(0, first.find('/')));
            Require(one.Trusts(address));
        } else {
            Require(one.Problems().size() == 1);
        }
    }
    return 0;
}
