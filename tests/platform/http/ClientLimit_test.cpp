/*
 * Checks the two steps that bound the load of one client: finding its address and counting what it
 * holds. ProxyTrust starts from the connection's peer and looks at the forwarding headers only
 * when that peer is in its list. ClientSlots counts per address and hands out Hold objects; a slot
 * comes back when its Hold is released or destroyed.
 */
#include "platform/http/ClientLimit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr::http {
namespace {

TEST(ProxyTrust, TellsTheClientAProxyItTrustsForwardedAndTheConnectionsPeerOtherwise) {
    const ProxyTrust trust("10.0.0.1, 192.168.0.0/16 2001:db8::/32,nonsense,10.9.9.9/40");
    struct Case {
        const char* name;
        const char* peer;
        std::vector<HeaderField> headers;
        const char* client;
    };
    const Case cases[] = {
        {"no proxy", "192.0.2.7", {{"X-Forwarded-For", "198.51.100.1"}}, "192.0.2.7"},
        {"a trusted proxy", "10.0.0.1", {{"X-Forwarded-For", "198.51.100.1"}}, "198.51.100.1"},
        {"a network of them", "192.168.4.5", {{"x-forwarded-for", "198.51.100.1"}}, "198.51.100.1"},
        {"what the client wrote itself stays left of its proxy's entry",
         "10.0.0.1",
         {{"X-Forwarded-For", "203.0.113.9, 198.51.100.1"}},
         "198.51.100.1"},
        {"a chain of trusted proxies",
         "10.0.0.1",
         {{"X-Forwarded-For", "198.51.100.1, 192.168.1.1"}, {"X-Forwarded-For", "10.0.0.1"}},
         "198.51.100.1"},
        {"every node trusted: the first",
         "10.0.0.1",
         {{"X-Forwarded-For", "192.168.1.1"}},
         "192.168.1.1"},
        {"Forwarded before X-Forwarded-For",
         "10.0.0.1",
         {{"X-Forwarded-For", "198.51.100.1"}, {"Forwarded", "for=198.51.100.2;proto=https"}},
         "198.51.100.2"},
        {"Forwarded with a quoted IPv6 node and a port",
         "2001:db8::1",
         {{"Forwarded", "for=\"[2001:db9::5]:4711\""}},
         "2001:db9::5"},
        {"an IPv4 node with a port",
         "10.0.0.1",
         {{"X-Forwarded-For", "198.51.100.1:80"}},
         "198.51.100.1"},
        {"an obfuscated node: the proxy itself",
         "10.0.0.1",
         {{"Forwarded", "for=_hidden"}},
         "10.0.0.1"},
        {"no header: the proxy itself", "10.0.0.1", {}, "10.0.0.1"},
        {"an IPv4-mapped peer",
         "::ffff:10.0.0.1",
         {{"X-Forwarded-For", "198.51.100.1"}},
         "198.51.100.1"},
        {"an entry that could not be read trusts nothing",
         "10.9.9.9",
         {{"X-Forwarded-For", "198.51.100.1"}},
         "10.9.9.9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trust.ClientOf(c.peer, c.headers), c.client);
    }
    EXPECT_EQ(ProxyTrust().ClientOf("10.0.0.1", {{"X-Forwarded-For", "198.51.100.1"}}), "10.0.0.1");
    // A mapped network written in IPv6 notation counts its length from the first bit, as the
    // library reads it; a client written mapped counts as the plain address.
    EXPECT_EQ(ProxyTrust("::ffff:10.8.0.0/112")
                  .ClientOf("10.8.1.2", {{"X-Forwarded-For", "::ffff:198.51.100.1"}}),
              "198.51.100.1");
}

TEST(ClientSlots, HoldsAtMostItsBoundPerClientUntilAHoldGoes) {
    ClientSlots slots(2);
    ClientSlots::Hold a = slots.TryTake("192.0.2.1");
    ClientSlots::Hold b = slots.TryTake("192.0.2.1");
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
    EXPECT_FALSE(slots.TryTake("192.0.2.1"));
    EXPECT_TRUE(slots.TryTake("192.0.2.2"));
    {
        // A move hands the slot over without changing the count, so 2 stay taken. At the end of
        // the block the moved Hold gives its slot back and only b's is left.
        const ClientSlots::Hold moved = std::move(a);
        EXPECT_EQ(slots.Held("192.0.2.1"), 2u);
    }
    EXPECT_EQ(slots.Held("192.0.2.1"), 1u);
    // The second Release must do nothing; counting down again would take away a slot that is no
    // longer held.
    b.Release();
    b.Release();
    EXPECT_EQ(slots.Held("192.0.2.1"), 0u);
    EXPECT_EQ(slots.Held("192.0.2.2"), 0u);
}

}  // namespace
}  // namespace zr::http
