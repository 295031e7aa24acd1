/*
 * Checks how TPublicAddressRule works out the address clients see from the host, the peer and the
 * forwarding headers. A rule is built from a list of trusted proxies and an optional fixed URL;
 * Problems lists what it could not read, and Resolve yields an origin and a path prefix per
 * request.
 */
#include "service/PublicAddress.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

TEST(PublicAddress, HonoursForwardedHeadersOnlyFromTrustedPeersAndOnlyWellFormed) {
    const struct Case {
        const char* name;
        const char* trusted;
        const char* peer;
        Headers headers;
        const char* origin;
        const char* prefix;
    } cases[] = {
        {"untrusted peer",
         "",
         "127.0.0.1",
         {{"X-Forwarded-Proto", "https"}, {"X-Forwarded-Host", "pub.example"}},
         "http://svc:8080",
         ""},
        {"trusted peer",
         "127.0.0.1",
         "127.0.0.1",
         {{"x-forwarded-proto", "HTTPS"},
          {"X-Forwarded-Host", "pub.example"},
          {"X-Forwarded-Prefix", "/publicatie/"}},
         "https://pub.example",
         "/publicatie"},
        {"network",
         "10.0.0.0/8",
         "10.1.2.3",
         {{"X-Forwarded-Proto", "https"}},
         "https://svc:8080",
         ""},
        {"outside the network",
         "10.0.0.0/8",
         "11.0.0.1",
         {{"X-Forwarded-Proto", "https"}},
         "http://svc:8080",
         ""},
        {"IPv4 peer seen as mapped IPv6",
         "127.0.0.1",
         "::ffff:127.0.0.1",
         {{"X-Forwarded-Proto", "https"}},
         "https://svc:8080",
         ""},
        {"IPv6",
         "::1",
         "::1",
         {{"X-Forwarded-Host", "[2001:db8::1]:8443"}},
         "http://[2001:db8::1]:8443",
         ""},
        {"Forwarded wins",
         "127.0.0.1",
         "127.0.0.1",
         {{"X-Forwarded-Proto", "http"},
          {"Forwarded", "for=192.0.2.1;proto=https;host=\"pub.example\", for=10.0.0.1"}},
         "https://pub.example",
         ""},
        {"first of a list",
         "127.0.0.1",
         "127.0.0.1",
         {{"X-Forwarded-Host", "a.example, b.example"}},
         "http://a.example",
         ""},
        {"malformed values are left out",
         "127.0.0.1",
         "127.0.0.1",
         {{"X-Forwarded-Proto", "javascript"},
          {"X-Forwarded-Host", "evil.example/<x>"},
          {"X-Forwarded-Prefix", "/a/../b"}},
         "http://svc:8080",
         ""},
        {"fixed URL",
         "127.0.0.1",
         "127.0.0.1",
         {{"X-Forwarded-Host", "other.example"}},
         "https://www.gemeente.example",
         "/publicatie"},
    };
    for (const Case& c : cases) {
        // Only the last case has a fixed URL. It is split into origin and prefix, and it beats the
        // forwarded host even from a trusted peer.
        const std::string fixed =
            std::string(c.name) == "fixed URL" ? "https://www.gemeente.example/publicatie/" : "";
        const TPublicAddressRule rule(c.trusted, fixed);
        // An empty proxy list and an empty URL are valid settings and no problems.
        EXPECT_TRUE(rule.Problems().empty()) << c.name;
        const PublicAddress address = rule.Resolve("svc:8080", c.peer, c.headers);
        EXPECT_EQ(address.origin, c.origin) << c.name;
        EXPECT_EQ(address.prefix, c.prefix) << c.name;
    }
}

TEST(PublicAddress, ListsTheEntriesItCannotRead) {
    // Commas and spaces both separate entries. An IPv6 address has 128 bits, so /129 cannot be a
    // network.
    const TPublicAddressRule rule("127.0.0.1, bogus ::1/129 192.168.0.0/16", "ftp://x.example");
    EXPECT_EQ(
        rule.Problems(),
        (std::vector<std::string>{
            "TrustedProxies: bogus is no address or network",
            "TrustedProxies: ::1/129 is no address or network",
            "PublicUrl: ftp://x.example is no http:// or https:// URL of a host and a path"}));
    // An unreadable entry does not discard the rest: the /16 after it still covers 192.168.4.5.
    EXPECT_TRUE(rule.Trusts("192.168.4.5"));
    // The entry with the bad length is dropped whole and not reduced to its address.
    EXPECT_FALSE(rule.Trusts("::1"));
    // With the fixed URL refused, the request's own host is used.
    EXPECT_EQ(rule.Resolve("h", "127.0.0.1", {}).origin, "http://h");
}

}  // namespace
}  // namespace zr
