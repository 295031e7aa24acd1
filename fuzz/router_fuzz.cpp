// Request targets reach the router before anything else, and Host values the host check; both
// come straight from the client. The first byte chooses which one the rest goes to.
// The router must split every target into the library's prefix, the path below it and the
// query, losing and adding nothing, and name only a prefix that is "/<Naam>" or
// "/<Naam>.<ext>". The Host check must accept no text that could leave the authority of the
// URLs built from it: no '/', '?', '#', '@', blank, control or non-ASCII byte, at most 255 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/Router.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/UriHost.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

// The path of a target as the router must see it: without the query, and an absolute form's
// scheme and authority dropped.
std::string_view PathOf(std::string_view target) {
    target = target.substr(0, target.find('?'));
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (zr::StartsWithIgnoringCase(target, scheme)) {
            const auto slash = target.find('/', scheme.size());
            return slash == std::string_view::npos ? std::string_view() : target.substr(slash);
        }
    }
    return target;
}

void CheckRoute(const zr::http::Router& router, const std::vector<std::string>& names,
                std::string_view target) {
    const zr::http::Route route = router.Select(target);
    Require(route.service < names.size());
    const auto question = target.find('?');
    Require(route.query == (question == std::string_view::npos ? std::string_view()
                                                               : target.substr(question + 1)));
    Require(route.scriptName + route.pathInfo == PathOf(target));
    if (route.scriptName.empty()) {
        Require(route.service == 0);
        return;
    }
    const std::string& name = names[route.service];
    const std::string_view script = route.scriptName;
    Require(script.front() == '/' && zr::StartsWithIgnoringCase(script.substr(1), name));
    const std::string_view extension = script.substr(1 + name.size());
    if (!extension.empty()) {
        Require(extension.front() == '.' && extension.size() > 1);
        Require(extension.find('/') == std::string_view::npos);
    }
    Require(route.pathInfo.empty() || route.pathInfo.front() == '/');
}

void CheckHost(std::string_view text) {
    if (!zr::IsUriHost(text)) return;
    Require(text.size() <= zr::kMaxUriHostLength);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        Require(byte > 0x20 && byte < 0x7F);
        Require(c != '/' && c != '?' && c != '#' && c != '@' && c != '\\' && c != '"' && c != '<' &&
                c != '>');
    }
    // A bracket only as an IP literal's, first and before the port.
    const auto open = text.find('[');
    if (open != std::string_view::npos) {
        Require(open == 0 && text.find('[', 1) == std::string_view::npos);
        const auto close = text.find(']');
        Require(close != std::string_view::npos &&
                text.find(']', close + 1) == std::string_view::npos);
        Require(close + 1 == text.size() || text[close + 1] == ':');
    } else {
        Require(text.find(']') == std::string_view::npos);
        // Without brackets a colon is the port's, followed by digits only.
        const auto colon = text.find(':');
        if (colon != std::string_view::npos) {
            for (const char c : text.substr(colon + 1)) Require(c >= '0' && c <= '9');
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        CheckHost(input);
        return 0;
    }
    // A second byte's worth of the input may name a service of its own, as KOLT.INI's Dll does.
    std::vector<std::string> names{"Zr_Publicatie", "Zr_Publicatie.x", "Kolt"};
    std::string_view target = input;
    if (data[0] & 2) {
        const auto end = target.find('\n');
        if (end != std::string_view::npos) {
            names.emplace_back(target.substr(0, end));
            target.remove_prefix(end + 1);
        }
    }
    static const zr::http::Router kFixed({"Zr_Publicatie", "Zr_Publicatie.x", "Kolt"});
    if (names.size() == 3) {
        CheckRoute(kFixed, names, target);
    } else {
        const zr::http::Router router(names);
        CheckRoute(router, names, target);
    }
    return 0;
}
