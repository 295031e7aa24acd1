#pragma once

#include <arpa/inet.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace zr {

// The longest host (with its port) the service accepts in a Host header, a forwarded host or
// PublicUrl; DNS names are at most 253 characters.
inline constexpr std::size_t kMaxUriHostLength = 255;

namespace uri_host_detail {

constexpr bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

constexpr bool IsUnreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

constexpr bool IsSubDelim(char c) {
    return c == '!' || c == '$' || c == '&' || c == '\'' || c == '(' || c == ')' || c == '*' ||
           c == '+' || c == ',' || c == ';' || c == '=';
}

// reg-name = *( unreserved / pct-encoded / sub-delims )
constexpr bool IsRegName(std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '%') {
            if (i + 2 >= name.size() || !IsHexDigit(name[i + 1]) || !IsHexDigit(name[i + 2]))
                return false;
            i += 2;
        } else if (!IsUnreserved(c) && !IsSubDelim(c)) {
            return false;
        }
    }
    return true;
}

// IP-literal = "[" ( IPv6address / IPvFuture ) "]", given without its brackets.
inline bool IsIpLiteral(std::string_view inside) {
    if (!inside.empty() && (inside.front() == 'v' || inside.front() == 'V')) {
        // IPvFuture = "v" 1*HEXDIG "." 1*( unreserved / sub-delims / ":" )
        const auto dot = inside.find('.');
        if (dot == std::string_view::npos || dot < 2 || dot + 1 == inside.size()) return false;
        for (std::size_t i = 1; i < dot; ++i) {
            if (!IsHexDigit(inside[i])) return false;
        }
        for (const char c : inside.substr(dot + 1)) {
            if (!IsUnreserved(c) && !IsSubDelim(c) && c != ':') return false;
        }
        return true;
    }
    if (inside.size() > INET6_ADDRSTRLEN) return false;
    // inet_pton reads up to a NUL byte; an IPv6 address has only hex digits, ':' and '.', so
    // nothing after such a byte may slip through with the address before it.
    for (const char c : inside) {
        if (!IsHexDigit(c) && c != ':' && c != '.') return false;
    }
    in6_addr address{};
    return inet_pton(AF_INET6, std::string(inside).c_str(), &address) == 1;
}

}  // namespace uri_host_detail

// Whether `text` is what RFC 3986 allows as a URL's host with an optional port
// (host [ ":" port ], host = IP-literal / IPv4address / reg-name) and at most
// kMaxUriHostLength bytes. An empty text is an empty reg-name and counts.
inline bool IsUriHost(std::string_view text) {
    using namespace uri_host_detail;
    if (text.size() > kMaxUriHostLength) return false;
    std::string_view host = text;
    std::string_view port;
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        if (close == std::string_view::npos) return false;
        const std::string_view rest = host.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return false;
        if (!rest.empty()) port = rest.substr(1);
        if (!IsIpLiteral(host.substr(1, close - 1))) return false;
    } else {
        const auto colon = host.find(':');
        if (colon != std::string_view::npos) {
            port = host.substr(colon + 1);
            host = host.substr(0, colon);
        }
        if (!IsRegName(host)) return false;
    }
    for (const char c : port) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace zr
