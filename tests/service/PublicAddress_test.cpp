/*
 * Checks how a TPublicAddressRule, built from a list of trusted proxies and an optional fixed URL,
 * works out the address under which clients see the service. Resolve starts from the request's
 * host, lets headers of a trusted peer replace parts of it, and lets a fixed URL override both.
 * ClientAddress uses the same trust to find who sent the request. Entries the constructor cannot
 * read are reported by Problems and otherwise left out, so the rule stays usable. Most tests are
 * tables, with the case named in the failure message.
 */
#include "service/PublicAddress.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Each part falls back by itself: a trusted peer that sends only a proto gets https with the
// request's own host, and a refused value leaves its part as it was. Header names and the scheme
// are read without regard to case, a Forwarded header beats the X-Forwarded ones, and of a list of
// hosts the first counts.
TEST(PublicAddress, HonoursForwardedHeadersOnlyFromTrustedPeersAndOnlyWellFormed) {
    const struct Case {
        const char* name;
        const char* trusted;
        const char* peer;
        // A list of pairs rather than a map, so a header can occur twice and keeps its order.
        Headers headers;
        const char* origin;
        // Without a slash at the end: "/publicatie/" in the header becomes "/publicatie". Empty
        // when there is none.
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
        {"a NUL byte is no path character",
         "127.0.0.1",
         "127.0.0.1",
         {{"X-Forwarded-Prefix", std::string("/pub\0lic", 8)}},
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
        // Chosen by the case's name, so renaming that case also takes away its fixed URL. The URL
        // is split into origin and prefix, and wins even though the peer is trusted and sends
        // another host.
        const std::string fixed =
            std::string(c.name) == "fixed URL" ? "https://www.gemeente.example/publicatie/" : "";
        const TPublicAddressRule rule(c.trusted, fixed);
        // Looked at before Resolve: it shows that the list and the URL were readable, and says
        // nothing about the headers.
        EXPECT_TRUE(rule.Problems().empty()) << c.name;
        const PublicAddress address = rule.Resolve("svc:8080", c.peer, c.headers);
        EXPECT_EQ(address.origin, c.origin) << c.name;
        EXPECT_EQ(address.prefix, c.prefix) << c.name;
    }
}

TEST(PublicAddress, ListsTheEntriesItCannotRead) {
    // Commas and spaces both separate entries. Of the four, bogus is no address and /129 is more
    // than the 128 bits of IPv6; the other two are good.
    const TPublicAddressRule rule("127.0.0.1, bogus ::1/129 192.168.0.0/16", "ftp://x.example");
    EXPECT_EQ(
        rule.Problems(),
        (std::vector<std::string>{
            "TrustedProxies: bogus is no address or network",
            "TrustedProxies: ::1/129 is no address or network",
            "PublicUrl: ftp://x.example is no http:// or https:// URL of a host and a path"}));
    // This network stands after both bad entries, so a bad entry does not end the reading of the
    // list.
    EXPECT_TRUE(rule.Trusts("192.168.4.5"));
    // A network with an impossible length is dropped whole, not taken as the single address before
    // the slash.
    EXPECT_FALSE(rule.Trusts("::1"));
    // The refused ftp URL does not count as a fixed address, so the request's host is used.
    EXPECT_EQ(rule.Resolve("h", "127.0.0.1", {}).origin, "http://h");
}

TEST(PublicAddress, ReadsNetworksInEitherNotationOfMappedAddresses) {
    const struct Case {
        const char* trusted;
        const char* peer;
        bool trusts;
    } cases[] = {
        {"127.0.0.0/8", "127.9.9.9", true},
        {"127.0.0.0/8", "::ffff:127.9.9.9", true},
        {"::ffff:127.0.0.0/104", "127.9.9.9", true},
        {"::ffff:127.0.0.0/104", "::ffff:127.9.9.9", true},
        {"::ffff:127.0.0.0/104", "128.0.0.1", false},
        {"::ffff:0:0/96", "192.0.2.7", true},
        {"::ffff:0:0/96", "::1", false},
        {"0.0.0.0/0", "203.0.113.5", true},
        {"0.0.0.0/0", "2001:db8::1", false},
        {"2001:db8::/32", "2001:db8:ffff::1", true},
        {"2001:db8::/32", "2001:db9::1", false},
        {"::/0", "2001:db9::1", true},
        {"192.0.2.7/32", "192.0.2.7", true},
        {"192.0.2.7/32", "192.0.2.8", false},
    };
    for (const Case& c : cases) {
        const TPublicAddressRule rule(c.trusted, "");
        EXPECT_TRUE(rule.Problems().empty()) << c.trusted;
        EXPECT_EQ(rule.Trusts(c.peer), c.trusts) << c.trusted << " " << c.peer;
    }
    // Lengths above 32 for IPv4 and above 128 for IPv6, an empty length and one that is no number:
    // each gives exactly one problem.
    for (const char* refused : {"10.0.0.0/33", "::ffff:0:0/129", "::1/", "1.2.3.4/a"}) {
        EXPECT_EQ(TPublicAddressRule(refused, "").Problems().size(), 1u) << refused;
    }
}

TEST(PublicAddress, NamesOnlyAHostAsUrlsWriteIt) {
    const TPublicAddressRule rule("127.0.0.1", "");
    const struct Case {
        const char* host;
        const char* forwardedHost;
        const char* origin;
    } cases[] = {
        {"svc:8080", "", "http://svc:8080"},
        {"", "", "http://localhost"},
        {"evil.example/<x>", "", "http://localhost"},
        {"svc", "pub.example:8443", "http://pub.example:8443"},
        {"svc", "[2001:db8::1]", "http://[2001:db8::1]"},
        {"svc", "a b", "http://svc"},
        {"svc", "host:80:81", "http://svc"},
    };
    for (const Case& c : cases) {
        Headers headers;
        // An empty string in the table stands for no header at all, not for a header with an empty
        // value.
        if (*c.forwardedHost) headers.emplace_back("X-Forwarded-Host", c.forwardedHost);
        EXPECT_EQ(rule.Resolve(c.host, "127.0.0.1", headers).origin, c.origin) << c.host;
    }
    // Made of letters only, so it can be refused for nothing but its length.
    const std::string longHost(256, 'a');
    EXPECT_EQ(rule.Resolve(longHost, "203.0.113.5", {}).origin, "http://localhost");
    // The overlong name is now in the header of a trusted peer, so the request's host takes over
    // and not localhost.
    EXPECT_EQ(rule.Resolve("svc", "127.0.0.1", {{"X-Forwarded-Host", longHost}}).origin,
              "http://svc");
}

TEST(PublicAddress, TakesTheClientFromTheEndOfTheListPastTheTrustedProxies) {
    const struct Case {
        const char* name;
        const char* peer;
        Headers headers;
        const char* client;
    } cases[] = {
        {"one proxy", "127.0.0.1", {{"X-Forwarded-For", "192.0.2.7"}}, "192.0.2.7"},
        {"untrusted peer", "203.0.113.1", {{"X-Forwarded-For", "192.0.2.7"}}, ""},
        {"no header", "127.0.0.1", {}, ""},
        {"what the client wrote stays left",
         "127.0.0.1",
         {{"X-Forwarded-For", "198.51.100.9, 192.0.2.7"}},
         "192.0.2.7"},
        {"a chain of trusted proxies",
         "127.0.0.1",
         {{"X-Forwarded-For", "192.0.2.7, 10.1.1.1"}, {"x-forwarded-for", "10.2.2.2"}},
         "192.0.2.7"},
        {"only trusted proxies", "127.0.0.1", {{"X-Forwarded-For", "10.1.1.1"}}, "10.1.1.1"},
        {"IPv4 with a port", "127.0.0.1", {{"X-Forwarded-For", "192.0.2.7:4711"}}, "192.0.2.7"},
        {"IPv6", "127.0.0.1", {{"X-Forwarded-For", "2001:db8::7"}}, "2001:db8::7"},
        {"Forwarded wins",
         "127.0.0.1",
         {{"X-Forwarded-For", "192.0.2.8"},
          {"Forwarded", "for=198.51.100.9, for=\"[2001:db8::7]:4711\";proto=https"}},
         "2001:db8::7"},
        {"no address", "127.0.0.1", {{"X-Forwarded-For", "198.51.100.9, unknown"}}, ""},
        {"garbage", "127.0.0.1", {{"X-Forwarded-For", "<script>"}}, ""},
    };
    // Trusts the peer used in most cases and also the 10.x proxies within the lists; without the
    // network, the chain would end at 10.2.2.2.
    const TPublicAddressRule rule("127.0.0.1 10.0.0.0/8", "");
    for (const Case& c : cases) {
        EXPECT_EQ(rule.ClientAddress(c.peer, c.headers), c.client) << c.name;
    }
}

}  // namespace
}  // namespace zr
