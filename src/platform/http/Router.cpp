/*
 * Picks the service for a request target by its first path segment. Select cuts off the query,
 * drops any scheme and authority, then tries the names in order; the first match splits the path
 * into script name and path info.
 */
#include "platform/http/Router.h"

#include "platform/text/AsciiCase.h"

#include <stdexcept>

namespace zr::http {

namespace {

// An absolute-form target ("http://host/path") carries the path after its authority.
std::string_view PathOfTarget(std::string_view target) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (StartsWithIgnoringCase(target, scheme)) {
            const auto slash = target.find('/', scheme.size());
            return slash == std::string_view::npos ? std::string_view{} : target.substr(slash);
        }
    }
    return target;
}

}  // namespace

Router::Router(std::vector<std::string> names) : names_(std::move(names)) {
    if (names_.empty()) {
        throw std::invalid_argument("Router needs at least one service");
    }
}

std::size_t Router::PrefixLength(std::string_view path, std::string_view name) {
    if (path.empty() || path[0] != '/' || !StartsWithIgnoringCase(path.substr(1), name)) {
        return 0;
    }
    // For the name "shop", "/shop.dll/x" gives 9: script name "/shop.dll", path info "/x". A bare
    // dot, as in "/shop./x", is refused.
    std::size_t end = 1 + name.size();
    if (end < path.size() && path[end] == '.') {
        const auto slash = path.find('/', end);
        const std::size_t extensionEnd = slash == std::string_view::npos ? path.size() : slash;
        if (extensionEnd == end + 1) {
            return 0;
        }
        end = extensionEnd;
    }
    // The name must end its segment, so "/shopping" does not match "shop". Zero can mean no match
    // because a match includes the slash.
    return end == path.size() || path[end] == '/' ? end : 0;
}

Route Router::Select(std::string_view target) const {
    Route route;
    const auto question = target.find('?');
    if (question != std::string_view::npos) {
        route.query = target.substr(question + 1);
        target = target.substr(0, question);
    }
    const std::string_view path = PathOfTarget(target);
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const std::size_t length = PrefixLength(path, names_[i]);
        if (length != 0) {
            route.service = i;
            route.scriptName = path.substr(0, length);
            route.pathInfo = path.substr(length);
            return route;
        }
    }
    // With no match, the whole path becomes path info.
    route.pathInfo = path;
    return route;
}

}  // namespace zr::http
